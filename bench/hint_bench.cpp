// Cost of one hint: the screen bot's next move of the preparation (MatchHint through
// BotPlayer::Advise), single thread, on a full board: eight cards on the bench and five
// hand slots open and filled, the store closed, so the advice plans a combination over
// every set of the player's cards. And one move of the match core's strongest bot
// (MatchBot::Decide at the top level) where it looks ahead: a purchase from the store.
#include <benchmark/benchmark.h>

#include <memory>

#include "match/core/match_bot.h"
#include "match/core/match_core.h"
#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "match_ui/game_scene.h"
#include "match_ui/match_hint.h"
#include "match_ui/sprite_catalog.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/notice.h"
#include "../tests/support/store_purchase.h"

namespace hd {
namespace {

void BM_OneHint(benchmark::State& state) {
    AppContext context;  // declared first: outlives the engine's objects
    Engine engine;
    context.Attach(engine);
    engine.resources().SetRoot(HANDDUEL_ASSET_DIR);
    engine.SetSpriteSizes(NaturalSpriteSize);
    context.ReadTexts();
    context.SetProfile(std::make_unique<PlayerData>());
    context.profile->tutorial_complete = true;
    RegisterNoticeTemplate(engine.templates());
    engine.RegisterScene(kGameScene, BuildGameScene);
    engine.LoadSceneNow(kGameScene);
    engine.Frame(1.f / 60);
    GameEngine& ge = *GameEngine::Running(engine);
    MatchState& g = *ge.state;
    g.gold = 60;
    ge.GainExp(30);  // level 6: six hand slots
    // Pairs, a near-straight and singles: many sets combine.
    const int cards[][2] = {{9, 0}, {9, 1}, {5, 2}, {6, 3}, {7, 0}, {8, 1}, {12, 2}, {12, 3},
                            {3, 0}, {3, 1}, {13, 2}, {14, 3}, {10, 0}};
    int placed = 0;
    for (const auto& c : cards) {
        Card* card = BuyIntoDrawSlot(ge, c[0], c[1]);
        if (card && placed < 5 && g.hand_player[static_cast<std::size_t>(placed)]->active)
            card->PlaceCardHand(*g.hand_player[static_cast<std::size_t>(placed++)].get());
    }
    g.opponent_hands = {Hand{2, 9}, Hand{3, 11}, Hand{4, 6}, Hand{1, 13}, Hand{2, 4}};
    if (UIManager* ui = UIManager::Running(engine)) ui->ShopClose();
    engine.Frame(1.f / 60);
    MatchHint& hint = *engine.Find("MatchHint")->GetComponent<MatchHint>();
    for (auto _ : state) benchmark::DoNotOptimize(hint.ShowHint());
    // The advice is a card dragged (onto the grid), not a button pressed.
    if (!hint.shown() || !hint.shown()->drag) state.SkipWithError("no move of a card advised");
    int owned = 0;
    for (const auto& r : g.grid_draw) owned += r.get() && r->card ? 1 : 0;
    for (const auto& r : g.hand_player) owned += r.get() && r->card ? 1 : 0;
    state.counters["cards"] = owned;
}
BENCHMARK(BM_OneHint)->Unit(benchmark::kMillisecond);

// The match of a seed played by level 3 up to the first move of stage 4's preparation,
// the store open with gold to spend, and on to its first purchase.
MatchCore MatchAtStageFour() {
    MatchSetup setup;
    setup.seed = 3;
    setup.accountLevel = 3;
    MatchCore match(setup);
    MatchBot lead(3);
    while (!match.over() && !(match.stage() >= 4 && match.phase() == Phase::Preparation && !match.lineUpBeingDealt())) {
        match.Step(1.f / 60);
        lead.Act(match);
    }
    // Its moves before the first purchase (a joker edited, a combination) are made.
    for (int i = 0; i < 20; ++i) {
        MatchBot peek = lead;
        const std::optional<BotMove> next = peek.Decide(match);
        if (!next || next->kind == CommandKind::Buy || next->kind == CommandKind::CloseStore) break;
        lead.Act(match);
    }
    return match;
}

void BM_OneMoveOfTheStrongestBot(benchmark::State& state) {
    const MatchCore match = MatchAtStageFour();
    std::int64_t steps = 0;
    std::optional<BotMove> move;
    for (auto _ : state) {
        MatchBot bot(MatchBot::kMaxLevel);
        move = bot.Decide(match);
        steps = bot.lookAheadSteps;
    }
    if (match.over() || !match.storeOpen()) state.SkipWithError("the match did not reach an open store");
    if (steps == 0) state.SkipWithError("the move was not looked ahead for");
    state.counters["core_steps"] = static_cast<double>(steps);
    state.counters["gold"] = match.gold();
}
BENCHMARK(BM_OneMoveOfTheStrongestBot)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd
