/*
 * Builds the joker editor's node tree a single time, hidden, and hands each part to the
 * JokerCreator on its root as that part is made. Later presses travel through JokerButton and
 * JokerCreatorAction, which hold only a type or an action; which suit or number was pressed is
 * told by the button's node name. The names given here are therefore part of the editor's working,
 * not mere labels. The title and the suit prompt are left empty for the editor to fill when it is
 * shown.
 */
#include "match_ui/joker_popup.h"

#include <array>
#include <string>

#include "match_ui/joker_creator.h"
#include "match_ui/ui_builders.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {

namespace {

constexpr Vec2 kPanelSize{660.f, 1000.f};
constexpr Vec2 kSuitButton{140.f, 100.f};
constexpr Vec2 kNumberButton{80.f, 80.f};
// An 80 wide button plus a gap of 8. Seven of them span 6 * 88 + 80 = 608, which still fits the
// 660 wide panel.
constexpr float kNumberStep = 88.f;
const Color kMarker{1.f, 0.8f, 0.15f, 1.f};

// A choice button: a light tile with a picture on it and the editor's button behaviour.
Node& ChoiceButton(Node& parent, const std::string& name, const std::string& picture, Vec2 pictureSize, Vec2 pos,
                   Vec2 size, int type, int depth) {
    // SelectShape and SelectNumber read the choice from this name, so it can't be changed for
    // looks.
    Node& b = AddButton(parent, name, "panel_light", "", pos, size, depth);
    AddSprite(b, "Icon", picture, {0.f, 0.f}, pictureSize, depth + 3);
    b.AddComponent<JokerButton>().type = type;
    return b;
}

}  // namespace

Node& BuildJokerPopup(Node& parent, AppContext& context, int depth) {
    const int d = depth;
    Node& popup = parent.AddChild("Joker_Popup");
    Sprite& veil = AddSprite(popup, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, d, Color{0.f, 0.f, 0.f, 0.6f});
    // The collider spans the whole 720 by 1280 veil, so a press beside the panel stops here and
    // doesn't reach the cards below.
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddSprite(popup, "Panel", "panel", {0.f, 0.f}, kPanelSize, d + 1);
    auto& editor = popup.AddComponent<JokerCreator>();

    Label& title = AddLabel(popup, "txt_Title", "", {0.f, 440.f}, 40, d + 2, Color{1.f, 0.92f, 0.016f, 1.f});
    title.outline = true;
    title.size = {600.f, 56.f};
    editor.txt_Title = &title;

    // The preview: a card face whose marks follow the choices.
    Node& preview = popup.AddChild("Preview");
    preview.localPosition = {0.f, 255.f};
    AddSprite(preview, "background", "card_bg", {0.f, 0.f}, {150.f, 210.f}, d + 2);
    editor.Card_Shape = &AddSprite(preview, "Card_Shape", "Joker", {0.f, 4.f}, {96.f, 96.f}, d + 3);
    editor.Card_Number[0] = &AddSprite(preview, "Card_Number_Top", "0_2", {-50.f, 78.f}, {34.f, 40.f}, d + 3);
    editor.Card_Number[1] = &AddSprite(preview, "Card_Number_Bottom", "0_2", {50.f, -78.f}, {34.f, 40.f}, d + 3);
    editor.Card_Number[1]->node().localRotation = 180.f;

    Label& shapePrompt = AddLabel(popup, "txt_SelectShape", "", {0.f, 115.f}, 28, d + 2);
    shapePrompt.size = {600.f, 40.f};
    shapePrompt.shrinkToFit = true;
    editor.txt_SelectShape = &shapePrompt;
    // The order is the suit number, 0 to 3, because the index also picks the place in Suit_Icons.
    // Each string serves as both the button's name and its picture.
    static constexpr std::array<const char*, 4> kSuits{"Dia", "Heart", "Clover", "Spade"};
    Node* firstSuit = nullptr;
    for (std::size_t i = 0; i < kSuits.size(); ++i) {
        // Centred around 0: the four buttons stand at -234, -78, 78 and 234, with 16 between
        // neighbours.
        const float x = (static_cast<float>(i) - 1.5f) * 156.f;
        Node& b = ChoiceButton(popup, kSuits[i], kSuits[i], {64.f, 64.f}, {x, 30.f}, kSuitButton, 0, d + 3);
        editor.Suit_Icons[i] = b.FindPath("Icon")->GetComponent<Sprite>();
        if (!firstSuit) firstSuit = &b;
    }

    Label& numberPrompt = AddLabel(popup, "txt_SelectNumber", context.Text(TextId::JokerNumberPrompt), {0.f, -65.f},
                                   28, d + 2);
    numberPrompt.size = {600.f, 40.f};
    numberPrompt.shrinkToFit = true;
    // 2 to 8 on the first row, 9 to the ace on the second.
    Node* firstNumber = nullptr;
    for (int n = 2; n <= 14; ++n) {
        const bool firstRow = n <= 8;
        // Both rows are centred though they differ in length: 2 to 8 run from column -3 to 3 (x
        // -264 to 264), 9 to 14 from -2.5 to 2.5 (x -220 to 220).
        const float column = firstRow ? static_cast<float>(n - 2) - 3.f : static_cast<float>(n - 9) - 2.5f;
        const Vec2 pos{column * kNumberStep, firstRow ? -145.f : -240.f};
        // The number doubles as the button's type. It starts at 2, so it can't be taken for 0, the
        // suit type.
        Node& b = ChoiceButton(popup, std::to_string(n), "0_" + std::to_string(n), {44.f, 52.f}, pos, kNumberButton, n,
                               d + 3);
        if (!firstNumber) firstNumber = &b;
    }

    // The choice markers: a gold frame laid over the chosen button (moved there by the editor).
    auto marker = [&](const char* name, Node& on, Vec2 size) {
        // Depth d + 5 lies between the button's tile at d + 3 and its picture at d + 6, so the
        // frame covers the tile but not the mark.
        Sprite& m = AddSprite(on, name, "card_border", {0.f, 0.f}, size, d + 5, kMarker);
        m.node().SetActive(false);
        return &m.node();
    };
    // The first buttons are just a starting place with the right size; the markers stay hidden
    // until something is chosen.
    editor.Shape_Select = marker("Shape_Select", *firstSuit, kSuitButton);
    editor.Number_Select = marker("Number_Select", *firstNumber, kNumberButton);

    Node& cancel = AddButton(popup, "btn_JokerClose", "btn_Gray", context.Text(TextId::JokerEditorCancel),
                             {-140.f, -400.f}, {220.f, 80.f}, d + 3);
    cancel.AddComponent<JokerCreatorAction>().action = JokerCreatorAction::Action::Close;
    Node& confirm = AddButton(popup, "btn_JokerConfirm", "btn_Green", context.Text(TextId::JokerEditorCreate),
                              {140.f, -400.f}, {220.f, 80.f}, d + 3);
    confirm.AddComponent<JokerCreatorAction>().action = JokerCreatorAction::Action::Confirm;

    popup.SetActive(false);
    return popup;
}

}  // namespace hd
