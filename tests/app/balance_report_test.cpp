// The balance report of `simulate --report`: a page any browser opens on its own, whose
// charts show what the matches did; the same run gives the same summary line with or
// without it; a report that could not be written stops the run before it starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/balance_report.h"
#include "app/simulate_command.h"
#include "platform/settings_store.h"

namespace hd {
namespace {

// The page read back as XML: it must be well formed for that.
struct Page {
    pugi::xml_document doc;
    explicit Page(const std::string& html) {
        const pugi::xml_parse_result r = doc.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype);
        EXPECT_TRUE(r) << r.description() << " at " << r.offset;
    }
    pugi::xml_node Figure(const std::string& id) const {
        return doc.select_node(("//figure[@id='" + id + "']").c_str()).node();
    }
    // "category/series" -> value of every bar of a figure.
    std::map<std::string, double> Bars(const std::string& id) const {
        std::map<std::string, double> bars;
        for (const pugi::xpath_node& b : Figure(id).select_nodes(".//rect[@class='bar']")) {
            const pugi::xml_node n = b.node();
            std::string key = n.attribute("data-category").value();
            if (key.empty()) key = std::to_string(static_cast<int>(n.attribute("data-low").as_double() + 0.5));
            if (*n.attribute("data-series").value()) key += std::string("/") + n.attribute("data-series").value();
            bars[key] = n.attribute("data-value").as_double();
        }
        return bars;
    }
    std::string Row(const char* table, const char* name) const {
        const std::string query = std::string("//table[@class='") + table + "']/tr[th='" + name + "']/td";
        return doc.select_node(query.c_str()).node().text().get();
    }
};

SimulatedMatch Match(bool finished, bool won, int stage, double seconds, std::vector<StageRecord> stages,
                     std::vector<BattleRecord> battles) {
    SimulatedMatch m;
    m.finished = finished;
    m.outcome.won = won;
    m.outcome.stage = stage;
    m.gameSeconds = seconds;
    m.history.stages = std::move(stages);
    m.history.battles = std::move(battles);
    return m;
}

TEST(BalanceReport, ChartsShowWhatTheMatchesDid) {
    BalanceTally tally;
    // Won at stage 3: two stages won at opponent level 2, one at level 3.
    tally.Add(Match(true, true, 3, 120.0,
                    {{1, 2, 5, 0, 2, StageEnd::Won}, {2, 2, 7, 1, 2, StageEnd::Won}, {3, 3, 10, 2, 3, StageEnd::Won}},
                    {{1, {2, 5}, {1, 9}, BattleResult::Won},
                     {2, {1, 9}, {1, 9}, BattleResult::Drawn},
                     {3, {2, 3}, {4, 8}, BattleResult::Lost}}));
    // Lost at stage 2.
    tally.Add(Match(true, false, 2, 60.0, {{1, 2, 5, 0, 2, StageEnd::Lost}, {2, 2, 6, 1, 2, StageEnd::Drawn}},
                    {{1, {1, 4}, {3, 7}, BattleResult::Lost}}));
    // Given up: counted as unfinished, its stages in no chart.
    tally.Add(Match(false, false, 1, 14400.0, {{1, 2, 100, 50, 7, StageEnd::Won}},
                    {{1, {10, 13}, {1, 2}, BattleResult::Won}}));

    SimulateOptions o;
    o.matches = 3;
    o.seed = 18446744073709551615ull;
    o.dataDir = "/tmp/a<b>&c\"d";
    o.cloudLocation = "postgresql://designer:hunter2@db/stats?password=hunter3";
    const std::string html = BalanceReportHtml(tally, o);
    Page page(html);

    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_TRUE(page.doc.select_nodes("//script | //link | //*[@src] | //*[@href]").empty()) << "fetches nothing";
    EXPECT_EQ(html.find("url("), std::string::npos);
    EXPECT_EQ(html.find("hunter"), std::string::npos) << "the cloud password is never shown";
    EXPECT_EQ(page.Row("options", "Seed"), "18446744073709551615");
    EXPECT_NE(std::string(page.doc.select_node("//p[@class='run']").node().text().get()).find("seed 18446744073709551615"),
              std::string::npos);
    EXPECT_EQ(page.Row("options", "Data directory"), "/tmp/a<b>&c\"d");
    EXPECT_EQ(page.Row("options", "Version"), HANDDUEL_VERSION);
    EXPECT_EQ(page.Row("summary", "Won"), "1");
    EXPECT_EQ(page.Row("summary", "Did not finish"), "1");

    EXPECT_EQ(page.Bars("stages-by-opponent-level"),
              (std::map<std::string, double>{{"2/Won", 50}, {"2/Drawn", 25}, {"2/Lost", 25},
                                             {"3/Won", 100}, {"3/Drawn", 0}, {"3/Lost", 0}}));
    EXPECT_EQ(page.Bars("wins-by-stage-reached"), (std::map<std::string, double>{{"2/Won", 0}, {"3/Won", 100}}));
    const std::map<std::string, double> hands = page.Bars("deciding-hands");
    EXPECT_EQ(hands.at("Pair/Player's hand"), 1);
    EXPECT_EQ(hands.at("2 Pair/Opponent's hand"), 1);
    EXPECT_EQ(hands.at("Triple/Opponent's hand"), 1);
    EXPECT_EQ(hands.at("STFlush K/Player's hand"), 0) << "the unfinished match's battle is left out";
    double decided = 0;
    for (const auto& [bar, count] : hands) decided += count;
    EXPECT_EQ(decided, 3);
    EXPECT_EQ(page.Bars("length-stages"), (std::map<std::string, double>{{"2", 1}, {"3", 1}}));

    // Gold at stage 2 was 7 and 6: the mean between, the band from the one to the other.
    const pugi::xml_node gold =
        page.Figure("gold").select_node(".//circle[@data-x='2']").node();
    EXPECT_DOUBLE_EQ(gold.attribute("data-value").as_double(), 6.5);
    EXPECT_DOUBLE_EQ(gold.attribute("data-low").as_double(), 6);
    EXPECT_DOUBLE_EQ(gold.attribute("data-high").as_double(), 7);
    EXPECT_EQ(page.Figure("gold").select_nodes(".//circle").size(), 3u);
    EXPECT_DOUBLE_EQ(page.Figure("experience").select_node(".//circle[@data-x='3']").node().attribute("data-value").as_double(), 2);
    for (const char* id : {"stages-by-opponent-level", "wins-by-stage-reached", "gold", "experience", "deciding-hands",
                           "length-stages", "length-minutes"})
        EXPECT_TRUE(page.Figure(id).child("svg")) << id;
}

class SimulateReportTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hd_report_" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    SimulateOptions Options(const std::string& sub) const {
        SimulateOptions o;
        o.matches = 4;
        o.seed = 5;
        o.jobs = 2;
        o.dataDir = dir / sub;
        o.resourceRoot = HANDDUEL_ASSET_DIR;
        return o;
    }
};

TEST_F(SimulateReportTest, TheReportAgreesWithTheSummaryAndChangesNoResult) {
    auto run = [&](const SimulateOptions& o) {
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulateCommand(o, out, err), 0) << err.str();
        nlohmann::json summary = nlohmann::json::parse(out.str());
        summary.erase("wall_seconds");  // the clock, not the matches
        summary.erase("speedup");
        return summary;
    };
    const nlohmann::json plain = run(Options("plain"));
    SimulateOptions withReport = Options("report");
    withReport.reportPath = dir / "report.html";
    const nlohmann::json reported = run(withReport);
    EXPECT_EQ(reported, plain);

    std::ifstream in(withReport.reportPath);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    Page page(html);
    EXPECT_EQ(page.Row("options", "Seed"), "5");
    EXPECT_EQ(page.Row("summary", "Won"), std::to_string(plain["wins"].get<int>()));
    EXPECT_EQ(page.Row("summary", "Lost"), std::to_string(plain["losses"].get<int>()));
    double matches = 0, stages = 0, highest = 0;
    for (const auto& [stage, count] : page.Bars("length-stages")) {
        matches += count;
        stages += std::stod(stage) * count;
        if (count > 0) highest = std::max(highest, std::stod(stage));
    }
    EXPECT_EQ(matches, plain["matches"].get<double>());
    EXPECT_DOUBLE_EQ(stages / matches, plain["mean_stages"].get<double>());
    EXPECT_EQ(highest, plain["max_stage"].get<double>());
    // Every stage of every match ended with a result, the last one included.
    double stageResults = 0;
    const pugi::xml_node levels = page.Figure("stages-by-opponent-level");
    for (const pugi::xpath_node& note : levels.select_nodes(".//text[@class='note']"))
        stageResults += std::stod(std::string(note.node().text().get()).substr(2));
    EXPECT_EQ(stageResults, stages);
    EXPECT_EQ(page.Figure("gold").select_nodes(".//circle").size(), static_cast<std::size_t>(highest));
}

// Careers: each player's matches play from the profile the one before left, careers share
// the jobs, and the results (summary and page) are the same whatever the jobs; the stored
// profile, every career's starting point, is left as it was.
TEST_F(SimulateReportTest, CareersCarryTheProfileAndAreTheSameWhateverTheJobs) {
    struct Run {
        nlohmann::json summary;
        std::string html;
    };
    auto run = [&](int jobs) {
        SimulateOptions o = Options("careers");
        o.careers = 4;
        o.matches = 7;
        o.jobs = jobs;
        o.botLevel = 3;
        o.reportPath = dir / ("careers" + std::to_string(jobs) + ".html");
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulateCommand(o, out, err), 0) << err.str();
        Run r{nlohmann::json::parse(out.str()), {}};
        r.summary.erase("wall_seconds");
        r.summary.erase("speedup");
        std::ifstream in(o.reportPath);
        r.html.assign(std::istreambuf_iterator<char>(in), {});
        // The page names the jobs once, in the options table; nothing else may differ.
        const std::string jobsRow = "<th>Jobs</th>\n              <td>" + std::to_string(jobs) + "</td>";
        const auto at = r.html.find(jobsRow);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) r.html.erase(at, jobsRow.size());
        return r;
    };
    std::filesystem::create_directories(dir);
    const Run alone = run(1);
    const Run shared = run(4);
    EXPECT_EQ(shared.summary, alone.summary);
    EXPECT_EQ(shared.html, alone.html);
    EXPECT_EQ(alone.summary["matches"], 28);
    EXPECT_EQ(alone.summary["careers"], 4);

    Page page(alone.html);
    // One point per match of a career; ratings drift apart as wins and losses add up.
    const pugi::xml_node rating = page.Figure("career-rating");
    ASSERT_EQ(rating.select_nodes(".//circle").size(), 7u);
    auto spread = [&](int match) {
        const pugi::xml_node dot = rating.select_node((".//circle[@data-x='" + std::to_string(match) + "']").c_str()).node();
        return dot.attribute("data-high").as_double() - dot.attribute("data-low").as_double();
    };
    EXPECT_GT(spread(7), spread(1));
    // Each match plays from the profile the one before left: past the five placement
    // matches the opponent shows the rank of its rating, which may be above 1.
    const std::map<std::string, double> byOpponentRank = page.Bars("wins-by-opponent-rank");
    EXPECT_TRUE(byOpponentRank.size() > 1) << "only placement opponents: the careers did not carry the profile";
    EXPECT_NE(page.Figure("career-gold").select_node(".//circle[@data-x='1']").node().attribute("data-value").as_double(),
              2000.0);
    double careers = 0;
    for (const auto& [channel, share] : page.Bars("channel-reached")) careers += share;
    EXPECT_DOUBLE_EQ(careers, 100.0);
    double byRank = 0;
    for (const pugi::xpath_node& note : page.Figure("wins-by-opponent-rank").select_nodes(".//text[@class='note']"))
        byRank += std::stod(std::string(note.node().text().get()).substr(2));
    EXPECT_EQ(byRank, 28);

    SettingsStore stored(dir / "careers" / "settings.sqlite3");
    EXPECT_EQ(nlohmann::json::parse(stored.GetString("player")).at("matches").get<int>(), 0);
}

TEST_F(SimulateReportTest, AReportThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "plain") << "a file";
    const std::filesystem::path cases[] = {dir / "missing" / "report.html", dir / "plain" / "report.html", dir};
    for (const std::filesystem::path& report : cases) {
        SCOPED_TRACE(report.string());
        SimulateOptions o = Options("data");
        o.reportPath = report;
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulateCommand(o, out, err), 1);
        EXPECT_TRUE(out.str().empty()) << "no match played: " << out.str();
        EXPECT_NE(err.str().find("--report"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(report.string()), std::string::npos) << err.str();
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "the profile is not touched";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "nothing left behind";
    }
}

// A report that passes the check but fails as it is written (a full disk; the "full"
// device stands in for one) fails the run, while the results are still printed and saved.
TEST_F(SimulateReportTest, AReportLostAtTheEndFailsTheRunButKeepsItsResults) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    SimulateOptions o = Options("data");
    o.matches = 1;
    o.reportPath = "/dev/full";
    std::ostringstream out, err;
    EXPECT_EQ(RunSimulateCommand(o, out, err), 1);
    EXPECT_EQ(nlohmann::json::parse(out.str(), nullptr, false).value("matches", -1), 1) << out.str();
    EXPECT_NE(err.str().find("--report: cannot write /dev/full"), std::string::npos) << err.str();
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "settings.sqlite3"));
}

}  // namespace
}  // namespace hd
