// The joker editor: a joker's press opens it, the suit and number buttons choose, confirm
// turns the joker into the chosen card (an ordinary card from then on), and every other
// way out leaves the joker as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "match_ui/joker_creator.h"
#include "match_ui/suit_inks.h"
#include "match_fixture.h"
#include "rules/card_numbers.h"
#include "services/text_id.h"

namespace hd {
namespace {

class JokerTest : public MatchFixture {
protected:
    void PrepareProfile(PlayerData& p) override { p.GainGems(60); }

    Node& Popup() { return *ui().Joker_Popup; }
    JokerCreator& Editor() { return *Popup().GetComponent<JokerCreator>(); }
    bool EditorOpen() { return Popup().activeSelf(); }

    // A joker from the joker button, in the first empty draw slot, the store closed.
    Card* MakeJoker() {
        if (FindActive("Close")) PressButton("Close");
        Slot* slot = ge().Draw_GetEmptySlot();
        if (!slot || !PressButton("JokerCreator")) return nullptr;
        return slot->card.get();
    }
    // Presses an editor button by name (the buttons are children of the popup).
    void PressInEditor(const std::string& name) {
        Node* b = Popup().FindPath(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->activeInHierarchy()) << name;
        Click(*b);
    }
    int PoolTotal() {
        int n = 0;
        for (const DrawCard& e : state().cardpool) n += e.activeCount;
        return n;
    }
    std::string Missing() { return context.Text(TextId::JokerChoiceMissing); }
};

TEST_F(JokerTest, BothWaysOfGettingAJokerLeadToTheEditor) {
    // The joker button: 6 gems, a joker in the first empty draw slot.
    const auto gems = context.profile->Gems();
    Card* bought = MakeJoker();
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(context.profile->Gems(), gems - GameEngine::joker_price);
    EXPECT_EQ(bought->number, kJokerNumber);
    ClickAt(At(*bought));
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Editor().joker.get(), bought);
    EXPECT_EQ(Editor().candidate.get(), &DrawSlot(0));
    PressInEditor("btn_JokerClose");
    EXPECT_FALSE(EditorOpen());

    // The store's joker: free, and its press opens the editor for it.
    ASSERT_TRUE(PressButton("Shop"));
    Card* offer = ge().PurchaseCards[1]->GetComponentInChildren<Card>();
    offer->number = kJokerNumber;
    offer->suit = Suit::Diamond;
    offer->price = offer->value = 0;
    const int gold = state().gold;
    ClickAt(At(*offer));
    Card* free = DrawSlot(1).card.get();
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->number, kJokerNumber);
    EXPECT_EQ(state().gold, gold);
    EXPECT_TRUE(ge().joker_bought);
    ASSERT_TRUE(PressButton("Close"));
    ClickAt(At(*free));
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Editor().joker.get(), free);
    EXPECT_EQ(Editor().candidate.get(), &DrawSlot(1));
}

struct EditCase {
    const char* what;
    std::vector<std::string> presses;  // editor buttons, in order
    std::optional<std::pair<int, int>> becomes;  // {suit, number}; none: it stays a joker
    bool notice;     // "choose a suit and a number first"
    bool staysOpen;  // the editor is still open afterwards
    int sellsFor;    // gold the edited card sells for
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class JokerEditTest : public JokerTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(JokerEditTest, ConfirmMakesTheChosenCardAndNothingElseChangesTheJoker) {
    const EditCase& c = GetParam();
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    const int pool = PoolTotal();
    const int obtained = ge().cards_obtained;
    const int entry = c.becomes ? Entry(c.becomes->first, c.becomes->second).activeCount : 0;
    ClickAt(At(*joker));
    ASSERT_TRUE(EditorOpen());
    for (const std::string& name : c.presses) PressInEditor(name);

    EXPECT_EQ(EditorOpen(), c.staysOpen);
    EXPECT_EQ(ToastShows(Missing()), c.notice);
    ASSERT_EQ(DrawSlot(0).card.get(), joker) << "it keeps its draw slot either way";
    EXPECT_EQ(joker->Parent_Slot.get(), &DrawSlot(0));
    EXPECT_EQ(joker->placement, Placement::DrawSlot);
    EXPECT_EQ(At(*joker), DrawSlot(0).node().WorldPosition());
    if (!c.becomes) {
        EXPECT_EQ(joker->number, kJokerNumber);
        EXPECT_EQ(PoolTotal(), pool);
        EXPECT_EQ(ge().cards_obtained, obtained);
        return;
    }
    const auto [suit, number] = *c.becomes;
    EXPECT_EQ(joker->suit, static_cast<Suit>(suit));
    EXPECT_EQ(joker->number, number);
    EXPECT_FALSE(joker->isHand);
    EXPECT_EQ(joker->hand, (hd::Hand{1, number}));
    EXPECT_TRUE(joker->purchased);
    const int worth = c.sellsFor;
    EXPECT_EQ(joker->price, worth);
    EXPECT_EQ(joker->value, worth);
    EXPECT_EQ(Entry(suit, number).activeCount, entry + 1);
    EXPECT_EQ(PoolTotal(), pool + 1);
    EXPECT_EQ(ge().cards_obtained, obtained + 1);
    // It sells like a bought card of its number.
    const int gold = state().gold;
    ASSERT_TRUE(PressButton("Sell"));
    ClickAt(At(*joker));
    EXPECT_EQ(state().gold, gold + worth);
    EXPECT_FALSE(DrawSlot(0).card);
    EXPECT_EQ(PoolTotal(), pool);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JokerEditTest,
    ::testing::Values(
        EditCase{"the ace of clubs", {"Clover", "14", "btn_JokerConfirm"}, {{2, 14}}, false, false, 5},
        EditCase{"a number first, then the suit", {"2", "Spade", "btn_JokerConfirm"}, {{3, 2}}, false, false, 1},
        EditCase{"changed choices: the last ones count", {"Heart", "3", "Dia", "12", "btn_JokerConfirm"}, {{0, 12}}, false, false, 4},
        EditCase{"only a number", {"9", "btn_JokerConfirm"}, std::nullopt, true, true, 0},
        EditCase{"only a suit", {"Heart", "btn_JokerConfirm"}, std::nullopt, true, true, 0},
        EditCase{"nothing chosen", {"btn_JokerConfirm"}, std::nullopt, true, true, 0},
        EditCase{"cancelled after choosing", {"Spade", "5", "btn_JokerClose"}, std::nullopt, false, false, 0}),
    [](const auto& info) {
        std::string s = info.param.what;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST_F(JokerTest, QuickRepeatsOfTheJokerButtonBuyOneJoker) {
    PressButton("Close");
    struct Case {
        const char* what;
        float timeScale;   // the battle speed's scale of game time
        float apart;       // real seconds between presses
        int presses;
        int jokers;
    };
    const Case cases[] = {
        {"six clicks in half a second", 1.f, 0.1f, 6, 1},
        {"six clicks at 4x speed", 4.f, 0.1f, 6, 1},
        {"presses a second apart", 1.f, 1.f, 3, 3},
        {"a repeat just short of a second, then one past it", 1.f, 0.55f, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        PressButton("Close");
        engine.timeScale = c.timeScale;
        const auto gems = context.profile->Gems();
        for (int i = 0; i < c.presses; ++i) {
            if (i > 0) Run(c.apart - kDt);  // the press itself takes one frame
            ASSERT_TRUE(PressButton("JokerCreator"));
        }
        int jokers = 0;
        for (const auto& slot : state().grid_draw)
            if (slot->card && slot->card->number == kJokerNumber) ++jokers;
        EXPECT_EQ(jokers, c.jokers);
        EXPECT_EQ(context.profile->Gems(), gems - c.jokers * GameEngine::joker_price);
        EXPECT_EQ(ge().joker_limit, 5 - c.jokers);
    }
}

TEST_F(JokerTest, ThePreviewAndTheMarkersFollowTheChoices) {
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    ClickAt(At(*joker));
    JokerCreator& e = Editor();
    EXPECT_EQ(e.txt_Title->text(), context.Text(TextId::JokerEditorTitle));
    EXPECT_EQ(e.txt_SelectShape->text(), context.Text(TextId::JokerSuitPrompt));
    EXPECT_EQ(e.Card_Shape->spriteName(), "Joker");
    for (Sprite* s : e.Card_Number) EXPECT_FALSE(s->node().activeSelf());
    EXPECT_FALSE(e.Shape_Select->activeSelf());
    EXPECT_FALSE(e.Number_Select->activeSelf());

    struct Step {
        const char* press;
        const char* shape;  // the preview's suit mark afterwards
        float red;          // the preview numbers' red and green: red (1, 0), black (0, 0), white (1, 1)
        float green;
    };
    static constexpr Step kSteps[] = {
        {"Heart", "Heart", 1.f, 0.f},
        {"10", "Heart", 1.f, 0.f},
        {"Spade", "Spade", 0.f, 0.f},
        {"Dia", "Dia", 1.f, 0.f},
        {"Clover", "Clover", 0.f, 0.f},
    };
    for (const Step& s : kSteps) {
        PressInEditor(s.press);
        EXPECT_EQ(e.Card_Shape->spriteName(), s.shape) << s.press;
        for (Sprite* n : e.Card_Number) {
            EXPECT_FLOAT_EQ(n->color.r, s.red) << s.press;
            EXPECT_FLOAT_EQ(n->color.g, s.green) << s.press;
        }
    }
    for (Sprite* s : e.Card_Number) {
        EXPECT_TRUE(s->node().activeSelf());
        EXPECT_EQ(s->spriteName(), "0_10");
        EXPECT_EQ(s->size, (Vec2{34.f, 40.f})) << "natural size";
    }
    // Each marker lies on the button last pressed of its kind.
    EXPECT_TRUE(e.Shape_Select->activeSelf());
    EXPECT_EQ(e.Shape_Select->parent(), Popup().FindPath("Clover"));
    EXPECT_EQ(e.Shape_Select->localPosition, (Vec2{0.f, 0.f}));
    EXPECT_TRUE(e.Number_Select->activeSelf());
    EXPECT_EQ(e.Number_Select->parent(), Popup().FindPath("10"));
    EXPECT_EQ(e.selected_shape, 2);
    EXPECT_EQ(e.selected_number, 10);

    // Closed and opened again: it starts blank.
    PressInEditor("btn_JokerClose");
    ClickAt(At(*joker));
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(e.selected_shape, JokerCreator::kNothingChosen);
    EXPECT_EQ(e.selected_number, JokerCreator::kNothingChosen);
    EXPECT_EQ(e.Card_Shape->spriteName(), "Joker");
    for (Sprite* s : e.Card_Number) EXPECT_FALSE(s->node().activeSelf());
    EXPECT_FALSE(e.Shape_Select->activeSelf());
    EXPECT_FALSE(e.Number_Select->activeSelf());
    PressInEditor("btn_JokerConfirm");
    EXPECT_EQ(joker->number, kJokerNumber) << "the earlier choice is gone";
}

// With four-colour suits the editor shows each suit in its ink: the suit buttons, and the
// preview's suit and numbers once a suit is chosen; the joker itself keeps its colours.
TEST_F(JokerTest, FourColourSuitsInTheEditor) {
    context.suitColours = SuitColours::Four;
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    ClickAt(At(*joker));
    JokerCreator& e = Editor();
    const char* const kSuits[] = {"Dia", "Heart", "Clover", "Spade"};
    for (int suit = 0; suit < 4; ++suit)
        EXPECT_EQ(Popup().FindPath(std::string(kSuits[suit]) + "/Icon")->GetComponent<Sprite>()->color,
                  FourColourInk(static_cast<Suit>(suit)))
            << kSuits[suit];
    EXPECT_EQ(e.Card_Shape->color, (Color{})) << "the joker in its own colours";
    PressInEditor("7");
    for (int suit : {2, 0}) {
        PressInEditor(kSuits[suit]);
        EXPECT_EQ(e.Card_Shape->color, FourColourInk(static_cast<Suit>(suit))) << kSuits[suit];
        for (Sprite* n : e.Card_Number) EXPECT_EQ(n->color, FourColourInk(static_cast<Suit>(suit))) << kSuits[suit];
    }
    PressInEditor("btn_JokerConfirm");
    EXPECT_EQ(joker->tier->color, FourColourInk(Suit::Diamond)) << "the card made is drawn the same way";

    // Opened again in two colours: the buttons show the marks' painted red and black.
    context.suitColours = SuitColours::Two;
    Run(1.f);  // a second press of the joker button, not a quick repeat of the first
    Card* second = MakeJoker();
    ASSERT_NE(second, nullptr);
    ClickAt(At(*second));
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(e.Card_Shape->color, (Color{})) << "the joker again, not tinted as the last choice";
    EXPECT_EQ(Popup().FindPath("Clover/Icon")->GetComponent<Sprite>()->color, (Color{}));
    PressInEditor("Clover");
    EXPECT_EQ(e.Card_Shape->color, (Color{}));
}

TEST_F(JokerTest, AJokerAsACardAlreadyHeldMakesTwoEqualCardsThatCombine) {
    Card* held = Buy(7, 1);
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    ClickAt(At(*joker));
    for (const char* b : {"Heart", "7", "btn_JokerConfirm"}) PressInEditor(b);
    ASSERT_EQ(joker->number, 7);
    EXPECT_EQ(Entry(1, 7).activeCount, 2);

    // Ordinary from now on: pressing it drags it (onto the merge grid) instead of opening the editor.
    const Vec2 grid = engine.Find("MergeCollider")->WorldPosition();
    Drag(At(*joker), grid + Vec2{60.f, 0.f});
    EXPECT_FALSE(EditorOpen());
    EXPECT_TRUE(state().OnMergeGrid(*joker));
    Drag(At(*held), grid + Vec2{-60.f, 0.f});
    EXPECT_EQ(ui().txt_CombineCard_Name->text(), context.HandNameText(2));
    state().gold = 10;
    ASSERT_TRUE(PressButton("btn_Combine"));
    // Both sevens were material: the entry stays counted until the pair leaves play.
    EXPECT_EQ(Entry(1, 7).activeCount, 2);
    Card* pair = nullptr;
    for (const auto& r : state().grid_merge)
        if (Card* c = r.get(); c && c->isHand) pair = c;
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(PressButton("Sell"));
    ClickAt(At(*pair));
    EXPECT_EQ(Entry(1, 7).activeCount, 0);
}

TEST_F(JokerTest, AnUneditedJokerCannotBeSoldOrMoved) {
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    const int gold = state().gold;
    ASSERT_TRUE(PressButton("Sell"));
    EXPECT_FALSE(joker->sellprice->activeSelf()) << "no price: it does not sell";
    ClickAt(At(*joker));
    EXPECT_EQ(DrawSlot(0).card.get(), joker);
    EXPECT_FALSE(joker->Gone());
    EXPECT_EQ(state().gold, gold);
    EXPECT_FALSE(EditorOpen()) << "sell mode does not open the editor";
    ASSERT_TRUE(PressButton("Sell"));

    // A drag is no drag: the press opens the editor and the joker stays.
    Drag(At(*joker), HandSlot(0).node().WorldPosition());
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(DrawSlot(0).card.get(), joker);
    EXPECT_FALSE(HandSlot(0).card);
}

TEST_F(JokerTest, TheBackKeyClosesTheEditorAndLeavesTheJoker) {
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    ClickAt(At(*joker));
    PressInEditor("Clover");
    PressInEditor("14");
    engine.input().SetBackKey(true);
    Frames(1);
    engine.input().SetBackKey(false);
    Frames(1);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(joker->number, kJokerNumber);
    EXPECT_TRUE(context.openPopups.empty());
}

TEST_F(JokerTest, AJokerGoneWhileTheEditorIsOpenIsNotTouched) {
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    ClickAt(At(*joker));
    PressInEditor("Dia");
    PressInEditor("8");
    const int pool = PoolTotal();
    joker->node().Destroy();
    Frames(1);
    PressInEditor("btn_JokerConfirm");
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(PoolTotal(), pool);
    EXPECT_FALSE(DrawSlot(0).card);
}

TEST_F(JokerTest, TheEndOfTheMatchClosesTheEditor) {
    Card* joker = MakeJoker();
    ASSERT_NE(joker, nullptr);
    ClickAt(At(*joker));
    ASSERT_TRUE(EditorOpen());
    state().HP_Opponent = 0;
    ge().EndGame(true);
    EXPECT_FALSE(EditorOpen());
}

}  // namespace
}  // namespace hd
