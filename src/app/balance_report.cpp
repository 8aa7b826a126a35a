/*
 * Sums up simulated matches and turns the sums into one HTML page with tables and charts. Matches
 * go in one at a time, either alone or as part of a career, and leave only counts per value,
 * stage, level or rank, plus two lists with one number per finished match. The report is built
 * afterwards from those counts and the run's options: helpers reduce them to shares, means and
 * percentiles, each chart is drawn into a figure, and the document tree is written out as a
 * string. Career matches pass through the same counting as single ones first, and must arrive
 * career by career, in order.
 */
#include "app/balance_report.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/svg_chart.h"
#include "platform/cloud/cloud_backend.h"
#include "rules/hand_encoding.h"

namespace hd {

namespace {

// Green, grey and red stand for won, drawn and lost in the stage results. Blue and orange stand
// for player and opponent in the deciding hands, and orange also draws both gold curves.
constexpr const char* kBlue = "#3b6fb6";
constexpr const char* kOrange = "#e08a2c";
constexpr const char* kGreen = "#4a9a5b";
constexpr const char* kRed = "#c0504d";
constexpr const char* kGrey = "#9a9a9a";

// The band of the curves: the middle 80 % of the matches.
constexpr double kBandLow = 0.1;
constexpr double kBandHigh = 0.9;

// The hand ranks by the names the match shows; the two straight flushes told apart.
std::string RankName(int rank) {
    if (rank == hands::kSingle) return "Single";
    if (rank == hands::kStraightFlushKing) return "STFlush K";
    return std::string(HandName(rank));
}

// Stages count from 1 and the vector from 0, so stage n is kept at index n - 1; a stage below 1 is
// dropped. The vector grows on demand: counting value 50 for stage 3 into an empty vector resizes
// it to 3 and puts a 1 under 50 at index 2. Stages 1 and 2 then exist with no values, which Curve
// has to allow for.
void Count(std::vector<BalanceTally::Counts>& byStage, int stage, int value) {
    if (stage < 1) return;
    if (byStage.size() < static_cast<std::size_t>(stage)) byStage.resize(static_cast<std::size_t>(stage));
    byStage[static_cast<std::size_t>(stage - 1)][value] += 1;
}

// The number of samples, not of distinct values: {10: 3, 20: 1} gives 4.
long long Total(const BalanceTally::Counts& counts) {
    long long n = 0;
    for (const auto& [value, count] : counts) n += count;
    return n;
}

// The smallest value with at least a share `p` of the values at or below it.
double Percentile(const BalanceTally::Counts& counts, double p) {
    // Nearest-rank method, with no interpolation, so the result is a value that did occur. For
    // {10: 3, 20: 1}, n is 4: a share of 0.1 gives ceil(0.4) = rank 1, which is 10, and 0.9 gives
    // ceil(3.6) = rank 4, which is 20. The lower bound of 1 keeps a share of 0 on the smallest
    // value.
    const long long n = Total(counts);
    const auto rank = std::max(1LL, static_cast<long long>(std::ceil(p * static_cast<double>(n))));
    long long seen = 0;
    // The running sum is a rank only because the values come in ascending order; an unordered
    // container would break this.
    for (const auto& [value, count] : counts) {
        seen += count;
        if (seen >= rank) return value;
    }
    // With the band's shares the rank never exceeds n, so only empty counts get here, and they
    // give 0.
    return counts.empty() ? 0.0 : counts.rbegin()->first;
}

// Each value is weighted by how often it occurred: {10: 3, 20: 1} gives 50 / 4 = 12.5. The sum is
// kept as a double, so large gold values cannot overflow an integer; empty counts give 0 instead
// of a division by zero.
double Mean(const BalanceTally::Counts& counts) {
    double sum = 0.0;
    for (const auto& [value, count] : counts) sum += static_cast<double>(value) * static_cast<double>(count);
    const long long n = Total(counts);
    return n ? sum / static_cast<double>(n) : 0.0;
}

// In percent, from 0 to 100, to match the charts whose yMax is 100. An empty whole gives 0, so a
// run without a finished match still yields a report.
double Share(long long part, long long whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

std::string Percent(long long part, long long whole) { return fmt::format("{:.1f} %", Share(part, whole)); }

// One point per stage (or match of a career) that has samples: its mean as the line, its
// percentiles as the band.
chart::LineChart Curve(const std::vector<BalanceTally::Counts>& byStage, std::string title, std::string yLabel,
                       const char* colour, std::string xLabel = "Stage") {
    chart::LineChart c;
    c.title = std::move(title);
    c.xLabel = std::move(xLabel);
    c.yLabel = std::move(yLabel);
    c.lineName = "mean";
    c.bandName = "10th to 90th percentile";
    c.colour = colour;
    // i + 1 undoes the shift made in Count. A stage without samples is left out, since Mean and
    // Percentile would both report it as a real 0.
    for (std::size_t i = 0; i < byStage.size(); ++i)
        if (!byStage[i].empty())
            c.points.push_back({static_cast<double>(i + 1), Mean(byStage[i]), Percentile(byStage[i], kBandLow),
                                Percentile(byStage[i], kBandHigh)});
    return c;
}

// A pugixml node is a handle into the document, so passing the parent by value still changes the
// tree. The new child is returned to be filled further; without a class name no class attribute is
// written.
pugi::xml_node Add(pugi::xml_node parent, const char* name, const char* cls = nullptr) {
    pugi::xml_node n = parent.append_child(name);
    if (cls) n.append_attribute("class") = cls;
    return n;
}

// pugixml copies the text into the document, so temporaries may be passed, and escapes it when
// saving, so callers hand over plain text.
void AddText(pugi::xml_node parent, const char* name, const std::string& text, const char* cls = nullptr) {
    Add(parent, name, cls).text().set(text.c_str());
}

// A table of name and value rows.
void Table(pugi::xml_node parent, const char* cls, const std::vector<std::pair<std::string, std::string>>& rows) {
    pugi::xml_node table = Add(parent, "table", cls);
    for (const auto& [name, value] : rows) {
        pugi::xml_node tr = Add(table, "tr");
        AddText(tr, "th", name);
        AddText(tr, "td", value);
    }
}

// A chart in a figure, with what it counts under it.
template <class Chart>
void Figure(pugi::xml_node parent, const char* id, const Chart& c, const std::string& caption) {
    // Works for each chart type that chart::Draw accepts. The drawing goes in before the caption
    // because children are shown in the order they are appended.
    pugi::xml_node figure = Add(parent, "figure");
    figure.append_attribute("id") = id;
    chart::Draw(figure, c);
    AddText(figure, "figcaption", caption);
}

// No '<', '>' or '&': the writer escapes them, and a browser reads a style sheet unescaped.
constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; margin: 24px; color: #222; background: #fafafa; }
main { max-width: 1180px; margin: 0 auto; }
h1 { font-size: 24px; margin: 0 0 4px 0; }
p.run { margin: 0 0 16px 0; color: #555; }
section.facts { display: flex; flex-wrap: wrap; gap: 24px; margin-bottom: 16px; }
h2 { font-size: 15px; margin: 0 0 6px 0; }
table { border-collapse: collapse; font-size: 13px; background: #fff; }
th, td { text-align: left; padding: 3px 10px; border-bottom: 1px solid #e6e6e6; vertical-align: top; }
th { font-weight: 600; color: #444; }
td { font-variant-numeric: tabular-nums; word-break: break-all; }
section.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(520px, 1fr)); gap: 16px; }
figure { margin: 0; padding: 8px; background: #fff; border: 1px solid #e0e0e0; border-radius: 4px; }
figcaption { font-size: 12px; color: #555; padding: 0 8px 4px 8px; }
svg.chart { width: 100%; height: auto; display: block; }
svg text { font-size: 11px; fill: #333; }
svg text.chart-title { font-size: 15px; font-weight: 600; }
svg text.axis-title { font-size: 12px; fill: #444; }
svg text.tick, svg text.note { fill: #666; }
svg text.note, svg text.bar-value { font-size: 10px; }
svg text.no-data { font-size: 14px; fill: #999; }
)";

}  // namespace

// An unfinished match raises only the match count. Everything below describes finished matches, so
// finished is the whole for the win rate and also the length of stagesReached and gameMinutes.
void BalanceTally::Add(const SimulatedMatch& m) {
    matches += 1;
    if (!m.finished) return;
    finished += 1;
    if (m.outcome.won) won += 1;
    // Looking up a missing stage creates its entry, so the charts by stage, rank and level hold
    // only keys that occurred.
    MatchEnds& ends = matchesByStageReached[m.outcome.stage];
    ends.played += 1;
    if (m.outcome.won) ends.won += 1;
    stagesReached.push_back(m.outcome.stage);
    MatchEnds& byRank = matchesByOpponentRank[m.opponentRank];
    byRank.played += 1;
    if (m.outcome.won) byRank.won += 1;
    gameMinutes.push_back(m.gameSeconds / 60.0);
    for (const StageRecord& s : m.history.stages) {
        Count(goldByStage, s.stage, s.gold);
        Count(expByStage, s.stage, s.exp);
        StageEnds& e = stagesByOpponentLevel[s.opponentLevel];
        if (s.end == StageEnd::Won) e.won += 1;
        if (s.end == StageEnd::Drawn) e.drawn += 1;
        if (s.end == StageEnd::Lost) e.lost += 1;
    }
    // Keeps the index within 0 to 10 whatever rank a record holds: 12 counts as 10 and -1 as 0.
    const auto rankIndex = [](const Hand& h) { return static_cast<std::size_t>(std::clamp(h.rank, 0, 10)); };
    for (const BattleRecord& b : m.history.battles) {
        // Only the winner's hand is counted, and any result other than won or lost counts as
        // drawn. Each battle thus lands in exactly one counter, and the report can add the
        // counters up to get the number of battles.
        if (b.result == BattleResult::Won) playerWinningHands[rankIndex(b.player)] += 1;
        else if (b.result == BattleResult::Lost) opponentWinningHands[rankIndex(b.opponent)] += 1;
        else drawnBattles += 1;
    }
}

// `index` is the match's place in its career, from 0. careerChannel_ follows one career at a time,
// so the matches of two careers must not be mixed. Rating and gold are counted for unfinished
// matches too, unlike the figures kept by Add.
void BalanceTally::AddCareerMatch(const SimulatedMatch& m, int index, bool last) {
    Add(m);
    // The first match starts the channel afresh; otherwise the richest channel of the career
    // before would carry over.
    if (index == 0) {
        careers += 1;
        careerChannel_ = m.channel;
    }
    // The highest channel so far, not the latest: a career played in channels 1, 3, 2 ends as 3.
    careerChannel_ = std::max(careerChannel_, m.channel);
    Count(ratingByMatch, index + 1, m.ratingAfter);
    // Gold beyond an int is drawn at the int's bound (no player comes near it).
    Count(goldByMatch, index + 1, static_cast<int>(std::min<std::int64_t>(m.goldAfter, INT32_MAX)));
    // Entered once per career, at its end. The chart divides by `careers`, so its bars add up to
    // 100 % only if each career started is also closed with `last`.
    if (last) careersByChannelReached[careerChannel_] += 1;
}

// Only reads the tally. The order of the statements is the order of the page, as each section and
// figure is appended to `main` when it is made.
std::string BalanceReportHtml(const BalanceTally& t, const SimulateOptions& o) {
    pugi::xml_document doc;
    // The doctype has to be the first node; without it browsers fall back to quirks mode.
    doc.append_child(pugi::node_doctype).set_value("html");
    pugi::xml_node html = doc.append_child("html");
    html.append_attribute("lang") = "en";
    pugi::xml_node head = Add(html, "head");
    Add(head, "meta").append_attribute("charset") = "utf-8";
    AddText(head, "title", fmt::format("Hand Duel balance report, seed {}", o.seed));
    AddText(head, "style", kStyle);
    pugi::xml_node main = Add(Add(html, "body"), "main");

    AddText(main, "h1", "Hand Duel balance report");
    AddText(main, "p",
            fmt::format("handduel {} · seed {} · {} {} played by the built-in bot at level {}", HANDDUEL_VERSION, o.seed,
                        t.matches, t.matches == 1 ? "match" : "matches", o.botLevel),
            "run");

    pugi::xml_node facts = Add(main, "section", "facts");
    pugi::xml_node options = Add(facts, "div");
    AddText(options, "h2", "Options");
    // With careers, o.matches is the length of one career, as the Careers row words it; the number
    // of matches simulated altogether is t.matches, shown in the heading.
    Table(options, "options",
          {{"Matches", std::to_string(o.matches)},
           {"Seed", std::to_string(o.seed)},
           {"Jobs", std::to_string(o.jobs)},
           {"Frame time", fmt::format("{} s", o.dt)},
           {"Channel", std::to_string(o.channel)},
           {"Bot level", std::to_string(o.botLevel)},
           {"Careers", o.careers > 0 ? fmt::format("{} of {} matches each", o.careers, o.matches) : std::string("none")},
           {"Data directory", o.dataDir.string()},
           {"Cloud database", o.cloudLocation.empty() ? std::string("none") : cloud::RedactedLocation(o.cloudLocation)},
           {"Longest match", fmt::format("{} s of game time", o.maxMatchSeconds)},
           {"Version", HANDDUEL_VERSION}});

    // The drawn battles are the starting value because the two arrays hold only battles with a
    // winner. One index runs over both arrays, so they must have the same length.
    long long stagesPlayed = 0, battles = t.drawnBattles;
    for (const auto& [level, e] : t.stagesByOpponentLevel) stagesPlayed += e.won + e.drawn + e.lost;
    for (std::size_t r = 0; r < t.playerWinningHands.size(); ++r)
        battles += t.playerWinningHands[r] + t.opponentWinningHands[r];
    // Add appends one entry per finished match, so dividing this sum by t.finished below gives the
    // mean. With no finished match both figures stay 0.
    double stageSum = 0.0, highest = 0.0;
    for (double s : t.stagesReached) {
        stageSum += s;
        highest = std::max(highest, s);
    }
    pugi::xml_node summary = Add(facts, "div");
    AddText(summary, "h2", "Summary");
    Table(summary, "summary",
          {{"Matches finished", std::to_string(t.finished)},
           {"Won", std::to_string(t.won)},
           {"Lost", std::to_string(t.finished - t.won)},
           {"Did not finish", std::to_string(t.matches - t.finished)},
           {"Match win rate", Percent(t.won, t.finished)},
           {"Mean stage reached", fmt::format("{:.2f}", t.finished ? stageSum / t.finished : 0.0)},
           {"Highest stage", fmt::format("{}", highest)},
           {"Stages played", std::to_string(stagesPlayed)},
           {"Battles", fmt::format("{} ({} drawn)", battles, t.drawnBattles)}});
    if (t.finished < t.matches)
        AddText(main, "p", "Matches that did not finish are left out of the charts.", "run");

    pugi::xml_node charts = Add(main, "section", "charts");
    {
        chart::BarChart c;
        c.title = "Stage results by opponent level";
        c.xLabel = "Opponent level";
        c.yLabel = "Share of stages";
        c.unit = "%";
        c.yMax = 100.0;
        c.series = {{"Won", kGreen, {}}, {"Drawn", kGrey, {}}, {"Lost", kRed, {}}};
        // Each pass appends one category, one note and one value per series, which keeps them
        // aligned by position. A level with 6 stages won, 1 drawn and 3 lost gets n=10 and bars of
        // 60, 10 and 30.
        for (const auto& [level, e] : t.stagesByOpponentLevel) {
            const long long n = e.won + e.drawn + e.lost;
            c.categories.push_back(std::to_string(level));
            c.notes.push_back(fmt::format("n={}", n));
            c.series[0].values.push_back(Share(e.won, n));
            c.series[1].values.push_back(Share(e.drawn, n));
            c.series[2].values.push_back(Share(e.lost, n));
        }
        Figure(charts, "stages-by-opponent-level", c,
               "Every stage played, by the level the opponent's hands were drawn at in that stage; n: stages.");
    }
    {
        chart::BarChart c;
        c.title = "Match win rate by stage reached";
        c.xLabel = "Stage the match ended in";
        c.yLabel = "Matches won";
        c.unit = "%";
        c.yMax = 100.0;
        c.series = {{"Won", kBlue, {}}};
        for (const auto& [stage, e] : t.matchesByStageReached) {
            c.categories.push_back(std::to_string(stage));
            c.notes.push_back(fmt::format("n={}", e.played));
            c.series[0].values.push_back(Share(e.won, e.played));
        }
        Figure(charts, "wins-by-stage-reached", c, "Finished matches by the stage they ended in; n: matches.");
    }
    // Matches drop out as they end, so the right of this curve and the next can rest on a few long
    // matches; a rise there need not mean that gold grows faster.
    Figure(charts, "gold", Curve(t.goldByStage, "Gold at the start of each stage", "Gold", kOrange),
           "Gold in hand as a stage's preparation begins (after its income), over the matches that reached the stage.");
    Figure(charts, "experience",
           Curve(t.expByStage, "Match experience at the start of each stage", "Experience", kGreen),
           "Experience gathered in the match as a stage's preparation begins, over the matches that reached the "
           "stage.");
    {
        chart::BarChart c;
        c.title = "Hands that decided battles";
        c.xLabel = "Rank of the winning hand";
        c.yLabel = "Battles won";
        c.series = {{"Player's hand", kBlue, {}}, {"Opponent's hand", kOrange, {}}};
        // Runs over the ranks rather than over what occurred, so a rank that won no battle keeps
        // its place with a zero. The bars are plain counts, hence no unit and no fixed maximum.
        for (int rank = hands::kSingle; rank <= hands::kStraightFlushKing; ++rank) {
            c.categories.push_back(RankName(rank));
            c.series[0].values.push_back(static_cast<double>(t.playerWinningHands[static_cast<std::size_t>(rank)]));
            c.series[1].values.push_back(static_cast<double>(t.opponentWinningHands[static_cast<std::size_t>(rank)]));
        }
        Figure(charts, "deciding-hands", c,
               fmt::format("Battles with a winner, by the rank of the hand that won; {} drawn battles not shown.",
                           t.drawnBattles));
    }
    {
        chart::Histogram c;
        c.title = "Match length in stages";
        c.xLabel = "Stages";
        c.yLabel = "Matches";
        c.colour = kBlue;
        c.bins = chart::MakeBins(t.stagesReached, true, 30);
        Figure(charts, "length-stages", c, "Finished matches by the stage they ended in.");
    }
    {
        chart::Histogram c;
        c.title = "Match length in game time";
        c.xLabel = "Minutes";
        c.yLabel = "Matches";
        c.colour = kGreen;
        c.bins = chart::MakeBins(t.gameMinutes, false, 20);
        Figure(charts, "length-minutes", c, "Finished matches by the game time they took.");
    }

    {
        chart::BarChart c;
        c.title = "Match win rate by opponent rank";
        c.xLabel = "Opponent's rank";
        c.yLabel = "Matches won";
        c.unit = "%";
        c.yMax = 100.0;
        c.series = {{"Won", kBlue, {}}};
        for (const auto& [rank, e] : t.matchesByOpponentRank) {
            c.categories.push_back(std::to_string(rank));
            c.notes.push_back(fmt::format("n={}", e.played));
            c.series[0].values.push_back(Share(e.won, e.played));
        }
        Figure(charts, "wins-by-opponent-rank", c,
               "Finished matches by the rank shown for the opponent (1 during the placement matches); n: matches.");
    }
    // Only AddCareerMatch fills these tables, so a run without careers leaves the three charts out
    // instead of showing them empty.
    if (t.careers > 0) {
        Figure(charts, "career-rating",
               Curve(t.ratingByMatch, "Rating over a career", "Rating after the match", kBlue, "Match of the career"),
               fmt::format("The profile's rating after each match, over the {} careers.", t.careers));
        Figure(charts, "career-gold",
               Curve(t.goldByMatch, "Gold over a career", "Gold after the match", kOrange, "Match of the career"),
               fmt::format("The profile's gold after each match (payout or charge applied), over the {} careers.",
                           t.careers));
        chart::BarChart c;
        c.title = "Channel reached";
        c.xLabel = "Richest channel played";
        c.yLabel = "Careers";
        c.unit = "%";
        c.yMax = 100.0;
        c.series = {{"Careers", kGreen, {}}};
        // Each career counts once, under its richest channel: if 3 of 4 careers got as far as
        // channel 2, its bar is 75 %.
        for (const auto& [channel, n] : t.careersByChannelReached) {
            c.categories.push_back(std::to_string(channel));
            c.notes.push_back(fmt::format("n={}", n));
            c.series[0].values.push_back(Share(n, t.careers));
        }
        Figure(charts, "channel-reached", c,
               "Each career by the richest channel it played (the lobby's richest open channel for its gold); n: careers.");
    }

    std::ostringstream out;
    // An XML declaration has no place in HTML, so it is left out. Empty elements get a separate
    // end tag because an HTML parser ignores the slash in a self-closed td or div and would take
    // what follows as its content.
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
             pugi::encoding_utf8);
    return out.str();
}

}  // namespace hd
