// The result screen at the end of a match: the outcome figures in their colours, the
// level-up popup with the reward of the level reached, and the experience gauge running
// a full bar per level gained before it settles on the new share.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "match_fixture.h"
#include "match_ui/match_popups.h"
#include "platform/markup.h"
#include "platform/text_format.h"
#include "rules/result_figures.h"

namespace hd {
namespace {

struct ResultCase {
    const char* what;
    int level, exp;  // account before the match
    bool won;
    int stage;       // the match's experience is its stage (channel 0)
    int levelAfter;
    const char* bonus;
    int wraps;       // full bars the gauge runs
};

class ResultScreenTest : public MatchFixture, public ::testing::WithParamInterface<ResultCase> {
protected:
    void PrepareProfile(PlayerData& p) override {
        p.level = GetParam().level;
        p.exp = GetParam().exp;
    }
    Label& At(const char* path) { return *ui().ResultPanel->FindPath(path)->GetComponent<Label>(); }
};

TEST_P(ResultScreenTest, FiguresLevelUpAndGauge) {
    const ResultCase& c = GetParam();
    state().stage = c.stage;
    state().HP = c.won ? 35 : 0;
    state().HP_Opponent = c.won ? 0 : 12;
    state().total_earned = 57;
    ge().EndGame(c.won);
    ASSERT_TRUE(ui().ResultPanel->activeSelf());
    ASSERT_TRUE(ge().settlement);
    const Settlement& s = *ge().settlement;
    EXPECT_EQ(context.profile->level, c.levelAfter);

    // Who won, plainly.
    const std::string winner = c.won ? "Tester" : ge().opponentName;
    const std::string summary = At("txt_ResultSummary").text();
    EXPECT_NE(summary.find(EscapeMarkup(winner) + " wins the match!"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("wins the stage"), std::string::npos) << summary;
    const Label& hp = At("txt_RemainHP");
    const Label& gold = At("txt_GetGold");
    if (c.won) {
        EXPECT_EQ(hp.text(), "35");
        EXPECT_EQ(gold.text(), FormatN0(s.gold));
        EXPECT_EQ(hp.color.b, 1.f);    // white
        EXPECT_LT(gold.color.b, 0.5f);  // yellow
    } else {
        EXPECT_EQ(hp.text(), "-12");  // minus the opponent's hit points
        EXPECT_EQ(gold.text(), FormatN0(-s.gold));
        EXPECT_EQ(hp.color.g, 0.f);  // red
        EXPECT_EQ(gold.color.g, 0.f);
    }
    EXPECT_GT(s.gold, 0);
    EXPECT_EQ(At("txt_BetGold").text(), c.bonus);
    EXPECT_EQ(At("txt_RemainGold").text(), FormatDecimals(rules::CardFactor(s.cardScore, s.cardAttack, 1), 3));
    EXPECT_EQ(At("txt_UseGold").text(), "57");
    for (const char* title : {"txt_GetGoldTitle", "txt_RemainHPTitle", "txt_RemainGoldTitle", "txt_UseGoldTitle",
                              "txt_BetTitle"})
        EXPECT_FALSE(At(title).text().empty()) << title;

    // The level-up popup opens above the result screen with the reward of the level reached.
    Node& levelUp = *ui().Levelup_Panel;
    EXPECT_EQ(levelUp.activeSelf(), c.levelAfter > c.level);
    if (c.levelAfter > c.level) {
        EXPECT_EQ(context.openPopups.back().get(), &levelUp);
        EXPECT_EQ(levelUp.FindPath("txt_Reward")->GetComponent<Label>()->text(),
                  "+" + std::to_string(rules::LevelUpReward(c.levelAfter)));
        EXPECT_EQ(levelUp.FindPath("txt_LevelTitle")->GetComponent<Label>()->text(),
                  FormatText(context.Text(TextId::LevelUpTitle), {c.levelAfter}));
    }

    // The gauge: from the old share, a full bar per level gained, then the new share; the
    // level label moves on to the level now at the first full bar.
    Sprite& fill = *ui().ResultPanel->FindPath("LevelEXP/Fill")->GetComponent<Sprite>();
    const Label& level = At("txt_AccountLevel");
    EXPECT_EQ(level.text(), FormatText(context.Text(TextId::ResultAccountLevel), {c.level}));
    EXPECT_FLOAT_EQ(fill.fillAmount, static_cast<float>(c.exp) / s.needExpBefore);
    int wraps = 0;
    std::vector<std::string> labels{level.text()};
    float last = fill.fillAmount;
    for (int f = 0; f < 60 * 12; ++f) {
        Frames(1);
        if (fill.fillAmount < last) ++wraps;
        last = fill.fillAmount;
        if (level.text() != labels.back()) labels.push_back(level.text());
    }
    EXPECT_EQ(wraps, c.wraps);
    const PlayerData& p = *context.profile;
    EXPECT_NEAR(fill.fillAmount, static_cast<float>(p.exp) / p.ExperienceToNextLevel(), 1e-5f);
    if (c.wraps > 0) {
        EXPECT_EQ(labels, (std::vector<std::string>{FormatText(context.Text(TextId::ResultAccountLevel), {c.level}),
                                                    FormatText(context.Text(TextId::ResultAccountLevel), {c.levelAfter})}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResultScreenTest,
    ::testing::Values(
        // A loss keeps the level; the gauge moves within it (half the stage as experience).
        ResultCase{"loss at level 5", 5, 10, false, 8, 5, "-8%", 0},
        ResultCase{"loss at level 1", 1, 0, false, 2, 1, "0%", 0},
        // 29 of 30, then 67: level 2 (66 left, exactly its need) and level 3 with nothing over.
        ResultCase{"two levels in one win", 1, 29, true, 67, 3, "4%", 2},
        ResultCase{"win within the level", 3, 10, true, 5, 3, "4%", 0},
        // Level 15 gathers no experience: the gauge settles empty after the last bar.
        ResultCase{"win reaching level 15", 14, 0, true, 2'000, 15, "28%", 1}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace hd
