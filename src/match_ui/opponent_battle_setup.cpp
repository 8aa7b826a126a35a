// Between the preparation and the battle: the battle counters and the player's line-up,
// the merge grid cleared, the opponent's board cleared at the next turn, and the
// line-up sent to the statistics.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "opponent/collective_deck.h"
#include "match_ui/opponent.h"
#include "match/core/stage_rules.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/card_numbers.h"
#include "services/app_context.h"

namespace hd {

namespace {

bool Stronger(const Card* a, const Card* b) {
    return a->hand.rank > b->hand.rank || (a->hand.rank == b->hand.rank && a->hand.high > b->hand.high);
}


}  // namespace

void Opponent::SetBattleParameters() {
    MatchState& g = *match_.state;
    // A card picked up while the opponent was dealt is let go before it is filed: a battle
    // may hide a hand card before the player releases it, and a hidden card never hears
    // the release, so it would follow the pointer once shown again.
    match_.PutBackHeldCard();
    g.phase = MatchPhase::Battle;
    match_.battle = 0;

    int B = 0;
    for (const auto& ref : g.hand_opponent)
        if (Slot* s = ref.get(); s && s->card) {
            match_.opponent_deck.emplace_back(s->card.get());
            ++B;
        }

    // Leftovers fill the player's empty hand slots, best first: the merge grid, then the
    // draw slots without the advert joker.
    g.DropGoneCards();
    std::vector<Card*> spares;
    for (const auto& ref : g.grid_merge)
        if (Card* c = ref.get()) spares.push_back(c);
    for (const auto& ref : g.grid_draw)
        if (Slot* s = ref.get())
            if (Card* c = s->card.get(); c && !c->Gone() && c->number != kJokerNumber) spares.push_back(c);
    std::stable_sort(spares.begin(), spares.end(), Stronger);

    g.player_hands.clear();
    int N = 0;
    std::size_t next = 0;
    for (const auto& ref : g.hand_player) {
        Slot* slot = ref.get();
        if (!slot || !slot->active) continue;
        if (!slot->card && next < spares.size()) spares[next++]->PlaceCardHand(*slot);
        if (Card* c = slot->card.get()) {
            g.player_hands.push_back(c->hand);
            c->battle_result = BattleResult::NotFought;
            ++N;
        }
    }

    const StageBattles battles = BattlesOfStage(N, B);
    match_.battle_limit = battles.exchanges;
    match_.player_unearned_wins = battles.playerUnearned;
    match_.opponent_unearned_wins = battles.opponentUnearned;

    if (!match_.autoBattle) {
        UIManager& ui = match_.Hud();
        Show(ui.ToggleAuto, true);
        Show(ui.ToggleEndAuto, false);
        Show(ui.Button_Skip, false);
    }
}

void Opponent::SellUnusedCards() {
    MatchState& g = *match_.state;
    g.DropGoneCards();
    if (g.grid_merge.empty()) return;
    std::vector<Card*> cards;
    for (const auto& ref : g.grid_merge)
        if (Card* c = ref.get()) cards.push_back(c);
    std::stable_sort(cards.begin(), cards.end(), [](const Card* a, const Card* b) { return Stronger(b, a); });
    // Strongest first: back to the bench while it has room, sold after that.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        Card* c = *it;
        Slot* free = nullptr;
        for (const auto& ref : g.grid_draw)
            if (Slot* s = ref.get(); s && !s->card) {
                free = s;
                break;
            }
        if (free) {
            free->card = c;
            c->Parent_Slot = free;
            c->placement = Placement::DrawSlot;
            // Leaving shows the card again (the open store hides the grid) and evaluates
            // what stays, so the preview, price and combine button go with the last card.
            c->RemoveFromMergeGrid();
            c->node().SetWorldPosition(free->node().WorldPosition());
        } else {
            c->SellCard();
        }
    }
}

void Opponent::ClearOpponentHand() {
    MatchState& g = *match_.state;
    for (const auto& ref : g.hand_opponent) {
        Slot* s = ref.get();
        if (!s) continue;
        if (Card* c = s->card.get()) c->node().Destroy();
        s->card = nullptr;
    }
    for (const auto& ref : g.hand_player)
        if (Slot* s = ref.get())
            if (Card* c = s->card.get(); c && c->background) c->background->color = Color{1.f, 1.f, 1.f, 1.f};
}

void Opponent::SaveDeck() {
    auto& hands = match_.state->player_hands;
    std::stable_sort(hands.begin(), hands.end(), [](const Hand& a, const Hand& b) {
        return a.rank > b.rank || (a.rank == b.rank && a.high > b.high);
    });
    ++match_.save_deck_calls;

    // Fire and forget: the merge runs on the client's worker, maybe more than once, from
    // this turn's line-up alone; a transaction that gives up loses only this turn.
    AppContext& context = AppContext::Of(engine());
    cloud::CloudClient* client = context.cloud.get();
    if (!client) return;
    const std::string rangePath = context.playerDataRef.empty()
                                      ? statistics::RangePath(context.profile ? context.profile->GetRankRange() : 1)
                                      : context.playerDataRef;
    const std::string path = statistics::StagePath(rangePath, match_.state->stage);
    auto problems = std::make_shared<std::vector<std::string>>();
    client->Transact(
        path, statistics::StageMerge(hands, match_.state->stage, problems),
        [&context, path, problems](cloud::TransactionReport report) {
            if (!report.committed) {
                ++context.statisticsLost;
                context.statisticsLossReason = report.error;
            }
            Engine* engine = context.engine();
            if (!engine) return;
            for (const std::string& p : *problems) engine->log().Write(path + ": " + p);
            if (!report.committed)
                engine->log().Write("line-up not merged into " + path + " (" + std::to_string(report.attempts) +
                                    " attempts): " + report.error);
        });
}

}  // namespace hd
