// Keyboard shortcuts through the real game scene: each key has the same effect as
// clicking its button, a key whose button is hidden or covered does nothing, and a
// focused text field swallows the keys.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "match_fixture.h"

namespace hd {
namespace {

// What a test reads after a key or a click: the parts of the match the buttons change.
struct Effect {
    int gold;
    int exp;
    int level;
    int wholeSeconds;  // of the clock: a frame's step apart is the same
    bool sell;
    bool autoBattle;
    int speed;
    bool exitPopup;
    std::vector<std::pair<int, Suit>> bench;  // number and suit of each bench card, in slot order
    bool operator==(const Effect&) const = default;
};

// What stands on the screen before the key or the click.
enum class Start {
    Preparation,  // the match's first preparation
    BattleReady,  // a card in the hand, the preparation skipped: the automatic battle may start
    AutoBattle,   // as BattleReady, the automatic battle running
};

class ShortcutTest : public MatchFixture {
protected:
    Effect Read() {
        Effect e{state().gold, state().exp, state().level, static_cast<int>(state().time), state().bSell,
                 ge().autoBattle, ge().battle_speed, ui().ExitPopup && ui().ExitPopup->activeSelf(), {}};
        for (const auto& r : state().grid_draw)
            if (Slot* s = r.get(); s && s->card) e.bench.emplace_back(s->card->number, s->card->suit);
        return e;
    }
    void Key(char k) {
        engine.input().PressShortcutKey(k);
        Frames(1);
    }
    void BackKey() {
        engine.input().SetBackKey(true);
        Frames(1);
        engine.input().SetBackKey(false);
        Frames(1);
    }
    void Prepare(Start setup) {
        state().gold = 40;
        if (setup == Start::Preparation) return;
        // A hand with no card has nothing to fight: its battle ends at once, and the
        // automatic battle's button with it.
        Buy(9, 0)->PlaceCardHand(*state().hand_player[0].get());
        ASSERT_TRUE(PressButton("Skip"));
        ASSERT_NE(FindActive("StartAuto"), nullptr);
        if (setup == Start::AutoBattle) {
            ASSERT_TRUE(PressButton("StartAuto"));
        }
    }
};

struct ShortcutCase {
    const char* name;
    char key;             // 0: the back key (Escape)
    const char* button;   // clicked for the comparison; null: the store offer `offer`
    int offer;
    Start setup;
};

class ShortcutMatchesButtonTest : public ShortcutTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutMatchesButtonTest, KeyHasTheEffectOfItsButton) {
    const ShortcutCase c = GetParam();
    Prepare(c.setup);
    if (HasFatalFailure()) return;
    const Effect before = Read();
    if (c.key)
        Key(c.key);
    else
        BackKey();
    const Effect byKey = Read();
    EXPECT_NE(byKey, before) << "the key '" << c.key << "' changed nothing";

    // The same match from the start again, the button clicked instead.
    engine.random().Seed(7);
    engine.LoadSceneNow(kGameScene);
    Frames(1);
    Prepare(c.setup);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Read(), before);
    if (c.button) {
        ASSERT_TRUE(PressButton(c.button));
    } else {
        Click(ge().PurchaseCards[static_cast<std::size_t>(c.offer)]->GetComponentInChildren<Card>()->node());
    }
    if (!c.key) Frames(1);  // the back key is read a frame later than a click
    EXPECT_EQ(Read(), byKey);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ShortcutMatchesButtonTest,
    ::testing::Values(ShortcutCase{"Space", ' ', "Skip", 0, Start::Preparation}, ShortcutCase{"R", 'r', "Refresh", 0, Start::Preparation},
                      ShortcutCase{"E", 'e', "GainExp", 0, Start::Preparation}, ShortcutCase{"S", 's', "Sell", 0, Start::Preparation},
                      ShortcutCase{"F", 'f', "btn_BattleSpeed", 0, Start::Preparation},
                      ShortcutCase{"Offer1", '1', nullptr, 0, Start::Preparation}, ShortcutCase{"Offer2", '2', nullptr, 1, Start::Preparation},
                      ShortcutCase{"Offer3", '3', nullptr, 2, Start::Preparation}, ShortcutCase{"Offer4", '4', nullptr, 3, Start::Preparation},
                      ShortcutCase{"Offer5", '5', nullptr, 4, Start::Preparation},
                      ShortcutCase{"AStartsAuto", 'a', "StartAuto", 0, Start::BattleReady}, ShortcutCase{"AStopsAuto", 'a', "EndAuto", 0, Start::AutoBattle},
                      ShortcutCase{"EscapePauses", 0, "btn_Pause", 0, Start::Preparation}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

TEST_F(ShortcutTest, KeyOfAHiddenOrCoveredButtonDoesNothing) {
    ge().state->level = 7;  // experience cannot be bought at the top level; the button still shows
    // A pause popup covers the buttons: its click would not reach them, nor does the key.
    ASSERT_TRUE(PressButton("btn_Pause"));
    Frames(2);
    const Effect before = Read();
    for (char k : {' ', 'r', 's', 'f', '1'}) Key(k);
    EXPECT_EQ(Read(), before);
}

TEST_F(ShortcutTest, AFocusedFieldTakesTheKeysAsTypedText) {
    Node& n = engine.sceneRoot().AddChild("Field");
    n.localPosition = {0.f, 300.f};
    n.collider = BoxCollider{{0.f, 0.f}, {200.f, 40.f}};
    auto& field = n.AddComponent<InputField>();
    field.label = &n.AddComponent<Label>();
    Frames(1);
    engine.input().Focus(&field);
    state().gold = 40;
    const Effect before = Read();
    // As a keyboard sends them: each key pressed, and its letter typed.
    for (char k : {'r', 'e', 's', 'f', 'a', '1', ' '}) {
        engine.input().PressShortcutKey(k);
        engine.input().TypeText(std::string(1, k));
    }
    Frames(1);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(field.value(), "resfa1 ");
    // Once the field lets go, the same key refreshes the store.
    engine.input().Focus(nullptr);
    Key('r');
    EXPECT_EQ(state().gold, 38);
}

TEST_F(ShortcutTest, UnknownKeysAndKeysOutOfRangeAreIgnored) {
    const Effect before = Read();
    for (char k : {'z', 'q', '0', '9', '6'}) Key(k);
    engine.input().PressShortcutKey('\n');
    engine.input().PressShortcutKey('R');  // only lower-case letters name keys
    Frames(1);
    EXPECT_EQ(Read(), before);
}

}  // namespace
}  // namespace hd
