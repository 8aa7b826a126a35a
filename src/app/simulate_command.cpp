#include "app/simulate_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/lobby_scene.h"
#include "services/app_context.h"
#include "services/notice.h"
#include "services/text_reader.h"
#include "app/title_scene.h"
#include "match/game_engine.h"
#include "match/match_outcome.h"
#include "match_ui/bot_player.h"
#include "match_ui/game_scene.h"
#include "match_ui/sprite_catalog.h"
#include "platform/data_dir_lock.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/lobby.h"

namespace hd {

namespace {

struct MatchReport {
    int index = 0;
    bool finished = false;
    MatchOutcome outcome;
    double gameSeconds = 0.0;
    int saveDeckCalls = 0;
};

nlohmann::json ToJson(const MatchReport& r) {
    const MatchOutcome& o = r.outcome;
    return {{"index", r.index},         {"finished", r.finished},   {"won", o.won},
            {"stage", o.stage},         {"exp", o.exp},             {"hp", o.hp},
            {"attack", o.attack},       {"score", o.score},         {"total_earned", o.total_earned},
            {"bet_level", o.bet_level}, {"enemy_mmr", o.enemy_mmr}, {"game_seconds", r.gameSeconds},
            {"save_deck_calls", r.saveDeckCalls}};
}

MatchReport FromJson(const nlohmann::json& j) {
    MatchReport r;
    r.index = j.at("index").get<int>();
    r.finished = j.at("finished").get<bool>();
    MatchOutcome& o = r.outcome;
    o.won = j.at("won").get<bool>();
    o.stage = j.at("stage").get<int>();
    o.exp = j.at("exp").get<int>();
    o.hp = j.at("hp").get<int>();
    o.attack = j.at("attack").get<int>();
    o.score = j.at("score").get<int>();
    o.total_earned = j.at("total_earned").get<int>();
    o.bet_level = j.at("bet_level").get<int>();
    o.enemy_mmr = j.at("enemy_mmr").get<int>();
    r.gameSeconds = j.at("game_seconds").get<double>();
    r.saveDeckCalls = j.at("save_deck_calls").get<int>();
    return r;
}

// The seed of match `index` of a run seeded with `seed`.
std::uint64_t MatchSeed(std::uint64_t seed, int index) {
    return seed + static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ull;
}

// Plays match `index` of the run through a fresh engine, from a copy of `start` (the
// profile when the run started) on a store of its own in memory: whatever the match
// saves on its way stays there.
MatchReport PlayMatch(const SimulateOptions& o, const PlayerData& start, const GameTexts& texts, int index) {
    MatchReport report;
    report.index = index;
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
    engine.RegisterScene(kTitleScene, BuildTitleScene);
    engine.RegisterScene(kLobbyScene, BuildLobbyScene);

    // Matchmaking as for the first match: an opponent rated near the player.
    PlayerData& p = *context.profile;
    context.betLevel = o.channel;
    const rules::Opponent opponent =
        rules::DrawOpponent(p.mmr, p.placement_matches, [&](int low, int high) { return engine.random().Range(low, high); });
    context.enemyMmr = opponent.mmr;
    context.enemyRank = opponent.rank;

    engine.LoadSceneNow(kGameScene);
    engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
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
            break;
        }
    }
    report.gameSeconds = engine.time();
    if (!report.finished) {
        if (GameEngine* ge = GameEngine::Running(engine)) report.saveDeckCalls = ge->save_deck_calls;
        std::fprintf(stderr, "handduel simulate: match %d did not end within %.0f s of game time\n", index,
                     report.gameSeconds);
    }
    return report;
}

// Loads (or makes) the profile of the store into `profile`, tutorial completed. A match
// the last run left without a result (killed mid-match) is charged as a loss first, as at
// the application's start-up, before a new match overwrites its record. Returns what loading
// found wrong with the stored record (empty: nothing).
std::string LoadProfile(SettingsStore& store, std::unique_ptr<PlayerData>& profile, std::ostream* err) {
    std::string problem = PlayerData::LoadOrCreate(ProfileOutlets(&store, nullptr), profile).problem;
    if (profile->SettleAbandonedMatch() && err) *err << "handduel simulate: abandoned match settled as a loss\n";
    if (!profile->bCompleteTutorial) {
        profile->bCompleteTutorial = true;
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

// Worker: plays matches index, index + jobs, … from the profile `start` and writes one
// JSON line per match to `fd`.
[[noreturn]] void RunWorker(const SimulateOptions& o, const GameTexts& texts, int job, const PlayerData& start, int fd) {
    for (int i = job; i < o.matches; i += o.jobs) {
        MatchReport r = PlayMatch(o, start, texts, i);
        std::string line = ToJson(r).dump() + "\n";
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            ssize_t n = write(fd, p, left);
            if (n <= 0) _exit(3);
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    close(fd);
    _exit(0);
}

// Threads of this process (Linux); 0 if they cannot be counted.
int ThreadCount() {
    std::error_code ec;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return ec ? 0 : count;
}

}  // namespace

int RunSimulateCommand(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
    SimulateOptions o = options;
    // Written so that NaN fails too; the command line states the same bounds.
    const bool dtOk = o.dt >= static_cast<float>(kMinFrameSeconds) && o.dt <= static_cast<float>(kMaxFrameSeconds);
    if (o.matches < 0 || o.jobs < 1 || !dtOk || o.channel < 0 || o.channel >= rules::kChannelCount) {
        err << "handduel simulate: bad arguments\n";
        return 2;
    }
    o.jobs = std::min(o.jobs, std::max(o.matches, 1));
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    const auto wallStart = std::chrono::steady_clock::now();

    GameTexts texts;
    if (!ReadTexts(o, texts, err)) return 1;
    // The profile is this process's until the end (workers share the hold, never take it).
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
    auto applyOutcome = [&](const MatchReport& r) {
        if (r.finished) ApplyOutcome(*profile, r.outcome);
    };
    std::vector<MatchReport> reports;
    if (o.jobs == 1) {
        for (int i = 0; i < o.matches; ++i) {
            reports.push_back(PlayMatch(o, start, texts, i));
            applyOutcome(reports.back());
        }
    } else {
        // A child of fork() holds only the forking thread: a lock another thread held at
        // that moment (the allocator's, SQLite's) stays locked in it for ever. So the store's
        // writer is ended first (the next save starts it again), and no other thread may run.
        store.StopWriter();
        if (int threads = ThreadCount(); threads > 1) {
            err << "handduel simulate: cannot start worker processes while " << threads
                << " threads run; use --jobs 1\n";
            return 1;
        }
        std::vector<pid_t> pids;
        std::vector<FILE*> pipes;
        std::fflush(nullptr);
        for (int j = 0; j < o.jobs; ++j) {
            int fds[2];
            if (pipe(fds) != 0) {
                err << "handduel simulate: cannot create a pipe\n";
                return 1;
            }
            pid_t pid = fork();
            if (pid < 0) {
                err << "handduel simulate: cannot start a worker\n";
                return 1;
            }
            if (pid == 0) {
                close(fds[0]);
                RunWorker(o, texts, j, start, fds[1]);
            }
            close(fds[1]);
            pids.push_back(pid);
            pipes.push_back(fdopen(fds[0], "r"));
        }
        bool workersOk = true;
        for (FILE* f : pipes) {
            char* line = nullptr;
            std::size_t cap = 0;
            while (getline(&line, &cap, f) > 0) {
                auto j = nlohmann::json::parse(line, nullptr, false);
                if (j.is_discarded()) {
                    workersOk = false;
                    continue;
                }
                reports.push_back(FromJson(j));
            }
            std::free(line);
            std::fclose(f);
        }
        for (pid_t pid : pids) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) workersOk = false;
        }
        if (!workersOk) err << "handduel simulate: a worker failed\n";
        std::sort(reports.begin(), reports.end(),
                  [](const MatchReport& a, const MatchReport& b) { return a.index < b.index; });
        for (const auto& r : reports) applyOutcome(r);
    }
    store.WaitIdle();

    int wins = 0, losses = 0, maxStage = 0, saveDeckCalls = 0;
    double stages = 0.0, gameSeconds = 0.0;
    for (const auto& r : reports) {
        if (r.finished) (r.outcome.won ? wins : losses) += 1;
        stages += r.outcome.stage;
        maxStage = std::max(maxStage, r.outcome.stage);
        gameSeconds += r.gameSeconds;
        saveDeckCalls += r.saveDeckCalls;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    nlohmann::ordered_json summary{
        {"matches", static_cast<int>(reports.size())},
        {"wins", wins},
        {"losses", losses},
        {"mean_stages", reports.empty() ? 0.0 : stages / static_cast<double>(reports.size())},
        {"max_stage", maxStage},
        {"game_seconds", gameSeconds},
        {"wall_seconds", wall},
        {"speedup", wall > 0.0 ? gameSeconds / wall : 0.0},
        {"save_deck_calls", saveDeckCalls},
    };
    out << summary.dump() << "\n";
    int unfinished = static_cast<int>(reports.size()) - wins - losses;
    if (const int failed = store.FailedWrites(); failed > 0) {
        const std::string last = store.LastWriteError();
        err << "handduel simulate: progress could not be saved: " << failed << (failed == 1 ? " save" : " saves")
            << " failed; " << (last.empty() ? "the last one worked" : "the last: " + last) << "\n";
        return 1;
    }
    return unfinished == 0 && static_cast<int>(reports.size()) == o.matches ? 0 : 1;
}

}  // namespace hd
