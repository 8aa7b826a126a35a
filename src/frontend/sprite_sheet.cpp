/*
 * Fills a root node with a fixed scene: a grid of the listed sprite names, then a strip of
 * composed cards, a bar and a button. SpriteVocabulary supplies the names, and their list order
 * decides the grid cells. BuildSpriteSheetScene adds nodes through AddSprite, AddLabel and
 * AddCard, asking the engine for natural sizes where none is set by hand. Positions are relative
 * to the parent node, so a card or cell carries its contents along.
 */
#include "frontend/sprite_sheet.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd::frontend {

// The list is built on the first call and kept, so callers may hold the reference. Its 73 names
// fill nine grid rows and one cell of a tenth; past 80 names an eleventh row would land at y = 530
// - 960 = -430, where the card strip sits.
const std::vector<std::string>& SpriteVocabulary() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v{"card_bg", "card_back", "card_border", "card_gradation", "tier_back",
                                   "Dia",     "Heart",     "Clover",      "Spade",          "Joker"};
        for (int n = 2; n <= 14; ++n) v.push_back("0_" + std::to_string(n));
        for (int r = 2; r <= 10; ++r) v.push_back(std::to_string(r));
        for (const char* s : {"panel", "panel_light", "btn_Blue", "btn_Green", "btn_Red", "btn_Yellow", "btn_Gray",
                              "slot", "img_PlaceCard", "img_LowLevel", "white", "circle", "Coin", "Gem", "Heart_HP",
                              "bar_bg", "bar_fill"})
            v.emplace_back(s);
        for (int t = 1; t <= 10; ++t) v.push_back("tier_" + std::to_string(t));
        for (int s = 0; s <= 6; ++s) v.push_back("Shop_" + std::to_string(s));
        for (const char* s : {"Cash_0", "arrow", "Sound", "Sound_Off", "Gear", "shadow", "no_such_sprite"}) v.emplace_back(s);
        return v;
    }();
    return names;
}

namespace {

// Returns the component so that a caller can set what the parameters leave out, such as
// fillAmount, or reach the new node through node().
Sprite& AddSprite(Node& parent, const std::string& sprite, Vec2 pos, Vec2 size, int depth, Color colour = {}) {
    Node& n = parent.AddChild(sprite);
    n.localPosition = pos;
    auto& s = n.AddComponent<Sprite>();
    s.SetSprite(sprite);
    s.size = size;
    s.depth = depth;
    s.color = colour;
    return s;
}

Label& AddLabel(Node& parent, const std::string& text, Vec2 pos, int fontSize, Vec2 size, int depth,
                Color colour = {}) {
    Node& n = parent.AddChild("label");
    n.localPosition = pos;
    auto& l = n.AddComponent<Label>();
    l.SetText(text);
    l.fontSize = fontSize;
    l.size = size;
    l.depth = depth;
    l.color = colour;
    return l;
}

// A card as the game assembles one: background, border, marks.
Node& AddCard(const Engine& engine, Node& parent, Vec2 pos, float rotation, const std::string& mark, int number,
              Color ink, Color border, int rank) {
    Node& card = parent.AddChild("card");
    card.localPosition = pos;
    card.localRotation = rotation;
    // At 0.72 a 150 by 210 card takes 108 by 151.2 units, which leaves 12 between upright
    // neighbours placed 120 apart.
    card.localScale = {0.72f, 0.72f};
    AddSprite(card, "card_bg", {}, {150.f, 210.f}, 10);
    AddSprite(card, "card_border", {}, {150.f, 210.f}, 11, border);
    if (rank >= 2) {
        AddSprite(card, "card_gradation", {}, {150.f, 210.f}, 12, border);
        AddSprite(card, "tier_back", {}, engine.NaturalSpriteSize("tier_back"), 13);
    }
    // Suit marks take the ink; rank badges and the joker keep their own colours.
    bool suit = mark == "Dia" || mark == "Heart" || mark == "Clover" || mark == "Spade";
    AddSprite(card, mark, {}, engine.NaturalSpriteSize(mark), 14, suit ? ink : Color{});
    // Zero means no index, as for the joker; 2 to 14 give names in the vocabulary, such as 0_14.
    if (number > 0) {
        std::string index = "0_" + std::to_string(number);
        AddSprite(card, index, {-48.f, 76.f}, engine.NaturalSpriteSize(index), 14, ink);
        // Negating both coordinates and turning by 180 degrees makes this index read upright when
        // the card is upside down.
        AddSprite(card, index, {48.f, -76.f}, engine.NaturalSpriteSize(index), 14, ink).node().localRotation = 180.f;
    }
    return card;
}

}  // namespace

void BuildSpriteSheetScene(Engine& engine, Node& root) {
    const Color caption{0.85f, 0.95f, 0.88f, 1.f};
    AddSprite(root, "white", {}, {720.f, 1280.f}, 0, Color::FromRgb24(0x0F3D2A));
    AddLabel(root, "[FFD24A]Sprites[-] / 스프라이트", {0.f, 600.f}, 34, {700.f, 44.f}, 5).outline = true;

    // The vocabulary: 8 columns, each sprite fitted into its cell.
    constexpr int kColumns = 8;
    constexpr float kCellW = 88.f, kCellH = 96.f, kTop = 530.f;
    const auto& names = SpriteVocabulary();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Centres the columns on x = 0: index 9 is column 1, row 1, so x = (1 - 3.5) * 88 = -220
        // and y = 530 - 96 = 434.
        float x = (static_cast<float>(i % kColumns) - (kColumns - 1) * 0.5f) * kCellW;
        float y = kTop - static_cast<float>(i / kColumns) * kCellH;
        Node& cell = root.AddChild("cell_" + name);
        cell.localPosition = {x, y};
        Vec2 size = engine.NaturalSpriteSize(name);
        // Shrinks but never enlarges, keeping proportions: 150 by 210 gives min(1, 0.52, 0.305) =
        // 0.305. The scale goes on the holder, so the caption, a child of the cell, keeps its
        // size.
        float fit = std::min({1.f, 78.f / size.x, 64.f / size.y});
        Node& holder = cell.AddChild("holder");
        holder.localPosition = {0.f, 10.f};
        holder.localScale = {fit, fit};
        AddSprite(holder, name, {}, size, 2);
        AddLabel(cell, name, {0.f, -36.f}, 13, {kCellW, 16.f}, 3, caption);
    }

    // Assembled pieces: cards as the game builds them, a bar, a button with a caption.
    const Color red{0.85f, 0.1f, 0.15f, 1.f}, black{0.1f, 0.1f, 0.12f, 1.f}, grey = Color::FromRgb24(0xA6A6A6);
    float y = -430.f;
    AddCard(engine, root, {-280.f, y}, 6.f, "Heart", 10, red, grey, 1);
    AddCard(engine, root, {-160.f, y}, 0.f, "Spade", 14, black, grey, 1);
    AddCard(engine, root, {-40.f, y}, 0.f, "7", 12, black, Color::FromRgb24(0xFF50FF), 7);
    AddCard(engine, root, {80.f, y}, 0.f, "Joker", 0, black, grey, 1);
    Node& back = root.AddChild("back");
    back.localPosition = {200.f, y};
    back.localRotation = -6.f;
    back.localScale = {0.72f, 0.72f};
    AddSprite(back, "card_back", {}, {150.f, 210.f}, 10);
    AddSprite(root, "Dia", {300.f, y + 40.f}, {56.f, 56.f}, 10);
    AddSprite(root, "Clover", {300.f, y - 40.f}, {56.f, 56.f}, 10);

    AddSprite(root, "bar_bg", {-170.f, -570.f}, {300.f, 24.f}, 10);
    // Covers the same rectangle as bar_bg, one depth higher; 0.62 and the 62% in the label below
    // are set separately and must agree.
    AddSprite(root, "bar_fill", {-170.f, -570.f}, {300.f, 24.f}, 11).fillAmount = 0.62f;
    AddLabel(root, "EXP [FFD24A]62%[-]", {-170.f, -600.f}, 18, {300.f, 24.f}, 12, caption);
    Node& button = AddSprite(root, "btn_Green", {170.f, -580.f}, {260.f, 80.f}, 10).node();
    Label& text = AddLabel(button, "시작 Start", {}, 32, {260.f, 80.f}, 11);
    text.outline = true;
}

}  // namespace hd::frontend
