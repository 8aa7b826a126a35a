#include "app/simulate_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/balance_report.h"
#include "app/command_line.h"
#include "app/lobby_scene.h"
#include "services/app_context.h"
#include "services/notice.h"
#include "services/text_reader.h"
#include "match/core/match_bot.h"
#include "match/core/match_core.h"
#include "match_ui/game_engine.h"
#include "match/match_outcome.h"
#include "match_ui/bot_player.h"
#include "match_ui/game_scene.h"
#include "match_ui/sprite_catalog.h"
#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_client.h"
#include "platform/data_dir_lock.h"
#include "platform/engine.h"
#include "platform/file_write.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/lobby.h"

namespace hd {

namespace {

// Outcomes applied to the profile between two saves of it.
constexpr int kOutcomesPerSave = 64;

// The seed of match `index` of a run seeded with `seed`.
std::uint64_t MatchSeed(std::uint64_t seed, int index) {
    return seed + static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ull;
}

// Plays match `index` of the run through a fresh engine, from a copy of `start` (the
// profile when the run started) on a store of its own in memory: whatever the match
// saves on its way stays there.
}  // namespace

SimulatedMatch PlaySimulatedMatchOnScene(const SimulateOptions& o, const PlayerData& start, const GameTexts& texts,
                                         int index, std::unique_ptr<cloud::CloudClient>* reusedClient) {
    SimulatedMatch report;
    SettingsStore memory;
    AppContext context;  // outlives the engine's objects
    Engine engine;
    context.language = Language::English;
    context.texts = texts;
    context.Attach(engine);
    if (o.resourceRoot) engine.resources().SetRoot(*o.resourceRoot);
    engine.SetSpriteSizes(NaturalSpriteSize);
    engine.SetSettings(&memory);
    engine.random().Seed(MatchSeed(o.seed, index));
    context.SetProfile(std::make_unique<PlayerData>(start));
    engine.defaultFont = FontForLanguage(context.language);
    RegisterNoticeTemplate(engine.templates());
    engine.RegisterScene(kGameScene, BuildGameScene);
    engine.RegisterScene(kLobbyScene, BuildLobbyScene);

    // Matchmaking as for the first match: an opponent rated near the player.
    PlayerData& p = *context.profile;
    context.betLevel = o.channel;
    const rules::Opponent opponent =
        rules::DrawOpponent(p.mmr, p.placement_matches, [&](int low, int high) { return engine.random().Range(low, high); });
    context.opponentMmr = opponent.mmr;
    context.opponentRank = opponent.rank;
    report.opponentRank = opponent.rank;
    report.channel = o.channel;

    // With a cloud database: the statistics of the range below, read before the match as
    // the lobby does (waited for here: no frame runs meanwhile), and every turn merged.
    if (!o.cloudLocation.empty()) {
        if (reusedClient && *reusedClient)
            context.cloud = std::move(*reusedClient);
        else
            context.cloud = std::make_unique<cloud::CloudClient>(o.cloudLocation);
        const int range = p.GetRankRange();
        context.playerDataRef = statistics::RangePath(range);
        context.opponentDataRef = statistics::RangePath(statistics::OpponentRange(range));
        auto deck = std::make_shared<CollectiveDeck>();
        context.cloud->Read(
            context.opponentDataRef,
            [&](cloud::ReadResult r) {
                std::vector<std::string> problems;
                if (r.ok && r.value)
                    if (std::optional<CollectiveDeck> read = statistics::ReadRangeNode(*r.value, problems))
                        *deck = std::move(*read);
            },
            statistics::kRangeReadDepth);
        context.cloud->WaitForWorker();
        context.cloud->DeliverCompleted();
        context.collectiveStatistics = deck;
    }

    engine.LoadSceneNow(kGameScene);
    engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>(o.botLevel);
    const auto maxFrames = static_cast<std::uint64_t>(o.maxMatchSeconds / o.dt);
    bool started = false;
    for (std::uint64_t f = 0; f < maxFrames; ++f) {
        engine.Frame(o.dt);
        GameEngine* ge = GameEngine::Running(engine);
        if (!ge || !ge->state) break;  // the scene changed: the match is over
        if (ge->state->bGameStart) started = true;
        if (started && !ge->state->bGameStart) {
            report.finished = ge->outcome.has_value();
            if (ge->outcome) report.outcome = *ge->outcome;
            report.saveDeckCalls = ge->save_deck_calls;
            report.history = std::move(ge->history);
            break;
        }
    }
    report.gameSeconds = engine.time();
    report.frames = engine.frameCount();
    if (!report.finished)
        if (GameEngine* ge = GameEngine::Running(engine)) {
            report.saveDeckCalls = ge->save_deck_calls;
            report.history = std::move(ge->history);
        }
    if (context.cloud) {
        // Every turn's merge is done (or given up) before the match counts as played.
        context.cloud->WaitForWorker();
        context.cloud->DeliverCompleted();
        report.statisticsLost = context.statisticsLost;
        report.statisticsLossReason = context.statisticsLossReason;
        if (reusedClient) *reusedClient = std::move(context.cloud);
    }
    return report;
}

namespace {

// The statistics of the range below, read before the match as the lobby does (waited for
// here), as the match core takes them.
std::shared_ptr<const LineUpStatistics> ReadStatistics(cloud::CloudClient& client, const std::string& path) {
    CollectiveDeck deck;
    client.Read(
        path,
        [&](cloud::ReadResult r) {
            std::vector<std::string> problems;
            if (r.ok && r.value)
                if (std::optional<CollectiveDeck> read = statistics::ReadRangeNode(*r.value, problems))
                    deck = std::move(*read);
        },
        statistics::kRangeReadDepth);
    client.WaitForWorker();
    client.DeliverCompleted();
    auto out = std::make_shared<LineUpStatistics>();
    for (const StageData& stage : deck.Stage) {
        LineUpStageStatistics row{};
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = {stage.Hand[i].rank, stage.Hand[i].rate};
        out->stages.push_back(row);
    }
    return out;
}

}  // namespace

MatchSetup SimulatedMatchSetup(const SimulateOptions& o, const PlayerData& p, const GameTexts& texts, int index,
                               int* opponentRank) {
    MatchSetup setup;
    Random random(MatchSeed(o.seed, index));
    // Matchmaking as for the first match: an opponent rated near the player.
    const rules::Opponent opponent =
        rules::DrawOpponent(p.mmr, p.placement_matches, [&](int low, int high) { return random.Range(low, high); });
    if (opponentRank) *opponentRank = opponent.rank;
    setup.random = random;
    setup.tutorial = !p.tutorial_complete;
    setup.hitPointLevel = p.hit_point_level;
    setup.accountLevel = p.level;
    setup.profileRank = p.rank;
    setup.channel = o.channel;
    setup.opponentMmr = opponent.mmr;
    setup.gems = static_cast<int>(std::min<std::int64_t>(p.Gems(), std::numeric_limits<int>::max()));
    setup.opponentNameCount = static_cast<int>(
        std::count_if(texts.opponentNames.begin(), texts.opponentNames.end(), [&](const std::string& n) { return n != p.name; }));
    return setup;
}

SimulatedMatch PlaySimulatedMatch(const SimulateOptions& o, const PlayerData& start, const GameTexts& texts,
                                  int index, std::unique_ptr<cloud::CloudClient>* reusedClient) {
    SimulatedMatch report;
    MatchSetup setup = SimulatedMatchSetup(o, start, texts, index, &report.opponentRank);
    report.channel = o.channel;
    // With a cloud database: the statistics of the range below, and every turn's line-up
    // merged into the player's range, fire and forget.
    std::unique_ptr<cloud::CloudClient> client;
    std::string rangePath;
    if (!o.cloudLocation.empty()) {
        if (reusedClient && *reusedClient)
            client = std::move(*reusedClient);
        else
            client = std::make_unique<cloud::CloudClient>(o.cloudLocation);
        const int range = start.GetRankRange();
        rangePath = statistics::RangePath(range);
        setup.statistics = ReadStatistics(*client, statistics::RangePath(statistics::OpponentRange(range)));
    }
    MatchCore match(setup);
    MatchSubscription lineUps;
    if (client)
        lineUps = match.Listen([&](const MatchEvent& e) {
            if (e.kind != EventKind::BattleStarted) return;
            const std::string path = statistics::StagePath(rangePath, match.stage());
            auto problems = std::make_shared<std::vector<std::string>>();
            client->Transact(path, statistics::StageMerge(match.playerLineUp(), match.stage(), problems),
                             [&report](cloud::TransactionReport r) {
                                 if (!r.committed) {
                                     ++report.statisticsLost;
                                     report.statisticsLossReason = r.error;
                                 }
                             });
        });
    MatchBot bot(o.botLevel);
    bot.seed = MatchSeed(o.seed, index);
    // The bot moves as the screen's does: a click takes a frame, a drag five, and four
    // frames pass between two moves.
    constexpr int kActionInterval = 4;
    int cooldown = 0;
    const auto maxFrames = static_cast<std::uint64_t>(o.maxMatchSeconds / o.dt);
    std::uint64_t f = 0;
    for (; f < maxFrames && !match.over(); ++f) {
        match.Step(o.dt);
        if (cooldown > 0) {
            --cooldown;
            continue;
        }
        switch (bot.Act(match)) {
        case MatchBot::Move::None: break;
        case MatchBot::Move::Click: cooldown = 1 + kActionInterval; break;
        case MatchBot::Move::Drag: cooldown = 5 + kActionInterval; break;
        }
    }
    report.finished = match.outcome().has_value();
    if (match.outcome()) report.outcome = *match.outcome();
    report.saveDeckCalls = match.lineUpsSent();
    report.gameSeconds = match.elapsedSeconds();
    report.frames = f;
    report.history = match.TakeHistory();
    if (client) {
        // Every turn's merge is done (or given up) before the match counts as played.
        client->WaitForWorker();
        client->DeliverCompleted();
        lineUps.Reset();
        if (reusedClient) *reusedClient = std::move(client);
    }
    return report;
}

namespace {

// Loads (or makes) the profile of the store into `profile`, tutorial completed. A match
// the last run left without a result (killed mid-match) is charged as a loss first, as at
// the application's start-up, before a new match overwrites its record. Returns what loading
// found wrong with the stored record (empty: nothing).
std::string LoadProfile(SettingsStore& store, std::unique_ptr<PlayerData>& profile, std::ostream* err) {
    std::string problem = PlayerData::LoadOrCreate(ProfileOutlets(&store, nullptr), profile).problem;
    if (profile->SettleAbandonedMatch() && err) *err << "handduel simulate: abandoned match settled as a loss\n";
    if (!profile->tutorial_complete) {
        profile->tutorial_complete = true;
        profile->Save();
    }
    return problem;
}

bool ReadTexts(const SimulateOptions& o, GameTexts& texts, std::ostream& err) {
    ResourceStore resources(o.resourceRoot ? *o.resourceRoot : ResourceStore::DefaultRoot());
    try {
        texts = ReadGameTexts(resources, Language::English);
    } catch (const TextDocumentError& e) {
        err << "handduel simulate: " << e.what() << "\n";
        return false;
    }
    return true;
}

// The seed index of match `match` of career `career`: careers never share a match's seed.
int CareerMatchIndex(const SimulateOptions& o, int career, int match) { return career * o.matches + match; }

// Plays one career: its matches in order, each from the profile the one before left, on
// the channel the lobby rests on for that profile's gold.
std::vector<SimulatedMatch> PlayCareer(const SimulateOptions& o, const PlayerData& start, const GameTexts& texts,
                                       int career, std::unique_ptr<cloud::CloudClient>& client) {
    std::vector<SimulatedMatch> reports;
    PlayerData profile = start;  // in memory only: saves nowhere
    for (int j = 0; j < o.matches; ++j) {
        SimulateOptions one = o;
        one.channel = rules::RestingChannel(rules::kChannelValues, profile.Gold(), false).value_or(0);
        SimulatedMatch r;
        try {
            r = PlaySimulatedMatch(one, profile, texts, CareerMatchIndex(o, career, j), &client);
        } catch (const std::exception& e) {
            r = {};
            r.error = e.what();
        }
        if (r.finished) ApplyOutcome(profile, r.outcome);
        r.ratingAfter = profile.mmr;
        r.goldAfter = profile.Gold();
        reports.push_back(std::move(r));
    }
    return reports;
}

// Plays `count` units of work on `o.jobs` threads, each unit taken by the next free one;
// `inOrder` is called on the calling thread with every unit's result in unit order, as
// soon as it and all before it are done. False (with `error` set) if no thread could be started.
template <class Result>
bool PlayInOrder(int jobs, int count, const std::function<Result(int, std::unique_ptr<cloud::CloudClient>&)>& play,
                 const std::function<void(int, Result&)>& inOrder, std::string& error) {
    std::mutex mu;
    std::condition_variable done;
    std::vector<std::optional<Result>> results(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    auto work = [&] {
        // One connection to the cloud database per worker, reused by its matches.
        std::unique_ptr<cloud::CloudClient> client;
        for (int i; (i = next.fetch_add(1)) < count;) {
            Result r = play(i, client);
            {
                std::lock_guard lock(mu);
                results[static_cast<std::size_t>(i)] = std::move(r);
            }
            done.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    try {
        for (int j = 0; j < jobs; ++j) workers.emplace_back(work);
    } catch (const std::system_error& e) {
        // The threads already running take every unit.
        if (workers.empty()) {
            error = std::string("cannot start a worker thread: ") + e.what();
            return false;
        }
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        Result r;
        {
            std::unique_lock lock(mu);
            done.wait(lock, [&] { return results[i].has_value(); });
            r = std::move(*results[i]);
            results[i].reset();
        }
        inOrder(static_cast<int>(i), r);
    }
    return true;
}

// Plays the matches of a run on `o.jobs` threads, each match taken by the next free one.
// `inOrder` is called on the calling thread with every match's report in match order, as
// soon as that match and all before it are done; what it leaves of the report is returned.
// Empty (with `error` set) if no thread could be started.
std::vector<SimulatedMatch> PlayMatches(const SimulateOptions& o, const PlayerData& start, const GameTexts& texts,
                                        const std::function<void(int, SimulatedMatch&)>& inOrder,
                                        std::string& error) {
    std::vector<SimulatedMatch> reports;
    reports.reserve(static_cast<std::size_t>(o.matches));
    const std::function<SimulatedMatch(int, std::unique_ptr<cloud::CloudClient>&)> play =
        [&](int i, std::unique_ptr<cloud::CloudClient>& client) {
        SimulatedMatch r;
        try {
            r = PlaySimulatedMatch(o, start, texts, i, &client);
        } catch (const std::exception& e) {
            r = {};
            r.error = e.what();
        }
        return r;
    };
    const std::function<void(int, SimulatedMatch&)> take = [&](int i, SimulatedMatch& r) {
        inOrder(i, r);
        reports.push_back(std::move(r));
    };
    if (!PlayInOrder(o.jobs, o.matches, play, take, error)) return {};
    return reports;
}

// The careers of a run on `o.jobs` threads, each career taken by the next free one;
// `inOrder` sees every match, career after career, each career's matches in order.
std::vector<SimulatedMatch> PlayCareers(const SimulateOptions& o, const PlayerData& start, const GameTexts& texts,
                                        const std::function<void(int, int, SimulatedMatch&)>& inOrder,
                                        std::string& error) {
    std::vector<SimulatedMatch> reports;
    const std::function<std::vector<SimulatedMatch>(int, std::unique_ptr<cloud::CloudClient>&)> play =
        [&](int k, std::unique_ptr<cloud::CloudClient>& client) { return PlayCareer(o, start, texts, k, client); };
    const std::function<void(int, std::vector<SimulatedMatch>&)> take = [&](int k, std::vector<SimulatedMatch>& career) {
        for (std::size_t j = 0; j < career.size(); ++j) {
            inOrder(k, static_cast<int>(j), career[j]);
            reports.push_back(std::move(career[j]));
        }
    };
    if (!PlayInOrder(o.jobs, o.careers, play, take, error)) return {};
    return reports;
}

}  // namespace

int RunSimulateCommand(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
    SimulateOptions o = options;
    // Written so that NaN fails too; the command line states the same bounds.
    const bool dtOk = o.dt >= static_cast<float>(kMinFrameSeconds) && o.dt <= static_cast<float>(kMaxFrameSeconds);
    if (o.matches < 0 || o.jobs < 1 || !dtOk || o.channel < 0 || o.channel >= rules::kChannelCount ||
        o.botLevel < 1 || o.botLevel > MatchBot::kMaxLevel || o.careers < 0) {
        err << "handduel simulate: bad arguments\n";
        return 2;
    }
    o.jobs = std::min(o.jobs, std::max(o.careers > 0 ? o.careers : o.matches, 1));
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    // A report that could not be written would lose the run: found out before it starts.
    if (std::string error; !o.reportPath.empty() && !CanWriteWholeFile(o.reportPath, &error)) {
        err << "handduel simulate: --report: " << error << "\n";
        return 1;
    }
    const auto wallStart = std::chrono::steady_clock::now();

    GameTexts texts;
    if (!ReadTexts(o, texts, err)) return 1;
    // The profile is this process's until the end.
    DataDirLock lock(o.dataDir);
    if (!lock.held()) {
        err << "handduel simulate: " << lock.error() << "\n";
        return 1;
    }
    SettingsStore store(o.dataDir / "settings.sqlite3");
    if (!store.ok()) {
        err << "handduel simulate: " << store.error() << "\n";
        return 1;
    }
    // Data found damaged is reported; the run goes on with what could be read.
    for (const auto& line : store.damage()) err << "handduel simulate: settings file: " << line << "\n";
    if (!store.damagedCopy().empty())
        err << "handduel simulate: the damaged settings file was copied to " << store.damagedCopy().string() << "\n";
    std::unique_ptr<PlayerData> profile;
    if (std::string problem = LoadProfile(store, profile, &err); !problem.empty())
        err << "handduel simulate: " << problem << "\n";

    // Every match starts from the profile as it is now; their outcomes reach it in match order.
    const PlayerData start = *profile;  // a record in memory only: the copy saves nowhere
    BalanceTally tally;
    // The outcomes reach the store in batches, each save the profile after a whole number of
    // matches: encoding and saving the profile for every match would hold the workers back.
    SettingsStore* const savesTo = std::exchange(profile->outlets.store, nullptr);
    int unsaved = 0;
    auto save = [&] {
        profile->outlets.store = savesTo;
        profile->Save();
        profile->outlets.store = nullptr;
        unsaved = 0;
    };
    auto applyOutcome = [&](int index, SimulatedMatch& r) {
        if (!r.error.empty())
            err << "handduel simulate: match " << index << " failed: " << r.error << "\n";
        else if (!r.finished)
            err << "handduel simulate: match " << index << " did not end within "
                << static_cast<long long>(r.gameSeconds) << " s of game time\n";
        if (r.finished) {
            ApplyOutcome(*profile, r.outcome);
            if (++unsaved >= kOutcomesPerSave) save();
        }
        // The histories are tallied as they come, not kept: a long run holds only the tally.
        if (!o.reportPath.empty()) tally.Add(r);
        r.history = {};
    };
    // A career's matches reach only that career's own copy of the profile (PlayCareer).
    auto tallyCareerMatch = [&](int career, int match, SimulatedMatch& r) {
        if (!r.error.empty())
            err << "handduel simulate: career " << career << " match " << match << " failed: " << r.error << "\n";
        else if (!r.finished)
            err << "handduel simulate: career " << career << " match " << match << " did not end within "
                << static_cast<long long>(r.gameSeconds) << " s of game time\n";
        if (!o.reportPath.empty()) tally.AddCareerMatch(r, match, match + 1 == o.matches);
        r.history = {};
    };
    std::string failure;
    const std::vector<SimulatedMatch> reports = o.careers > 0
                                                    ? PlayCareers(o, start, texts, tallyCareerMatch, failure)
                                                    : PlayMatches(o, start, texts, applyOutcome, failure);
    if (unsaved > 0) save();
    profile->outlets.store = savesTo;
    if (!failure.empty()) {
        err << "handduel simulate: " << failure << "\n";
        return 1;
    }
    store.WaitIdle();

    int wins = 0, losses = 0, maxStage = 0, saveDeckCalls = 0, statisticsLost = 0;
    double stages = 0.0, gameSeconds = 0.0;
    for (const auto& r : reports) {
        if (r.finished) (r.outcome.won ? wins : losses) += 1;
        stages += r.outcome.stage;
        maxStage = std::max(maxStage, r.outcome.stage);
        gameSeconds += r.gameSeconds;
        saveDeckCalls += r.saveDeckCalls;
        statisticsLost += r.statisticsLost;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    nlohmann::ordered_json summary{
        {"matches", static_cast<int>(reports.size())},
        {"wins", wins},
        {"losses", losses},
        {"mean_stages", reports.empty() ? 0.0 : stages / static_cast<double>(reports.size())},
        {"max_stage", maxStage},
        {"bot_level", o.botLevel},
        {"game_seconds", gameSeconds},
        {"wall_seconds", wall},
        {"speedup", wall > 0.0 ? gameSeconds / wall : 0.0},
        {"save_deck_calls", saveDeckCalls},
    };
    if (!o.cloudLocation.empty()) summary["statistics_lost"] = statisticsLost;
    if (o.careers > 0) {
        // Where the careers ended: their last match's rating and gold, and the richest channel played.
        double rating = 0.0, gold = 0.0;
        int highestChannel = 0;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            highestChannel = std::max(highestChannel, reports[i].channel);
            if ((i + 1) % static_cast<std::size_t>(std::max(o.matches, 1)) != 0) continue;
            rating += reports[i].ratingAfter;
            gold += static_cast<double>(reports[i].goldAfter);
        }
        summary["careers"] = o.careers;
        summary["mean_final_rating"] = o.matches > 0 ? rating / o.careers : static_cast<double>(start.mmr);
        summary["mean_final_gold"] = o.matches > 0 ? gold / o.careers : static_cast<double>(start.Gold());
        summary["highest_channel"] = highestChannel;
    }
    out << summary.dump() << "\n";
    // Lost merges are said, with the reasons of the matches that lost them.
    bool allLost = false;
    if (statisticsLost > 0) {
        std::map<std::string, int> reasons;
        for (const auto& r : reports)
            if (r.statisticsLost > 0) reasons[r.statisticsLossReason.empty() ? "no reason given" : r.statisticsLossReason] += 1;
        err << "handduel simulate: " << statisticsLost << " of " << saveDeckCalls
            << " line-ups were not merged into the cloud database " << cloud::RedactedLocation(o.cloudLocation) << "\n";
        int shown = 0;
        for (const auto& [reason, matches] : reasons) {
            if (++shown > 3) break;
            err << "handduel simulate:   " << matches << (matches == 1 ? " match: " : " matches: ") << reason << "\n";
        }
        allLost = statisticsLost >= saveDeckCalls;
    }
    int unfinished = static_cast<int>(reports.size()) - wins - losses;
    bool reportWritten = true;
    if (std::string error; !o.reportPath.empty() && !WriteWholeFile(o.reportPath, BalanceReportHtml(tally, o), &error)) {
        err << "handduel simulate: --report: " << error << "\n";
        reportWritten = false;
    }
    if (const int failed = store.FailedWrites(); failed > 0) {
        const std::string last = store.LastWriteError();
        err << "handduel simulate: progress could not be saved: " << failed << (failed == 1 ? " save" : " saves")
            << " failed; " << (last.empty() ? "the last one worked" : "the last: " + last) << "\n";
        return 1;
    }
    const int expected = o.careers > 0 ? o.careers * o.matches : o.matches;
    return reportWritten && !allLost && unfinished == 0 && static_cast<int>(reports.size()) == expected ? 0 : 1;
}

}  // namespace hd
