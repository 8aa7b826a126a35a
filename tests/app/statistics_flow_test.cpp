// The shared statistics and names through the game, headless, on a SQLite store of the
// test's own: a turn's line-up merged into its stage node, a ranked match prepared from
// the statistics of the range below (or the cached copy, or none), the read's time limit,
// and the shared name list the opponent's name is drawn from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../match/match_fixture.h"
#include "app/app_fixture.h"
#include "app/match_preparation.h"
#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/cloud_client.h"
#include "platform/cloud/sqlite_backend.h"
#include "services/name_registry.h"
#include "support/game_store.h"
#include "support/postgres_server.h"

namespace hd {
namespace {

using nlohmann::json;

// A SQLite store file of the running test's own, removed before and after.
class StoreFile {
public:
    StoreFile()
        : path_(std::filesystem::temp_directory_path() /
                ("hd_store_" + std::to_string(getpid()) + "_" + TestName() + ".sqlite3")) {
        Remove();
    }
    ~StoreFile() { Remove(); }
    std::string location() const { return "sqlite:" + path_.string(); }

    // Writes `value` at `path` (a node that does not exist yet).
    void Put(const std::string& path, const json& value) const {
        auto backend = cloud::OpenBackend(location());
        backend->EnsureSchema();
        ASSERT_EQ(backend->WriteNode(path, value, 0), cloud::Backend::WriteResult::Written);
    }
    std::optional<json> Get(const std::string& path) const {
        auto backend = cloud::OpenBackend(location());
        backend->EnsureSchema();
        return backend->ReadNode(path).value;
    }

private:
    static std::string TestName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        return name;
    }
    void Remove() const {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_.string() + suffix);
    }
    std::filesystem::path path_;
};

// A place where no store can be opened: its folder does not exist.
const std::string kUnreachable = "sqlite:/nonexistent-handduel-folder/store.sqlite3";

json Position(json rank, json high, json rate) { return {{"rank", rank}, {"high", high}, {"rate", rate}}; }

json StageNode(json count, std::vector<json> positions) {
    json n = {{"count", count}};
    for (std::size_t i = 0; i < 7; ++i) n[std::to_string(i)] = i < positions.size() ? positions[i] : Position(0, 0, 0);
    return n;
}

// ---- a turn's line-up ------------------------------------------------------------------------------

struct TurnCase {
    int rank;         // the player's
    const char* node; // where stage 1 is written
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << "rank " << c.rank; }

class MatchTurnTest : public MatchFixture, public ::testing::WithParamInterface<TurnCase> {
protected:
    StoreFile store;

    void PrepareProfile(PlayerData& p) override { p.rank = GetParam().rank; }
    void SetUp() override {
        MatchFixture::SetUp();
        context.cloud = std::make_unique<cloud::CloudClient>(store.location());
    }
    void TearDown() override { context.cloud.reset(); }

    Card* InHandSlot(int slot, Hand h) {
        Slot& s = *ge().hand_player[static_cast<std::size_t>(slot)];
        s.SetActive(true);
        Card* c = NewPlayerCard(h, 2);
        PutInSlot(*c, s, Placement::HandSlot);
        return c;
    }
    void EndPreparation() {
        state().time = 0.01f;
        for (int i = 0; i < 300 && !(state().phase == MatchPhase::Battle && ge().opponent_ready); ++i) Frames(1);
        ASSERT_TRUE(ge().opponent_ready);
    }
};

TEST_P(MatchTurnTest, WritesTheLineUpStrongestFirstIntoThePlayersRange) {
    InHandSlot(0, {1, 14});
    InHandSlot(1, {3, 5});
    InHandSlot(2, {3, 9});
    EndPreparation();
    context.cloud->WaitForWorker();
    const std::string node = GetParam().node;
    EXPECT_EQ(store.Get(node), StageNode(1, {Position(3, 9, 1), Position(3, 5, 1), Position(1, 14, 1)}));

    // Another line-up of the same stage merges into the same node.
    state().player_hands = {{2, 4}};
    opponent().SaveDeck();
    context.cloud->WaitForWorker();
    const std::optional<json> merged = store.Get(node);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->at("count"), 2);
    EXPECT_EQ(merged->at("0").at("rank").get<float>(), 2.5f);
    EXPECT_EQ(merged->at("1").at("rate").get<float>(), 0.5f);
    EXPECT_EQ(merged->at("2").at("high").get<float>(), 14.f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, MatchTurnTest,
                         ::testing::Values(TurnCase{3, "DeckData/RankRange_1/Stages/0"},
                                           TurnCase{12, "DeckData/RankRange_3/Stages/0"}));

class UnreachableStoreTurnTest : public MatchFixture {};

TEST_F(UnreachableStoreTurnTest, AWriteThatFailsIsLoggedAndTheMatchGoesOn) {
    context.cloud = std::make_unique<cloud::CloudClient>(kUnreachable);
    state().player_hands = {{1, 5}};
    opponent().SaveDeck();
    context.cloud->WaitForWorker();
    Frames(1);
    EXPECT_TRUE(engine.log().Contains("line-up not merged into DeckData/RankRange_1/Stages/0"));
    EXPECT_EQ(state().phase, MatchPhase::Preparation);
    context.cloud.reset();
}

// ---- preparing a ranked match from the lobby ------------------------------------------------------------

class RankedMatchTest : public SceneTest {
protected:
    StoreFile store;

    // Starts the application on `location` with a player of `rank` past the tutorial;
    // `cache` (when given) is the cached copy before the lobby opens.
    void OpenLobby(const std::string& location, int rank, std::optional<std::string> cache = std::nullopt) {
        ASSERT_TRUE(StartApp(Config()));
        context().cloud = std::make_unique<cloud::CloudClient>(location);
        PlayerData& p = *context().profile;
        p.tutorial_complete = true;
        p.rank = rank;
        if (cache) app->settings().SetString(statistics::kCacheKey, *cache);
        engine().LoadScene(kLobbyScene);
        Frames(2);
        ASSERT_EQ(engine().sceneName(), kLobbyScene);
    }
    // Chooses channel 0 and waits for the game scene.
    void ChooseChannel() {
        LobbyManager* lobby = engine().sceneRoot().GetComponentInChildren<LobbyManager>();
        ASSERT_NE(lobby, nullptr);
        lobby->GenerateMatch(0);
        Frames(1);  // the lobby starts the preparation, which asks for the statistics
        context().cloud->WaitForWorker();
        for (int i = 0; i < 200 && engine().sceneName() != kGameScene; ++i) Frames(1);
        ASSERT_EQ(engine().sceneName(), kGameScene);
        Frames(1);
        ASSERT_NE(GameEngine::Running(engine()), nullptr);
    }
    // Ends the first preparation and waits for the opponent's line-up to be dealt.
    GameEngine& EndPreparation() {
        GameEngine& ge = *GameEngine::Running(engine());
        ge.state->time = 0.01f;
        for (int i = 0; i < 300 && !(ge.state->phase == MatchPhase::Battle && ge.opponent_ready); ++i) Frames(1);
        EXPECT_TRUE(ge.opponent_ready);
        return ge;
    }
    static int Dealt(const GameEngine& ge) {
        int dealt = 0;
        for (const auto& slot : ge.state->hand_opponent)
            if (slot && slot->card) ++dealt;
        return dealt;
    }
    void TearDown() override {
        if (app) context().cloud.reset();
        app.reset();
        AppTest::TearDown();
    }
};

// Position 0's rank of stage 1 tags the range a statistics set came from.
json RangeTree(float tag) { return StageNode(5, {Position(tag, 7, 1), Position(tag / 2.f, 3, 0.5f)}); }

struct RangeCase {
    int rank;
    int reads, writes;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << "rank " << c.rank; }

class RankedRangeTest : public RankedMatchTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RankedRangeTest, ReadsTheRangeBelowAndWritesItsOwn) {
    const RangeCase& k = GetParam();
    for (int r = 1; r <= statistics::kRankRanges; ++r) {
        store.Put(statistics::StagePath(statistics::RangePath(r), 1), RangeTree(static_cast<float>(r)));
        store.Put(statistics::StagePath(statistics::RangePath(r), 2), RangeTree(static_cast<float>(r) + 0.5f));
    }
    OpenLobby(store.location(), k.rank);
    ChooseChannel();
    EXPECT_EQ(context().opponentDataRef, statistics::RangePath(k.reads));
    EXPECT_EQ(context().playerDataRef, statistics::RangePath(k.writes));
    const CollectiveDeck* deck = context().collectiveStatistics.get();
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(deck->Stage.size(), 2u);
    EXPECT_EQ(deck->Stage[0].Hand[0].rank, static_cast<float>(k.reads));
    EXPECT_EQ(deck->Stage[1].Hand[0].rank, static_cast<float>(k.reads) + 0.5f);
    EXPECT_EQ(deck->Stage[0].Hand[1].rate, 0.5f);
    EXPECT_TRUE(engine().log().Contains("Loading new player data"));

    // What was read is the cached copy now.
    Log log;
    const std::optional<CollectiveDeck> cached = statistics::LoadCachedDeck(app->settings(), log);
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->Stage.size(), 2u);
    EXPECT_EQ(cached->Stage[1].Hand[0].rank, static_cast<float>(k.reads) + 0.5f);

    // The match's first turn goes to the player's own range.
    const json before = *store.Get(statistics::StagePath(statistics::RangePath(k.writes), 1));
    EndPreparation();
    context().cloud->WaitForWorker();
    const std::optional<json> after = store.Get(statistics::StagePath(statistics::RangePath(k.writes), 1));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->at("count"), before.at("count").get<int>() + 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RankedRangeTest, ::testing::Values(RangeCase{3, 1, 1}, RangeCase{12, 2, 3}, RangeCase{30, 5, 6}));

// Statistics the opponent imitates: with statistics of stage 1, the opening hands are
// dealt at stage 1 (without any, they are not).
TEST_F(RankedMatchTest, TheOpponentDrawsFromTheStatisticsRead) {
    store.Put(statistics::StagePath(statistics::RangePath(1), 1), RangeTree(2.f));
    OpenLobby(store.location(), 1);
    ChooseChannel();
    EXPECT_EQ(Dealt(EndPreparation()), 2);
}

struct FallbackCase {
    const char* name;
    std::optional<std::string> cache;  // the cached copy before the match
    std::size_t stages;                // statistics the match gets
    const char* logged;                // a line saying what happened
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class FallbackTest : public RankedMatchTest, public ::testing::WithParamInterface<FallbackCase> {};

std::string CachedStages(int n) {
    CollectiveDeck d;
    d.Stage.resize(static_cast<std::size_t>(n));
    return statistics::DeckToJson(d).dump();
}

TEST_P(FallbackTest, WithoutAStoreTheMatchOpensOnTheCacheOrTheFixedTables) {
    const FallbackCase& k = GetParam();
    OpenLobby(kUnreachable, 1, k.cache);
    ChooseChannel();
    const CollectiveDeck* deck = context().collectiveStatistics.get();
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->Stage.size(), k.stages);
    EXPECT_TRUE(engine().log().Contains("statistics of DeckData/RankRange_1 not read"));
    EXPECT_TRUE(engine().log().Contains(k.logged));
    // Without statistics of stage 1 the opponent keeps its opening hands back (the fixed
    // tables deal from stage 2 on).
    GameEngine& ge = EndPreparation();
    EXPECT_EQ(ge.state->opponent_hands.size(), 2u);
    EXPECT_EQ(Dealt(ge), k.stages == 0 ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackTest,
    ::testing::Values(FallbackCase{"no_cache", std::nullopt, 0, "Loading new player data"},
                      FallbackCase{"cache", CachedStages(3), 3, "Loading new player data"},
                      FallbackCase{"corrupt_cache", std::string("{\"Stage\": [{\"Hand\""), 0, "cached statistics ignored"},
                      FallbackCase{"cache_of_the_wrong_shape", std::string("{\"Stage\": {}}"), 0,
                                   "cached statistics ignored"}),
    [](const auto& info) { return std::string(info.param.name); });

// On the throwaway PostgreSQL server of the test run, stopped before the lobby's read: the
// match opens on the fixed tables, nothing crashes, and once the server is back the turn's
// line-up is merged into it through the same client.
class PostgresStoppedTest : public RankedMatchTest {
protected:
    void SetUp() override {
        RankedMatchTest::SetUp();
        test::SetUpGameStore(test::SharedPostgres().Location());
    }
    void TearDown() override {
        RankedMatchTest::TearDown();
        if (!test::SharedPostgres().running()) test::SharedPostgres().StartServer();
    }
};

TEST_F(PostgresStoppedTest, MatchOpensWithoutTheServerAndItsTurnLandsOnceTheServerIsBack) {
    test::PostgresServer& server = test::SharedPostgres();
    const std::string node = statistics::StagePath(statistics::RangePath(1), 1);
    auto version = [&] {
        auto backend = cloud::OpenBackend(server.Location());
        backend->EnsureSchema();
        return backend->ReadNode(node).version;
    };
    const std::int64_t before = version();

    server.StopServer();
    OpenLobby(server.Location(), 1);
    ChooseChannel();
    const CollectiveDeck* deck = context().collectiveStatistics.get();
    ASSERT_NE(deck, nullptr);
    EXPECT_TRUE(deck->Stage.empty());
    EXPECT_TRUE(engine().log().Contains("statistics of DeckData/RankRange_1 not read"));
    for (const std::string& line : engine().log().Lines()) EXPECT_EQ(line.find(server.ownerPassword()), std::string::npos) << line;

    server.StartServer();
    GameEngine& ge = EndPreparation();
    EXPECT_EQ(ge.state->opponent_hands.size(), 2u);
    context().cloud->WaitForWorker();
    EXPECT_EQ(version(), before + 1) << "the first turn's line-up was not merged";
}

// A store that does not answer: the match opens after the time limit without its
// statistics, and the answer that comes later changes nothing.
TEST(StatisticsReadLimitTest, ASlowStoreIsNotWaitedForBeyondTheLimit) {
    StoreFile store;
    SettingsStore settings;
    AppContext context;
    Engine engine;
    context.Attach(engine);
    engine.SetSettings(&settings);
    context.SetProfile(std::make_unique<PlayerData>());
    bool sceneLoaded = false;
    engine.RegisterScene(kGameScene, [&](Engine&, Node&) { sceneLoaded = true; });
    engine.RegisterScene("Waiting", [](Engine&, Node&) {});
    engine.LoadSceneNow("Waiting");
    // Declared after the context: whatever happens, the store is let go before the
    // client (in the context) waits for its worker.
    struct Release {
        std::promise<void> promise;
        bool done = false;
        void Now() {
            if (!std::exchange(done, true)) promise.set_value();
        }
        ~Release() { Now(); }
    } release;
    std::shared_future<void> released = release.promise.get_future().share();
    context.cloud = std::make_unique<cloud::CloudClient>(store.location(), [released](const std::string& location) {
        released.wait();
        return cloud::OpenBackend(location);
    });
    store.Put(statistics::StagePath(statistics::RangePath(1), 1), RangeTree(2.f));

    struct Owner : Behaviour {};
    Owner& owner = engine.sceneRoot().AddChild("Owner").AddComponent<Owner>();
    owner.StartSequence(PrepareRankedMatch(engine, std::chrono::milliseconds(50)));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!sceneLoaded && std::chrono::steady_clock::now() < giveUp) engine.Frame(1.f / 60.f);
    ASSERT_TRUE(sceneLoaded);
    EXPECT_TRUE(engine.log().Contains("not read within the time limit"));
    const CollectiveDeck* used = context.collectiveStatistics.get();
    ASSERT_NE(used, nullptr);
    EXPECT_TRUE(used->Stage.empty());

    release.Now();
    context.cloud->WaitForWorker();
    engine.Frame(1.f / 60.f);
    EXPECT_EQ(context.collectiveStatistics.get(), used);
    context.cloud.reset();
}

// ---- the shared names -------------------------------------------------------------------------------

class SharedNamesTest : public MatchFixture {
protected:
    StoreFile store;
    void TearDown() override { context.cloud.reset(); }
};

TEST_F(SharedNamesTest, RegisteredNameJoinsTheListTheOpponentIsNamedFrom) {
    store.Put(names::kNamesPath, json{{"Names", {"Lee", 7, "Park", std::string(300, 'x')}}});
    context.cloud = std::make_unique<cloud::CloudClient>(store.location());
    RegisterName(context);
    context.cloud->WaitForWorker();
    Frames(1);
    // The list holds the player's name; the opponents' names leave it out.
    EXPECT_EQ(context.texts.opponentNames, (std::vector<std::string>{"Lee", "Park"}));
    EXPECT_EQ(store.Get(names::kNamesPath), (json{{"Names", {"Lee", "Park", "Tester"}}}));
    EXPECT_TRUE(engine.log().Contains("Name Registered"));
    for (int i = 0; i < 10; ++i) {
        const std::string drawn = ge().DrawOpponentName();
        EXPECT_TRUE(drawn == "Lee" || drawn == "Park") << drawn;
    }
}

TEST_F(SharedNamesTest, AFailedRegistrationKeepsTheNames) {
    context.texts.opponentNames = {"Kim"};
    context.cloud = std::make_unique<cloud::CloudClient>(kUnreachable);
    RegisterName(context);
    context.cloud->WaitForWorker();
    Frames(1);
    EXPECT_EQ(context.texts.opponentNames, std::vector<std::string>{"Kim"});
    EXPECT_TRUE(engine.log().Contains("name not registered"));
}

}  // namespace
}  // namespace hd
