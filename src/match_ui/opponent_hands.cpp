// The opponent's line-up: decided each turn from the hand statistics of real players at
// this stage, or from the fixed opponent tables where there are none, then dealt onto
// the opponent's hand slots one card at a time.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "services/app_context.h"
#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "match/core/opponent_line_up.h"
#include "opponent/collective_deck.h"
#include "match_ui/opponent.h"
#include "platform/engine.h"
#include "profile/player_data.h"

namespace hd {

namespace {

// Each stage rewrites or extends the shared list opponent_hands in the match state, then starts a
// coroutine that turns its entries into cards. PreparePlayerHands picks the source: the tutorial's
// script, the stage's statistics, or the fixed tables. CreateRandomHands then deals the list and
// finishes the opponent's turn, setting opponent_ready last but for the damage text. A player
// without a profile counts as rank 1 when upgrades are drawn.
int ProfileRank(const AppContext& context) { return context.profile ? context.profile->rank : 1; }


}  // namespace

Engine& Opponent::engine() const { return match_.engine(); }

LineUpNotes Opponent::LogNotes() const {
    // The callback captures the log itself, not this Opponent, so the log must outlive it.
    return [&log = engine().log()](const LineUpNote& n) {
        switch (n.kind) {
        case LineUpNote::Kind::Upgrade:
            log.Write("UPGRADE : " + std::to_string(n.hand.rank) + "," + std::to_string(n.hand.high));
            break;
        case LineUpNote::Kind::NewPosition: log.Write(fmt::format("Card Rate - {}, Roll Rate - {}", n.rate, n.roll)); break;
        case LineUpNote::Kind::UpgradeFailed: log.Write("Upgrade failed"); break;
        }
    };
}

void Opponent::PreparePlayerHands() {
    MatchState& g = *match_.state;
    Random& rnd = engine().random();
    match_.opponent_deck.clear();

    // The tutorial opponent plays a scripted line-up for the whole match.
    const bool tutorialDone = AppContext::Of(engine()).profile && AppContext::Of(engine()).profile->tutorial_complete;
    if (!tutorialDone || match_.bTutorialInProgress) {
        // Keeps later stages on the script even if the profile's tutorial_complete turns true
        // during the match.
        if (g.stage == 1) match_.bTutorialInProgress = true;
        ScriptedLineUp(g.opponent_hands, g.stage);
        match_.StartSequence(CreateRandomHands(false));
        return;
    }

    // Opening hands: one of the fixed pairs.
    if (g.stage == 1) OpeningLineUp(g.opponent_hands, rnd);

    const CollectiveDeck* deck = AppContext::Of(engine()).collectiveStatistics.get();
    // Stages count from 1, so with three stored stages, stage 3 reads index 2 and stage 4 takes
    // the table path. This check also keeps the index below in range.
    if (!deck || static_cast<int>(deck->Stage.size()) < g.stage) {
        match_.StartSequence(CreateRandomHands(true));
        return;
    }

    // At stage 1 the opening pairs are dealt as they are; upgrades start at stage 2.
    if (g.stage >= 2) {
        const StageData& S = deck->Stage[static_cast<std::size_t>(g.stage - 1)];
        LineUpStageStatistics row{};
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = {S.Hand[i].rank, S.Hand[i].rate};
        UpgradeLineUp(g.opponent_hands, row, ProfileRank(AppContext::Of(engine())), rnd, LogNotes());
    }
    match_.StartSequence(CreateRandomHands(false));
}

// Upgrades a single hand outside the line-up; check bUpgrade before using the returned hand as an
// improvement.
UpgradeHand Opponent::GetUpgrade(int current_rank, int current_high, float target) {
    const HandUpgrade u =
        UpgradedHand(current_rank, current_high, target, ProfileRank(AppContext::Of(engine())), engine().random(), LogNotes());
    UpgradeHand out;
    out.bUpgrade = u.upgraded;
    out.hand = u.hand;
    return out;
}

// With `empty` set there were no statistics, so a table hand is added here first; otherwise
// opponent_hands is already complete.
Sequence Opponent::CreateRandomHands(bool empty) {
    // This reference is held across every co_await, so the match state must not be replaced while
    // the sequence runs.
    MatchState& g = *match_.state;
    Random& rnd = engine().random();
    bool deal = true;
    if (empty) {
        if (g.stage < 2)
            deal = false;  // no statistics at the first stage: the opening hands wait
        else
            AddTableHand(g.opponent_hands, g.stage, g.OpponentLevel(), rnd);
    }

    if (deal && match_.Cards_Panel) {
        // Hands beyond the number of slots stay in the list but get no card.
        const std::size_t n = std::min(g.opponent_hands.size(), g.hand_opponent.size());
        for (std::size_t i = 0; i < n; ++i) {
            Slot* slot = g.hand_opponent[i].get();
            Card* c = slot ? match_.NewCard(*match_.Cards_Panel) : nullptr;
            if (!c) continue;
            const Hand h = g.opponent_hands[i];
            c->placement = Placement::HandSlot;
            // Rank 1 is a single card: `high` is its number and the suit is random. Higher ranks
            // are built from the whole hand.
            if (h.rank == 1)
                c->SetCard(h.high, static_cast<Suit>(rnd.Range(0, kSuitCount)), std::nullopt, Side::Opponent);
            else
                c->UpgradeCardtoHand(h, {});
            c->Parent_Slot = slot;
            c->side = Side::Opponent;
            c->node().SetWorldPosition(slot->node().WorldPosition());
            c->node().localScale = {c->Battle_Scale, c->Battle_Scale};
            slot->card = c;
            c->StartAnimation("Place");
            // Five cards take about half a second, and the closing steps below wait for the last
            // one.
            co_await Seconds{0.1f};
        }
    }

    SetBattleParameters();
    SellUnusedCards();
    SaveDeck();
    // Also reached when nothing was dealt.
    match_.opponent_ready = true;
    match_.Hud().txt_OpponentDamage->SetText(std::to_string(match_.CalcTotalDamage(g.hand_opponent, true)));
}

}  // namespace hd
