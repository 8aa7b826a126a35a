// What the match screen says and keeps within reach, through the real game scene: the
// hints of the drop areas, the names in the banner and the result popup, the button
// that lowers and raises the lower panel, and the corner buttons clear of the hands.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "match_fixture.h"
#include "match_ui/bot_player.h"
#include "match_ui/card_template.h"
#include "platform/hover.h"

#include "services/text_id.h"

namespace hd {
namespace {

class HudTest : public MatchFixture {
protected:
    // The texts of every label in the subtree of `n`.
    static std::vector<std::string> TextsUnder(const Node& n) {
        std::vector<std::string> out;
        std::function<void(const Node&)> visit = [&](const Node& m) {
            if (const auto* l = const_cast<Node&>(m).GetComponent<Label>()) out.push_back(l->text());
            for (const auto& c : m.children()) visit(*c);
        };
        visit(n);
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt) + 1; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
};

// ---- hints of the drop areas ------------------------------------------------------------------------

TEST_F(HudTest, EachDropAreaShowsItsOwnHint) {
    const std::string gridHint = context.Text(TextId::MergeGridHint);  // up to five cards on the merge grid
    const std::string handHint = context.Text(TextId::HandSlotsHint);
    const std::string sellHint = context.Text(TextId::SellAreaHint);
    const auto sell = TextsUnder(*ui().SellArea);
    EXPECT_TRUE(Has(sell, sellHint));
    EXPECT_FALSE(Has(sell, gridHint)) << "a card dropped on the strip is sold, not laid on the grid";
    EXPECT_FALSE(Has(sell, handHint));
    const auto grid = TextsUnder(*ui().CombinePanel);
    EXPECT_TRUE(Has(grid, gridHint));
    EXPECT_FALSE(Has(grid, handHint));
    // The hand hint stands over the player's hand row, below the stage strip.
    const Vec2 hint = ge().txt_PlaceCards->node().WorldPosition();
    const float handY = state().hand_player[0]->node().WorldPosition().y;
    EXPECT_GT(hint.y, handY);
    EXPECT_LT(hint.y, ui().txt_Situation->node().WorldPosition().y);
}

// ---- names ------------------------------------------------------------------------------------------------

// A profile whose name was never registered.
class UnnamedPlayerTest : public HudTest {
protected:
    void PrepareProfile(PlayerData& p) override { p.name.clear(); }
};

TEST_F(UnnamedPlayerTest, BannerAndResultNameThePlayer) {
    const std::string won = FormatText(context.Text(TextId::StageWonBy), {std::string("Player")});
    EXPECT_EQ(ge().txt_playername->text(), "Player");
    // Stage 1 deals the opponent nothing: the player's hand card wins the stage unearned.
    Buy(9, 2)->PlaceCardHand(*state().hand_player[0].get());
    state().time = 0.01f;
    ASSERT_TRUE(RunUntil([&] { return ui().txt_Notice->text() == won; }, 8.f)) << ui().txt_Notice->text();

    ge().EndGame(true);
    ASSERT_TRUE(ui().ResultPanel->activeSelf());
    const std::string summary = ui().ResultPanel->FindPath("txt_ResultSummary")->GetComponent<Label>()->text();
    EXPECT_NE(summary.find(FormatText(context.Text(TextId::MatchWonBy), {std::string("Player")})), std::string::npos)
        << summary;
}

// ---- gems ------------------------------------------------------------------------------------------------

// The gem label shows the balance after every change made during the match, whichever
// screen part made it (the joker button, a popup, a reward).
// The banner and the situation line never show the same words at once: while the banner
// announces the preparation, the line waits, and shows them once the banner has gone.
TEST_F(HudTest, TheBannersWordsAreNotRepeatedByTheSituationLine) {
    const std::string prepare = context.Text(TextId::PrepareHands);
    Node& line = ui().txt_Situation->node();
    ASSERT_TRUE(RunUntil([&] { return ui().NoticePanel->activeSelf() && ui().txt_Notice->text() == prepare; }, 2.f));
    Frames(1);
    EXPECT_EQ(ui().txt_Situation->text(), prepare);
    EXPECT_FALSE(line.activeInHierarchy()) << "said twice at once";
    ASSERT_TRUE(RunUntil([&] { return !ui().NoticePanel->activeSelf(); }, 5.f));
    Frames(1);
    EXPECT_TRUE(line.activeInHierarchy());
    // A banner with other words leaves the line as it is.
    ui().RestartNotice("Something else");
    Frames(1);
    EXPECT_TRUE(line.activeInHierarchy());
}

// Through the battles of a match the bot plays: the cards in the battle slots (also one
// raised in an exchange) never cover the stage strip's situation line or the stage's gold,
// and the situation line keeps off the hand row's hint.
TEST_F(HudTest, TheStageStripStaysClearOfTheBattleCards) {
    // The words as drawn on one line, a line too long for its label shrunk into it.
    auto glyphs = [](const Label& l) {
        Vec2 size = EstimateTextSize(l.text(), l.fontSize, 1e6f);
        if (l.shrinkToFit && size.x > l.size.x) size = size * (l.size.x / size.x);
        return Rect{l.node().WorldPosition(), size};
    };
    auto cardRect = [](const Card& c) {
        const Transform2D world = c.node().WorldTransform();
        const Vec2 a = world.Apply({-kCardWidth / 2.f, -kCardHeight / 2.f});
        const Vec2 b = world.Apply({kCardWidth / 2.f, kCardHeight / 2.f});
        return Rect{(a + b) * 0.5f, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
    };
    auto overlap = [](const Rect& a, const Rect& b) {
        const Rect i = a.Intersect(b);
        return i.size.x > 0.f && i.size.y > 0.f;
    };
    engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
    int framesWithBothCards = 0;
    for (int frame = 0; frame < 60 * 120 && state().stage <= 4; ++frame) {
        Frames(1);
        std::vector<Rect> cards;
        for (const Slot* s : {ge().BattleSlot_player, ge().BattleSlot_opponent})
            if (const Card* c = s->card.get(); c && c->node().activeInHierarchy()) cards.push_back(cardRect(*c));
        if (cards.size() == 2) ++framesWithBothCards;
        std::vector<std::pair<const char*, const Label*>> words;
        for (const Label* l : {ui().txt_Situation, ui().txt_TurnGetGold})
            if (l->node().activeInHierarchy() && !l->text().empty()) words.emplace_back(l->node().name.c_str(), l);
        for (const auto& [name, label] : words)
            for (const Rect& card : cards) ASSERT_FALSE(overlap(glyphs(*label), card)) << name << " at frame " << frame;
        if (ui().txt_Situation->node().activeInHierarchy() && ge().txt_PlaceCards->node().activeInHierarchy()) {
            const Rect a = glyphs(*ui().txt_Situation), b = glyphs(*ge().txt_PlaceCards);
            ASSERT_FALSE(overlap(a, b)) << "frame " << frame << ": " << ui().txt_Situation->text();
        }
    }
    EXPECT_GT(framesWithBothCards, 60) << "exchanges were seen";
}

TEST_F(HudTest, GemLabelFollowsTheBalanceDuringTheMatch) {
    context.profile->GainGems(40 - context.profile->Gems());
    EXPECT_EQ(ge().txt_gem->text(), "40");
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* shown;
    };
    const Step steps[] = {
        {"spent", [&] { context.profile->SpendGems(6); }, "34"},
        {"granted", [&] { context.profile->GainGems(10); }, "44"},
        {"the joker button", [&] { ASSERT_TRUE(PressButton("JokerCreator")); }, "38"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(ge().txt_gem->text(), step.shown);
    }
}

// ---- the lower panel's button ---------------------------------------------------------------------------------

TEST_F(HudTest, TheLowerPanelButtonStaysInReach) {
    Node* arrow = FindActive("CombineArrow");
    ASSERT_NE(arrow, nullptr);
    const float panelUp = ui().UnderPanel->localPosition.y;
    auto onCanvas = [&] {
        const Vec2 p = arrow->WorldPosition();
        const Vec2 half = arrow->collider->size * 0.5f;
        return p.y - half.y >= -640.f && p.y + half.y <= 640.f && p.x - half.x >= -360.f && p.x + half.x <= 360.f;
    };
    ASSERT_TRUE(onCanvas());
    ASSERT_TRUE(PressButton("CombineArrow"));
    Run(1.f);
    ASSERT_TRUE(ui().bUnderPanel_Down);
    EXPECT_LT(ui().UnderPanel->localPosition.y, panelUp - 200.f) << "the panel is lowered";
    EXPECT_FALSE(ui().CombinePanel->activeSelf());
    EXPECT_TRUE(onCanvas()) << "the button does not slide away with the panel";
    // Pressed where it is drawn, it brings the panel back.
    Click(*arrow);
    Run(1.f);
    EXPECT_FALSE(ui().bUnderPanel_Down);
    EXPECT_NEAR(ui().UnderPanel->localPosition.y, panelUp, 1.f);
    EXPECT_TRUE(ui().CombinePanel->activeSelf());
}

// ---- the corner buttons ----------------------------------------------------------------------------------

// The buttons around the hands sit beside the card slots, never on one: a button over a slot
// would hide the card the opponent plays there and take the clicks meant for it.
TEST_F(HudTest, CornerButtonsCoverNoHandSlot) {
    struct Box {
        Vec2 low, high;
    };
    auto box = [](const Node& n) {
        const Transform2D world = n.WorldTransform();
        const Vec2 half{n.collider->size.x * 0.5f * world.scale.x, n.collider->size.y * 0.5f * world.scale.y};
        return Box{world.position - half, world.position + half};
    };
    auto overlap = [](const Box& a, const Box& b) {
        return a.low.x < b.high.x && b.low.x < a.high.x && a.low.y < b.high.y && b.low.y < a.high.y;
    };
    for (const char* name : {"btn_Pause", "btn_Book", "btn_BattleSpeed"}) {
        SCOPED_TRACE(name);
        Node* button = FindActive(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->collider.has_value());
        for (const auto* hand : {&state().hand_opponent, &state().hand_player}) {
            for (const auto& slot : *hand) {
                ASSERT_TRUE(slot);
                EXPECT_FALSE(overlap(box(*button), box(slot->node())))
                    << "over " << (hand == &state().hand_opponent ? "the opponent's" : "the player's") << " slot "
                    << slot->index;
            }
        }
    }
}

}  // namespace
}  // namespace hd
