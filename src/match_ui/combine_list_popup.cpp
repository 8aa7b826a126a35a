/*
 * Builds and runs the popup that lists the hand rankings, one row per hand with its rank badge,
 * name, example cards and cost. BuildCombineListPopup makes the whole tree once and leaves it
 * hidden. The title and the hand names stay empty until SetStrings fills them, while the footer,
 * the button text and the suit colours are taken when the popup is built. The close button finds
 * the popup by walking up its parents, and closing also informs a running tutorial.
 */
#include "match_ui/combine_list_popup.h"

#include <array>
#include <string>

#include "match_ui/game_engine.h"
#include "match_ui/suit_inks.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_builders.h"
#include "platform/widgets.h"
#include "rules/hand_encoding.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {

namespace {

constexpr int kRows = 8;  // Pair to straight flush
constexpr float kFirstRowY = 430.f;
// Rows are 102 high, which leaves a gap of 8. The eighth row is centred at 430 - 7 * 110 = -340
// and ends at -391, above the footer, whose box begins at -418.
constexpr float kRowStep = 110.f;
constexpr Vec2 kMiniCard{44.f, 62.f};
constexpr float kMiniCardStep = 48.f;

const Color kListRed{0.83f, 0.11f, 0.17f, 1.f};
const Color kInk{0.09f, 0.09f, 0.11f, 1.f};
const Color kGold{1.f, 0.85f, 0.3f, 1.f};

struct Example {
    Suit suit;
    int number;  // 2 to 14
};

struct Row {
    int rank;
    // Kept as text because the straight flush shows a range.
    const char* cost;  // the gold a combination of this hand costs (its rank)
    std::array<Example, 5> cards;
    // How many of the five places are filled. The rest are zeroed and have no valid number, so
    // they must not be drawn.
    int count;
};

// One example per hand; a straight flush from 9 to the king ranks 10, any other 9.
using enum Suit;
// The order matters: names are stored in row order, and SetStrings pairs them with consecutive
// text ids starting at the pair.
constexpr std::array<Row, kRows> kHands{{
    {hands::kPair, "2", {{{Heart, 7}, {Spade, 7}}}, 2},
    {hands::kTwoPair, "3", {{{Heart, 7}, {Spade, 7}, {Diamond, 4}, {Club, 4}}}, 4},
    {hands::kTriple, "4", {{{Diamond, 12}, {Heart, 12}, {Spade, 12}}}, 3},
    {hands::kStraight, "5", {{{Diamond, 5}, {Heart, 6}, {Club, 7}, {Spade, 8}, {Diamond, 9}}}, 5},
    {hands::kFlush, "6", {{{Heart, 2}, {Heart, 6}, {Heart, 9}, {Heart, 11}, {Heart, 13}}}, 5},
    {hands::kFullHouse, "7", {{{Diamond, 13}, {Club, 13}, {Spade, 13}, {Heart, 4}, {Club, 4}}}, 5},
    {hands::kFourCard, "8", {{{Diamond, 9}, {Heart, 9}, {Club, 9}, {Spade, 9}}}, 4},
    {hands::kStraightFlush, "9-10", {{{Spade, 5}, {Spade, 6}, {Spade, 7}, {Spade, 8}, {Spade, 9}}}, 5},
}};

// Indexed by SuitIndex, so the order must match it.
constexpr std::array<const char*, 4> kSuitMarks{"Dia", "Heart", "Clover", "Spade"};

// A small card face: number in the corner, suit in the middle, in the suit's ink.
void MiniCard(Node& parent, const std::string& name, Example e, SuitColours colours, Vec2 pos, int depth) {
    // The marks are children of the face and lie one depth above it. Both take the same ink, also
    // with two suit colours, where SetCard leaves the suit mark in its painted colours.
    Sprite& face = AddSprite(parent, name, "card_bg", pos, kMiniCard, depth);
    const Color ink = SuitInk(e.suit, colours, kListRed, kInk);
    AddSprite(face.node(), "number", "0_" + std::to_string(e.number), {-9.f, 15.f}, {19.f, 23.f}, depth + 1, ink);
    AddSprite(face.node(), "suit", kSuitMarks[static_cast<std::size_t>(SuitIndex(e.suit))], {5.f, -11.f}, {26.f, 26.f}, depth + 1,
              ink);
}

class CombineListClose final : public Behaviour {
public:
    CombineListClose() {
        // The button only reacts to clicks, so it asks for no update or start calls.
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override {
        // Stops at the nearest ancestor that has the popup component, so the button may sit at any
        // depth inside the popup.
        for (Node* n = node().parent(); n; n = n->parent())
            if (auto* list = n->GetComponent<CombineListPopup>()) {
                list->ClosePopup();
                return;
            }
    }
};

}  // namespace

void CombineListPopup::SetStrings() {
    AppContext& context = AppContext::Of(engine());
    if (txt_Title) txt_Title->SetText(context.Text(TextId::HandRankingsTitle));
    // Needs the hand name ids to be consecutive and in row order: index 2, the third row, reads
    // the id two after the pair, the triple.
    for (std::size_t i = 0; i < txt_Names.size(); ++i)
        if (txt_Names[i])
            txt_Names[i]->SetText(context.Text(static_cast<std::size_t>(TextId::HandRankingPair) + i));
}

void CombineListPopup::ClosePopup() {
    AppContext::Of(engine()).ClosePopup(node());
    // The tutorial is told only after the popup has been asked to close; without a running
    // tutorial nothing more happens.
    if (Tutorials* t = RunningTutorial(GameEngine::Running(engine()))) t->OnCombineListClosed();
}

// Layers count up from `depth`: veil, panel, row backs and title, then badges, coins and card
// faces, and on top the card marks and row labels. The popup thus takes up five depths, `depth` to
// `depth` + 4.
Node& BuildCombineListPopup(Node& parent, AppContext& context, int depth) {
    const int d = depth;
    Node& popup = parent.AddChild("CombineList");
    Sprite& veil = AddSprite(popup, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, d, Color{0.f, 0.f, 0.f, 0.6f});
    // The collider spans the whole canvas like the veil, so a press beside the panel meets the
    // popup and not the screen below.
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddSprite(popup, "Panel", "panel", {0.f, 0.f}, {690.f, 1200.f}, d + 1);
    auto& list = popup.AddComponent<CombineListPopup>();

    Label& title = AddLabel(popup, "txt_Title", "", {0.f, 540.f}, 40, d + 2, Color{1.f, 0.92f, 0.016f, 1.f});
    title.outline = true;
    title.size = {600.f, 56.f};
    list.txt_Title = &title;

    for (std::size_t i = 0; i < kHands.size(); ++i) {
        const Row& row = kHands[i];
        Node& r = popup.AddChild("Row_" + std::to_string(row.rank));
        r.localPosition = {0.f, kFirstRowY - static_cast<float>(i) * kRowStep};
        AddSprite(r, "Back", "panel", {0.f, 0.f}, {650.f, 102.f}, d + 2, Color{0.16f, 0.3f, 0.25f, 1.f});
        // The rank badge a combined card of this hand wears.
        AddSprite(r, "Rank", std::to_string(row.rank), {-278.f, 0.f}, {64.f, 64.f}, d + 3);
        Label& name = AddLabel(r, "txt_Name", "", {-20.f, 26.f}, 22, d + 4);
        name.align = TextAlign::Left;
        // Centred at -20, the box runs from -240 to 200, between the badge, which ends at -246,
        // and the coin, which begins at 209. Longer names shrink to fit.
        name.size = {440.f, 30.f};
        name.shrinkToFit = true;
        name.outline = true;
        list.txt_Names.push_back(&name);
        // Cards are 44 wide and 48 apart, so five of them are centred from -210 to -18 and stay
        // clear of the coin.
        for (int c = 0; c < row.count; ++c)
            MiniCard(r, "Card_" + std::to_string(c), row.cards[static_cast<std::size_t>(c)], context.suitColours,
                     {-210.f + kMiniCardStep * static_cast<float>(c), -16.f}, d + 3);
        // What the combination costs: the rank in gold.
        AddSprite(r, "Coin", "Coin", {226.f, 0.f}, {34.f, 34.f}, d + 3);
        Label& cost = AddLabel(r, "txt_Cost", row.cost, {282.f, 0.f}, 28, d + 4, kGold);
        cost.size = {70.f, 40.f};
        cost.shrinkToFit = true;
        cost.outline = true;
    }

    Label& footer = AddLabel(popup, "txt_Footer", context.Text(TextId::HandRankingsFooter), {0.f, -450.f}, 21, d + 2,
                             Color{1.f, 1.f, 1.f, 0.85f});
    footer.size = {640.f, 64.f};
    footer.shrinkToFit = true;

    Node& close = AddButton(popup, "btn_PopupClose", "btn_Gray", context.Text(TextId::HandRankingsClose),
                            {0.f, -540.f}, {220.f, 72.f}, d + 3);
    close.AddComponent<CombineListClose>();

    // Starts hidden, so building it early does not cover the screen.
    popup.SetActive(false);
    return popup;
}

}  // namespace hd
