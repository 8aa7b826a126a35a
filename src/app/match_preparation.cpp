/*
 * Coroutines that fill AppContext with what a match needs and then load the game scene. The ranked
 * one derives two statistics paths from the player's range, starts a cloud read and yields frame
 * by frame until the read's continuation reports back or the time runs out. The result goes into
 * context.collectiveStatistics, with the settings store as a second source, so the pointer is set
 * by the time the scene is loaded. The first-match one skips both the read and the store.
 */
#include "app/match_preparation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "match_ui/game_scene.h"
#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "services/app_context.h"

namespace hd {

namespace {

int PlayerRange(const AppContext& context) { return context.profile ? context.profile->GetRankRange() : 1; }

// What the read's continuation leaves for the sequence. Shared, so that a continuation
// that arrives after the sequence has ended (its lobby gone, or the time limit passed)
// writes into this and nothing else.
struct StatisticsRead {
    bool done = false;
    std::optional<CollectiveDeck> deck;  // a read with a value
    std::vector<std::string> problems;
    std::string error;
};

}  // namespace

Sequence PrepareRankedMatch(Engine& engine, std::chrono::milliseconds readLimit) {
    AppContext& context = AppContext::Of(engine);
    Log& log = engine.log();
    const int range = PlayerRange(context);
    context.playerDataRef = statistics::RangePath(range);
    context.opponentDataRef = statistics::RangePath(statistics::OpponentRange(range));

    auto read = std::make_shared<StatisticsRead>();
    if (cloud::CloudClient* client = context.cloud.get()) {
        client->Read(
            context.opponentDataRef,
            [read](cloud::ReadResult result) {
                read->problems = std::move(result.skipped);
                if (!result.ok)
                    read->error = result.error;
                else if (result.value)
                    read->deck = statistics::ReadRangeNode(*result.value, read->problems);
                // Set last, once the deck and the problems are in place, because the waiting loop
                // takes it as the sign that they can be used.
                read->done = true;
            },
            statistics::kRangeReadDepth);
    } else {
        // With no client the result counts as finished at once, so the wait below ends immediately
        // and the fallbacks apply.
        read->error = "no cloud database";
        read->done = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + readLimit;
    while (!read->done && std::chrono::steady_clock::now() < deadline) co_await NextFrame{};

    if (!read->done)
        log.Write("statistics of " + context.opponentDataRef + " not read within the time limit");
    else if (!read->error.empty())
        log.Write("statistics of " + context.opponentDataRef + " not read: " + read->error);
    for (const std::string& p : read->problems) log.Write("statistics of " + context.opponentDataRef + ": " + p);
    if (read->done) log.Write("Loading new player data");
    if (read->done && read->deck) context.collectiveStatistics = std::make_shared<const CollectiveDeck>(std::move(*read->deck));

    SettingsStore* store = context.settings();
    // Statistics kept from an earlier match count here too: after a failed read they are saved
    // again, and the cached copy is loaded only when the pointer is null.
    if (context.collectiveStatistics) {
        if (store) statistics::SaveCachedDeck(*store, *context.collectiveStatistics);
    } else {
        std::optional<CollectiveDeck> cached = store ? statistics::LoadCachedDeck(*store, log) : std::nullopt;
        context.collectiveStatistics = std::make_shared<const CollectiveDeck>(cached ? std::move(*cached) : CollectiveDeck{});
    }

    co_await Seconds{kMatchOpenDelay};
    engine.LoadScene(kGameScene);
}

Sequence PrepareFirstMatch(Engine& engine) {
    AppContext& context = AppContext::Of(engine);
    context.playerDataRef = statistics::RangePath(PlayerRange(context));
    // An earlier match's deck is replaced by an empty one, not by a null pointer; opponentDataRef
    // keeps whatever it held.
    context.collectiveStatistics = std::make_shared<const CollectiveDeck>();
    co_await Seconds{kMatchOpenDelay};
    engine.LoadScene(kGameScene);
}

}  // namespace hd
