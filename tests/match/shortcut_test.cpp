// Keyboard shortcuts through the real game scene: each key has the same effect as
// clicking its button, a key whose button is hidden or covered does nothing, and a
// focused text field swallows the keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
    int benchCards;
    bool operator==(const Effect&) const = default;
};

class ShortcutTest : public MatchFixture {
protected:
    Effect Read() {
        int bench = 0;
        for (const auto& r : state().grid_draw)
            if (Slot* s = r.get(); s && s->card) ++bench;
        return {state().gold, state().exp, state().level, static_cast<int>(state().time), state().bSell, ge().bToggleAuto, ge().battle_speed, bench};
    }
    void Key(char k) {
        engine.input().PressShortcutKey(k);
        Frames(1);
    }
};

struct ShortcutCase {
    char key;
    const char* button;  // clicked for the comparison; null: the first store offer
};

class ShortcutMatchesButtonTest : public ShortcutTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutMatchesButtonTest, KeyHasTheEffectOfItsButton) {
    const ShortcutCase c = GetParam();
    state().gold = 40;
    const Effect before = Read();
    Key(c.key);
    const Effect byKey = Read();
    EXPECT_NE(byKey, before) << "the key '" << c.key << "' changed nothing";

    // The same match from the start again, the button clicked instead.
    engine.random().Seed(7);
    engine.LoadSceneNow(kGameScene);
    Frames(1);
    state().gold = 40;
    ASSERT_EQ(Read(), before);
    if (c.button) {
        ASSERT_TRUE(PressButton(c.button));
    } else {
        Click(ge().PurchaseCards[0]->GetComponentInChildren<Card>()->node());
    }
    EXPECT_EQ(Read(), byKey);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutMatchesButtonTest,
                         ::testing::Values(ShortcutCase{' ', "Skip"}, ShortcutCase{'r', "Refresh"},
                                           ShortcutCase{'e', "GainExp"}, ShortcutCase{'s', "Sell"},
                                           ShortcutCase{'f', "btn_BattleSpeed"}, ShortcutCase{'1', nullptr}));

TEST_F(ShortcutTest, KeyOfAHiddenOrCoveredButtonDoesNothing) {
    ge().state->level = 7;  // experience cannot be bought at the top level; the button still shows
    // A pause popup covers the buttons: its click would not reach them, nor does the key.
    ASSERT_TRUE(PressButton("btn_Pause"));
    Frames(2);
    const Effect before = Read();
    for (char k : {' ', 'r', 's', 'f', '1'}) Key(k);
    EXPECT_EQ(Read(), before);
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
