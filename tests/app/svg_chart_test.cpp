// The report's charts: axis ticks at nice steps that cover the data and read cleanly,
// histogram bins that count every value once, and drawn charts whose bars carry their
// values and whose texts come out escaped.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/svg_chart.h"

namespace hd::chart {
namespace {

// 1, 2 or 5 times a power of ten.
bool IsNiceStep(double step) {
    // Scales the step into its own decade: 0.02 has a log10 of about -1.7, the floor is -2, and
    // 0.02 / 0.01 gives 2. The 1e-9 keeps a power of ten whose logarithm lands a hair under a
    // whole number out of the decade below, where its fraction would read 10. A zero or negative
    // step turns into NaN, fails each comparison and is not nice.
    const double fraction = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    for (double nice : {1.0, 2.0, 5.0})
        if (std::abs(fraction - nice) < 1e-6) return true;
    return false;
}

TEST(ChartTicks, CoverTheRangeAtANiceStepAndReadCleanly) {
    struct Case {
        double low, high;
        int wanted;
        bool whole;
    };
    // Besides plain ranges these hold a range of one value (3 to 3), one across zero, one wholly
    // below zero, and 0 to 1 in whole steps with more ticks wanted than there are whole numbers.
    const Case cases[] = {
        {0, 100, 5, false}, {0, 7, 5, true},     {0, 1.3, 5, false},   {-0.3, 0.3, 5, false}, {0, 0.07, 4, false},
        {3, 3, 5, false},   {0, 1, 8, true},     {1, 17, 8, true},     {0.6, 2.1, 8, false},  {0, 1234567, 5, true},
        {0, 0.3, 7, false}, {-12.5, -2, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high << ", " << c.wanted << (c.whole ? " whole" : ""));
        const Ticks t = NiceTicks(c.low, c.high, c.wanted, c.whole);
        EXPECT_LE(t.low, c.low);
        EXPECT_GE(t.high, c.high);
        // Strictly greater, so the case 3 to 3 must be widened into an axis with some length.
        EXPECT_GT(t.high, t.low);
        if (c.whole) {
            // Splitting 0 to 1 eight ways would give 0.125; whole ticks have to stop at a step of
            // 1.
            EXPECT_GE(t.step, 1.0);
        }
        EXPECT_TRUE(IsNiceStep(t.step)) << t.step;
        // Fatal, because front() and back() below need elements.
        ASSERT_GE(t.values.size(), 2u);
        // The wanted number is a guide: 5 wanted allows up to 11 ticks.
        EXPECT_LE(t.values.size(), static_cast<std::size_t>(2 * c.wanted + 1));
        // The first tick must be the low end exactly, while the last may differ by a few units in
        // the last place.
        EXPECT_EQ(t.values.front(), t.low);
        EXPECT_DOUBLE_EQ(t.values.back(), t.high);
        std::vector<std::string> texts;
        for (double v : t.values) {
            texts.push_back(TickText(v, t.step));
            // The label reads back as the tick, never as "-0" or with a rounding tail.
            EXPECT_NEAR(std::stod(texts.back()), v, t.step * 1e-6) << texts.back();
            // "-0" reads back as a number equal to zero, so the check above lets it through and
            // the sign has to be looked for in the text.
            EXPECT_FALSE(texts.back().front() == '-' && std::stod(texts.back()) == 0.0) << texts.back();
            // Ten characters hold 1234567 but not a tail such as 0.30000000000000004.
            EXPECT_LE(texts.back().size(), 10u) << texts.back();
        }
        // Labels cut to too few decimals would repeat: at a step of 0.02, one decimal shows both
        // 0.02 and 0.04 as 0.0.
        for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_NE(texts[i], texts[i - 1]);
    }
}

TEST(ChartBins, CountEveryValueOnceInsideItsBin) {
    struct Case {
        std::vector<double> values;
        bool whole;
        int wanted;
        std::size_t bins;  // 0: not checked
    };
    const Case cases[] = {
        {{4, 5, 5, 9}, true, 30, 6},  // one bin per stage from 4 to 9
        {{1, 100, 37, 64}, true, 10, 0},
        {{0.61, 0.8, 2.1, 1.25, 2.0}, false, 20, 0},
        {{0.5, 0.5}, false, 20, 1},
        {{3}, true, 30, 1},
        {{0, 10, 20}, false, 2, 0},  // the highest value on a bin's edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.size() << " values, " << c.wanted << " bins wanted");
        const std::vector<Bin> bins = MakeBins(c.values, c.whole, c.wanted);
        ASSERT_FALSE(bins.empty());
        if (c.bins) {
            EXPECT_EQ(bins.size(), c.bins);
        }
        // The extra bin is for a highest value lying on an edge. With 0, 10, 20 and two bins
        // wanted, a width of 10 gives [0,10) and [10,20), and 20 needs a third.
        EXPECT_LE(bins.size(), static_cast<std::size_t>(c.wanted) + 1);
        long long counted = 0;
        for (std::size_t i = 0; i < bins.size(); ++i) {
            counted += bins[i].count;
            if (i > 0) {
                // Each bin starts where the one before ends, which rules out gaps and overlaps.
                EXPECT_DOUBLE_EQ(bins[i].low, bins[i - 1].high);
            }
        }
        EXPECT_EQ(counted, static_cast<long long>(c.values.size()));
        for (double v : c.values) {
            long long inside = 0;
            // Bins are half-open, so a value on a shared edge belongs to the upper one only. This
            // looks at the edges alone, as the total above looks at the counts alone.
            for (const Bin& b : bins) inside += v >= b.low && v < b.high;
            EXPECT_EQ(inside, 1) << v;
        }
        if (c.whole) {
            // Whole values 4 to 9 get edges 3.5, 4.5 and so on to 9.5, so no value can lie on an
            // edge.
            EXPECT_DOUBLE_EQ(bins.front().low - std::floor(bins.front().low), 0.5) << "edges between numbers";
        }
    }
    EXPECT_TRUE(MakeBins({}, true, 10).empty());
}

std::string Saved(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

TEST(ChartDrawing, BarsCarryTheirValuesAndTextsComeOutEscaped) {
    BarChart c;
    c.title = "Wins <by> \"level\" & more";
    c.categories = {"<1>", "2 & 3"};
    c.notes = {"n=3", "n=<4>"};
    // Values follow the order of the categories: A&B has 25 for "<1>" and 50 for "2 & 3".
    c.series = {{"A&B", "#123456", {25.0, 50.0}}, {"C", "#654321", {75.0, 0.0}}};
    c.unit = "%";
    c.yMax = 100.0;
    pugi::xml_document doc;
    Draw(doc, c);
    // Read back from the written text: every special character survived escaping.
    pugi::xml_document read;
    ASSERT_TRUE(read.load_string(Saved(doc).c_str())) << Saved(doc);
    const pugi::xml_node svg = read.child("svg");
    // Searches direct children only, so the title has to sit right under the svg element.
    EXPECT_EQ(std::string(svg.find_child_by_attribute("text", "class", "chart-title").text().get()), c.title);
    std::vector<std::string> seen;
    for (const pugi::xpath_node& bar : svg.select_nodes("//rect[@class='bar']"))
        seen.push_back(std::string(bar.node().attribute("data-category").value()) + "/" +
                       bar.node().attribute("data-series").value() + "=" + bar.node().attribute("data-value").value());
    // Bars come category by category with the series inside each, values carry no unit, and a
    // value of zero still gets its bar.
    EXPECT_EQ(seen, (std::vector<std::string>{"<1>/A&B=25", "<1>/C=75", "2 & 3/A&B=50", "2 & 3/C=0"}));
    EXPECT_TRUE(svg.select_node("//text[@class='note' and text()='n=<4>']"));
    // The bars stand on the axis, their heights in proportion to their values.
    const auto height = [&](const char* category, const char* series) {
        // Names are set between single quotes, so a name with an apostrophe would break this
        // query.
        const std::string query = std::string("//rect[@data-category='") + category + "' and @data-series='" + series + "']";
        // A bar that is not found also reads as height 0; that the zero bar exists is shown by the
        // list above.
        return svg.select_node(query.c_str()).node().attribute("height").as_double();
    };
    EXPECT_NEAR(height("2 & 3", "A&B"), 2.0 * height("<1>", "A&B"), 0.2);
    EXPECT_NEAR(height("<1>", "C"), 3.0 * height("<1>", "A&B"), 0.2);
    EXPECT_EQ(height("2 & 3", "C"), 0.0);
}

TEST(ChartDrawing, ChartsWithoutDataSayNoData) {
    pugi::xml_document doc;
    BarChart bars;
    bars.title = "bars";
    // All three charts go into one document, each Draw adding its own svg element beside the
    // earlier ones.
    Draw(doc, bars);
    LineChart line;
    line.title = "line";
    Draw(doc, line);
    Histogram histogram;
    histogram.title = "histogram";
    Draw(doc, histogram);
    int charts = 0;
    for (pugi::xml_node svg : doc.children("svg")) {
        ++charts;
        EXPECT_TRUE(svg.find_child_by_attribute("text", "class", "no-data")) << svg.attribute("data-kind").value();
        // The leading dot keeps the search inside this svg; a plain "//" would start at the
        // document's root and look through all three charts.
        EXPECT_FALSE(svg.select_node(".//rect[@class='bar'] | .//circle")) << svg.attribute("data-kind").value();
    }
    EXPECT_EQ(charts, 3);
}

TEST(ChartDrawing, ALineAndItsBandPassThroughEveryPoint) {
    LineChart c;
    c.title = "gold";
    c.colour = "#e08a2c";
    // The last two numbers of a point are its low and high. In the first they equal the value, so
    // the band has no height there.
    c.points = {{1, 5, 5, 5}, {2, 6.5, 4, 9}, {3, 12, 8, 20}};
    pugi::xml_document doc;
    Draw(doc, c);
    const pugi::xml_node svg = doc.child("svg");
    const pugi::xpath_node_set dots = svg.select_nodes("//circle[@class='point']");
    // Fatal, since dots[1] is read below.
    ASSERT_EQ(dots.size(), 3u);
    const std::string polyline = svg.select_node("//polyline").node().attribute("points").value();
    const std::string band = svg.select_node("//path[@class='band']").node().attribute("d").value();
    for (const pugi::xpath_node& dot : dots) {
        // Compared as text, so the polyline must write each point as "cx,cy" with the same digits
        // as the circle. For the band only the x is looked for.
        const std::string at = std::string(dot.node().attribute("cx").value()) + "," + dot.node().attribute("cy").value();
        EXPECT_NE(polyline.find(at), std::string::npos) << at << " in " << polyline;
        EXPECT_NE(band.find(dot.node().attribute("cx").value()), std::string::npos) << band;
    }
    EXPECT_STREQ(dots[1].node().attribute("data-low").value(), "4");
    EXPECT_STREQ(dots[1].node().attribute("data-high").value(), "9");
}

}  // namespace
}  // namespace hd::chart
