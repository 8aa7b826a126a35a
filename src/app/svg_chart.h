// Small SVG charts for reports read in a browser: a bar chart over categories, a line
// with a band over a numeric axis, and a histogram. Each chart is appended as an <svg>
// element to a pugixml node, so every text and attribute is escaped by the XML writer;
// numbers are written with fmt at fixed precision, so the same data give the same bytes.
//
// Every drawn value is also kept as data attributes (data-category, data-series,
// data-value, ...) on its bar or point, and as a <title> a browser shows on hover.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace hd::chart {

// Axis ticks at "nice" steps (1, 2 or 5 times a power of ten) covering [low, high].
struct Ticks {
    double low = 0.0;
    double high = 1.0;
    double step = 0.2;
    std::vector<double> values;  // low, low + step, ..., high
};
// About `wanted` ticks over [low, high]; `whole` keeps the step a whole number (at least 1).
Ticks NiceTicks(double low, double high, int wanted, bool whole = false);

// A tick's value with as many decimals as its step needs: 0.25 for step 0.05, 40 for 20.
std::string TickText(double value, double step);

struct Series {
    std::string name;
    std::string colour;          // CSS colour, e.g. "#3b6fb6"
    std::vector<double> values;  // one per category
};

struct BarChart {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    std::vector<std::string> categories;
    std::vector<std::string> notes;  // under each category's name (e.g. a sample size); may be empty
    std::vector<Series> series;
    double yMax = 0.0;     // above 0: the axis ends there (e.g. 100 for percentages)
    std::string unit;      // after each shown value, e.g. "%"
};

// One point of a line with its band, e.g. the mean and a spread around it.
struct BandPoint {
    double x = 0.0;
    double y = 0.0;
    double low = 0.0;
    double high = 0.0;
};

struct LineChart {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    std::string lineName;  // legend of the line
    std::string bandName;  // legend of the band
    std::string colour;
    std::vector<BandPoint> points;  // in increasing x
    bool wholeX = true;             // x ticks on whole numbers
};

struct Bin {
    double low = 0.0;   // included
    double high = 0.0;  // excluded
    long long count = 0;
};

// Bins covering `values`: for whole numbers spanning at most `wanted` values one bin per
// number (centred on it), else about `wanted` bins of a nice width (a whole number for
// whole values). Empty for no values.
std::vector<Bin> MakeBins(const std::vector<double>& values, bool whole, int wanted);

struct Histogram {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    std::string colour;
    std::vector<Bin> bins;
};

// Each appends one <svg class="chart"> to `parent` and returns it. A chart without data
// shows its title and "No data".
pugi::xml_node Draw(pugi::xml_node parent, const BarChart& chart);
pugi::xml_node Draw(pugi::xml_node parent, const LineChart& chart);
pugi::xml_node Draw(pugi::xml_node parent, const Histogram& chart);

}  // namespace hd::chart
