// A Korean player meets no English text in a match: the names, the hand slots' captions,
// the hand names, the level labels and the result line come from the Korean texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.h"
#include "rules/hand_encoding.h"
#include "rules/match_economy.h"

namespace hd {
namespace {

class KoreanMatchTest : public MatchFixture {
protected:
    void PrepareProfile(PlayerData&) override {
        context.language = Language::Korean;
        context.ReadTexts();
    }
    std::string SlotCaption(int index) {
        Slot& slot = *ge().hand_player[static_cast<std::size_t>(index)];
        Label* label = slot.node().GetComponentInChildren<Label>();
        return label ? label->text() : std::string();
    }
};

// True when `text` holds a Hangul syllable (U+AC00 to U+D7A3, lead bytes EA to ED).
bool HasHangul(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0xEA && c <= 0xED) return true;
    return false;
}

TEST_F(KoreanMatchTest, NamesCaptionsAndHandNamesAreKorean) {
    struct Shown {
        std::string what;
        std::string text;
        std::string english;  // what an English player sees there
    };
    std::vector<Shown> shown;

    context.profile->name = "";
    shown.push_back({"player without a name", ge().PlayerName(), "Player"});
    context.texts.opponentNames = {};
    shown.push_back({"opponent without names", ge().DrawOpponentName(), "Rival"});
    context.profile->tutorial_complete = false;
    shown.push_back({"tutorial opponent", ge().DrawOpponentName(), "Tutorial Bot"});

    ASSERT_TRUE(ge().hand_player[0]->active);
    ASSERT_FALSE(ge().hand_player[2]->active);
    shown.push_back({"open slot", SlotCaption(0), "place"});
    shown.push_back({"closed slot", SlotCaption(2), "level 3"});

    for (int rank = hands::kPair; rank <= hands::kStraightFlushKing; ++rank)
        shown.push_back({"hand rank " + std::to_string(rank), std::string(context.HandNameText(rank)),
                         std::string(HandName(rank))});

    // The label itself, after a pair is put on the merge grid.
    Card* a = Buy(7, 1);
    Card* b = Buy(7, 3);
    const Vec2 grid = engine.Find("MergeCollider")->WorldPosition();
    Drag(a->node().WorldPosition(), grid + Vec2{-60.f, 0.f});
    Drag(b->node().WorldPosition(), grid + Vec2{60.f, 0.f});
    ASSERT_EQ(state().grid_merge.size(), 2u);
    shown.push_back({"hand-name label", ui().txt_CombineCard_Name->text(), "Pair"});

    // The match's level and experience labels, at the first and the top match level.
    shown.push_back({"match level", ui().txt_level->text(), "Lv.1"});
    ui().ShowExperience(rules::kTopMatchLevel, 0, 0, 0);
    shown.push_back({"experience at the top match level", ui().txt_exp->text(), "MAX"});

    // The result screen's line saying who won the match.
    state().HP_Opponent = 0;
    ge().EndGame(true);
    ASSERT_TRUE(ui().ResultPanel->activeSelf());
    const std::string summary = ui().ResultPanel->FindPath("txt_ResultSummary")->GetComponent<Label>()->text();
    shown.push_back({"result line", summary.substr(0, summary.find('\n')), "wins the match"});

    for (const Shown& s : shown) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.text.find(s.english), std::string::npos) << s.text;
        EXPECT_TRUE(HasHangul(s.text)) << s.text;
    }
    EXPECT_EQ(SlotCaption(2), FormatText(context.Text(TextId::SlotOpensAtLevel), {3}));
}

}  // namespace
}  // namespace hd
