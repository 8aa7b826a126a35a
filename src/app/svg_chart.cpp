/*
 * Builds bar, line and histogram charts as SVG elements appended to a pugixml parent. A `Draw`
 * overload makes the canvas, stops at a "No data" text when there is nothing to plot, gets round
 * axis values from `NiceTicks`, stores the value range in a `Plot`, and places its marks through
 * that mapping. Axes are added before the marks because SVG paints later elements over earlier
 * ones. Exact values go into data attributes beside the rounded coordinates.
 */
#include "app/svg_chart.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace hd::chart {

namespace {

// The drawing: a fixed canvas, scaled by the browser to the page's width.
constexpr double kWidth = 560.0;
constexpr double kHeight = 340.0;
constexpr double kLeft = 64.0;    // room for the y tick labels and the y axis title
constexpr double kRight = 16.0;
constexpr double kTop = 58.0;     // the title and the legend
constexpr double kBottom = 72.0;  // the category names, notes and the x axis title
constexpr const char* kAxisColour = "#555555";
constexpr const char* kGridColour = "#e3e3e3";

// 1, 2 or 5 times a power of ten near `x` (rounded, or the next one up).
double NiceNumber(double x, bool round) {
    // Splits `x` into a power of ten and a fraction from 1 up to 10. 240 has fraction 2.4, so it
    // becomes 200 when rounded and 500 when the next one up is wanted. `x` must be above zero for
    // the logarithm to be finite.
    const double exponent = std::floor(std::log10(x));
    const double fraction = x / std::pow(10.0, exponent);
    double nice;
    if (round)
        nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
    else
        nice = fraction <= 1.0 ? 1.0 : fraction <= 2.0 ? 2.0 : fraction <= 5.0 ? 5.0 : 10.0;
    return nice * std::pow(10.0, exponent);
}

std::string Coord(double v) { return fmt::format("{:.1f}", v); }

// The rectangle values are drawn in, and the mapping of values into it.
struct Plot {
    double left = kLeft;
    double right = kWidth - kRight;
    double top = kTop;
    double bottom = kHeight - kBottom;
    double xLow = 0.0, xHigh = 1.0;
    double yLow = 0.0, yHigh = 1.0;
    double X(double x) const { return left + (x - xLow) / (xHigh - xLow) * (right - left); }
    // SVG's y grows downward, so the low value sits on `bottom` and larger ones move up: with the
    // default margins `bottom` is 268 and `top` 58, and the middle of the range lands at 163. The
    // two bounds must differ, since their distance is the divisor.
    double Y(double y) const { return bottom - (y - yLow) / (yHigh - yLow) * (bottom - top); }
};

// A pugixml node is a light handle, so passing and returning it by value still edits the one
// document tree.
pugi::xml_node Element(pugi::xml_node parent, const char* name, const char* cls = nullptr) {
    pugi::xml_node n = parent.append_child(name);
    if (cls) n.append_attribute("class") = cls;
    return n;
}

void Attr(pugi::xml_node n, const char* name, const std::string& value) { n.append_attribute(name) = value.c_str(); }

pugi::xml_node Text(pugi::xml_node parent, const char* cls, double x, double y, std::string_view text,
                    const char* anchor = "middle") {
    pugi::xml_node t = Element(parent, "text", cls);
    Attr(t, "x", Coord(x));
    Attr(t, "y", Coord(y));
    t.append_attribute("text-anchor") = anchor;
    // A string view need not end in a null character, so a string is made for pugixml to copy
    // from.
    t.text().set(std::string(text).c_str());
    return t;
}

void Line(pugi::xml_node parent, const char* cls, double x1, double y1, double x2, double y2, const char* colour) {
    pugi::xml_node l = Element(parent, "line", cls);
    Attr(l, "x1", Coord(x1));
    Attr(l, "y1", Coord(y1));
    Attr(l, "x2", Coord(x2));
    Attr(l, "y2", Coord(y2));
    l.append_attribute("stroke") = colour;
}

// Browsers show a `title` child of an SVG element when the pointer rests on it.
void Tooltip(pugi::xml_node n, const std::string& text) { n.append_child("title").text().set(text.c_str()); }

// The <svg> with its title; the plot area is left to the caller.
pugi::xml_node Canvas(pugi::xml_node parent, const std::string& title) {
    pugi::xml_node svg = Element(parent, "svg", "chart");
    svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
    Attr(svg, "viewBox", fmt::format("0 0 {} {}", kWidth, kHeight));
    svg.append_attribute("role") = "img";
    Text(svg, "chart-title", kWidth / 2.0, 22.0, title);
    return svg;
}

pugi::xml_node NoData(pugi::xml_node svg) {
    Text(svg, "no-data", kWidth / 2.0, kHeight / 2.0, "No data");
    return svg;
}

// Horizontal grid lines with their labels, and the y axis title.
void YAxis(pugi::xml_node svg, const Plot& p, const Ticks& ticks, const std::string& label) {
    pugi::xml_node g = Element(svg, "g", "y-axis");
    for (double v : ticks.values) {
        const double y = p.Y(v);
        Line(g, "grid", p.left, y, p.right, y, kGridColour);
        // The baseline is set 4 units below the grid line so that the digits look centred on it.
        Text(g, "tick", p.left - 6.0, y + 4.0, TickText(v, ticks.step), "end");
    }
    Line(g, "axis", p.left, p.top, p.left, p.bottom, kAxisColour);
    pugi::xml_node t = Text(g, "axis-title", 0.0, 0.0, label);
    // Transforms apply from right to left: the text at the origin is turned first, then moved to
    // the middle of the axis. Giving it a position of its own would swing it round the origin.
    Attr(t, "transform", fmt::format("translate(16 {}) rotate(-90)", Coord((p.top + p.bottom) / 2.0)));
}

// The x axis line, its ticks at `ticks` (none when empty) and its title.
void XAxis(pugi::xml_node svg, const Plot& p, const Ticks* ticks, const std::string& label) {
    pugi::xml_node g = Element(svg, "g", "x-axis");
    Line(g, "axis", p.left, p.bottom, p.right, p.bottom, kAxisColour);
    // Null for bar charts, which write category names in place of ticks.
    if (ticks)
        for (double v : ticks->values) {
            const double x = p.X(v);
            Line(g, "tick-mark", x, p.bottom, x, p.bottom + 4.0, kAxisColour);
            Text(g, "tick", x, p.bottom + 17.0, TickText(v, ticks->step));
        }
    Text(g, "axis-title", (p.left + p.right) / 2.0, kHeight - 10.0, label);
}

// Legend entries in a row at the top right: a swatch and a name each.
struct LegendEntry {
    std::string name;
    std::string colour;
    double opacity = 1.0;
};
void Legend(pugi::xml_node svg, const std::vector<LegendEntry>& entries) {
    // Right-aligned as a row; a name's width is estimated from its length.
    constexpr double kSwatch = 11.0, kGap = 4.0, kSpace = 14.0, kCharWidth = 6.2;
    double width = 0.0;
    for (const LegendEntry& e : entries) width += kSwatch + kGap + kCharWidth * static_cast<double>(e.name.size()) + kSpace;
    // The summed width includes a trailing `kSpace` after the last entry, which is added back so
    // the row ends at the right margin. Names of 4 and 6 characters take 53.8 and 66.2, so x
    // starts at 544 - 120 + 14 = 438.
    double x = kWidth - kRight - width + kSpace;
    pugi::xml_node g = Element(svg, "g", "legend");
    for (const LegendEntry& e : entries) {
        pugi::xml_node swatch = Element(g, "rect", "swatch");
        Attr(swatch, "x", Coord(x));
        Attr(swatch, "y", Coord(33.0));
        Attr(swatch, "width", Coord(kSwatch));
        Attr(swatch, "height", Coord(kSwatch));
        Attr(swatch, "fill", e.colour);
        if (e.opacity < 1.0) Attr(swatch, "fill-opacity", fmt::format("{:.2f}", e.opacity));
        Text(g, "legend-name", x + kSwatch + kGap, 42.0, e.name, "start");
        x += kSwatch + kGap + kCharWidth * static_cast<double>(e.name.size()) + kSpace;
    }
}

// A shown value: shares (with a unit) with one decimal, whole counts without.
std::string ValueText(double v, const std::string& unit) {
    // The tolerance lets a count with a little floating-point error still pass as whole. Without a
    // unit 12 reads "12" and 12.5 reads "12.5"; with the unit "%" 12 reads "12.0%".
    const bool whole = unit.empty() && std::abs(v - std::round(v)) < 1e-9;
    return (whole ? fmt::format("{:.0f}", v) : fmt::format("{:.1f}", v)) + unit;
}

}  // namespace

// Picks a round step first, then widens both ends outward to multiples of it, so the data stays
// inside the axis. `wanted` is a target, not a promise: 0 to 23 with 5 wanted gives a range of 50,
// 50 / 4 = 12.5 rounded to a step of 10, and the four ticks 0, 10, 20 and 30.
Ticks NiceTicks(double low, double high, int wanted, bool whole) {
    if (!(high > low)) high = low + 1.0;  // also for NaN: a unit range
    // The division below is by `wanted - 1`, which must not be zero.
    wanted = std::max(wanted, 2);
    Ticks t;
    const double range = NiceNumber(high - low, false);
    t.step = NiceNumber(range / static_cast<double>(wanted - 1), true);
    // Small counts would otherwise get fractional ticks: 0 to 1 with 5 wanted gives a step of 0.2,
    // raised here to 1.
    if (whole) t.step = std::max(1.0, std::round(t.step));
    t.low = std::floor(low / t.step) * t.step;
    t.high = std::ceil(high / t.step) * t.step;
    // Rounded, not truncated, because the quotient can come out just under a whole number and lose
    // the last tick. Ticks are computed from `i`, so errors do not add up along the axis.
    const auto count = static_cast<int>(std::lround((t.high - t.low) / t.step));
    for (int i = 0; i <= count; ++i) {
        double v = t.low + t.step * static_cast<double>(i);
        if (std::abs(v) < t.step * 1e-9) v = 0.0;  // never "-0"
        t.values.push_back(v);
    }
    return t;
}

std::string TickText(double value, double step) {
    int decimals = 0;
    // Decimals needed to show the step itself: 0.2 needs one, 0.05 two. The small subtraction
    // keeps a step of 0.1 from being rounded up to two decimals by logarithm error.
    if (step > 0.0 && step < 1.0) decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    if (std::abs(value) < step * 1e-9) value = 0.0;
    return fmt::format("{:.{}f}", value, decimals);
}

std::vector<Bin> MakeBins(const std::vector<double>& values, bool whole, int wanted) {
    std::vector<Bin> bins;
    if (values.empty()) return bins;
    wanted = std::max(wanted, 1);
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const double low = *lowest, high = *highest;
    double width, start;
    // Few enough distinct whole numbers get one bin apiece, centred on the number: 3 to 7 with 10
    // wanted gives five bins from 2.5 to 7.5.
    if (whole && high - low + 1.0 <= static_cast<double>(wanted)) {
        width = 1.0;
        start = low - 0.5;
    } else {
        // Equal values have no spread for `NiceNumber` to work on, so they get a width of 1.
        width = high > low ? NiceNumber((high - low) / static_cast<double>(wanted), true) : 1.0;
        if (whole) width = std::max(1.0, std::round(width));
        start = std::floor(low / width) * width;
        if (whole) start -= 0.5;  // whole values fall inside their bins, not on an edge
    }
    // The extra bin holds a highest value that lies on an edge, since a bin includes its low edge
    // but not its high one. From 0 to 50 in tens there are six bins, and 50 counts in the one from
    // 50 to 60.
    const auto count = static_cast<std::size_t>(std::floor((high - start) / width)) + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double from = start + width * static_cast<double>(i);
        bins.push_back({from, from + width, 0});
    }
    for (double v : values) {
        auto i = static_cast<std::size_t>(std::floor((v - start) / width));
        bins[std::min(i, count - 1)].count += 1;
    }
    return bins;
}

// A positive `yMax` fixes the top of the scale; otherwise the largest value sets it. The scale
// starts at zero, which puts the foot of the bars on the x axis.
pugi::xml_node Draw(pugi::xml_node parent, const BarChart& c) {
    pugi::xml_node svg = Canvas(parent, c.title);
    Attr(svg, "data-kind", "bars");
    if (c.categories.empty() || c.series.empty()) return NoData(svg);
    double top = c.yMax;
    if (top <= 0.0)
        for (const Series& s : c.series)
            for (double v : s.values) top = std::max(top, v);
    Plot p;
    // All-zero data is scaled to 1 to keep a usable range. Whole steps are asked for only when the
    // top comes from the data and there is no unit, as with plain counts.
    const Ticks ticks = NiceTicks(0.0, top > 0.0 ? top : 1.0, 5, c.yMax <= 0.0 && c.unit.empty());
    p.yLow = ticks.low;
    p.yHigh = ticks.high;
    YAxis(svg, p, ticks, c.yLabel);
    XAxis(svg, p, nullptr, c.xLabel);

    const std::size_t n = c.categories.size();
    // The plot is 480 wide, so 12 categories get bands of 40 with a group of 30 centred in them;
    // two series then make bars of 15.
    const double band = (p.right - p.left) / static_cast<double>(n);
    const double groupWidth = band * 0.75;
    const double barWidth = groupWidth / static_cast<double>(c.series.size());
    // Values are written on the bars while they have room.
    const bool showValues = n * c.series.size() <= 16;
    // Every k-th category name, so names never run into each other.
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(static_cast<double>(n) * 36.0 / (p.right - p.left))));
    // Names longer than their room are written slanted.
    std::size_t longest = 0;
    for (const std::string& name : c.categories) longest = std::max(longest, name.size());
    // Room is the distance between written names less a small gap. With 20 categories every second
    // name is written, leaving 2 * 24 - 4 = 44 units, so names of 8 or more characters slant.
    const bool slanted = 6.2 * static_cast<double>(longest) > band * static_cast<double>(every) - 4.0;
    pugi::xml_node bars = Element(svg, "g", "bars");
    for (std::size_t i = 0; i < n; ++i) {
        const double groupLeft = p.left + band * static_cast<double>(i) + (band - groupWidth) / 2.0;
        for (std::size_t s = 0; s < c.series.size(); ++s) {
            const Series& series = c.series[s];
            // A series may be shorter than the category list; its missing values draw as zero.
            const double v = i < series.values.size() ? series.values[i] : 0.0;
            const double x = groupLeft + barWidth * static_cast<double>(s);
            const double y = p.Y(v);
            pugi::xml_node r = Element(bars, "rect", "bar");
            Attr(r, "x", Coord(x));
            Attr(r, "y", Coord(y));
            Attr(r, "width", Coord(std::max(barWidth - 1.0, 1.0)));
            Attr(r, "height", Coord(p.bottom - y));
            Attr(r, "fill", series.colour);
            Attr(r, "data-category", c.categories[i]);
            Attr(r, "data-series", series.name);
            Attr(r, "data-value", fmt::format("{}", v));
            Tooltip(r, c.categories[i] + " · " + series.name + ": " + ValueText(v, c.unit));
            if (showValues) Text(bars, "bar-value", x + barWidth / 2.0, y - 4.0, ValueText(v, c.unit));
        }
        if (i % every == 0) {
            const double x = p.left + band * (static_cast<double>(i) + 0.5);
            pugi::xml_node name = Text(svg, "category", x, p.bottom + 17.0, c.categories[i], slanted ? "end" : "middle");
            // Turned about a point beside its end anchor, the name rises from the lower left and
            // finishes under its group.
            if (slanted) Attr(name, "transform", fmt::format("rotate(-30 {} {})", Coord(x + 4.0), Coord(p.bottom + 17.0)));
            if (i < c.notes.size() && !c.notes[i].empty()) Text(svg, "note", x, p.bottom + 31.0, c.notes[i]);
        }
    }
    if (c.series.size() > 1) {
        std::vector<LegendEntry> entries;
        for (const Series& s : c.series) entries.push_back({s.name, s.colour});
        Legend(svg, entries);
    }
    return svg;
}

// Points must be in ascending x: the axis range is taken from the first and last, and the band
// outline follows their order. A single point gets an x range one wide from `NiceTicks`.
pugi::xml_node Draw(pugi::xml_node parent, const LineChart& c) {
    pugi::xml_node svg = Canvas(parent, c.title);
    Attr(svg, "data-kind", "line");
    if (c.points.empty()) return NoData(svg);
    Plot p;
    // Starting both at zero keeps zero on the y axis, so values from 40 to 90 are drawn on a scale
    // of 0 to 100.
    double yLow = 0.0, yHigh = 0.0;
    for (const BandPoint& b : c.points) {
        yLow = std::min({yLow, b.low, b.y});
        yHigh = std::max({yHigh, b.high, b.y});
    }
    const Ticks yTicks = NiceTicks(yLow, yHigh, 5);
    const Ticks xTicks = NiceTicks(c.points.front().x, c.points.back().x, 8, c.wholeX);
    p.yLow = yTicks.low;
    p.yHigh = yTicks.high;
    p.xLow = xTicks.low;
    p.xHigh = xTicks.high;
    YAxis(svg, p, yTicks, c.yLabel);
    XAxis(svg, p, &xTicks, c.xLabel);

    // Along the top of the band, then back along its bottom.
    std::string band;
    for (const BandPoint& b : c.points)
        fmt::format_to(std::back_inserter(band), "{} {:.1f} {:.1f} ", band.empty() ? "M" : "L", p.X(b.x), p.Y(b.high));
    for (auto it = c.points.rbegin(); it != c.points.rend(); ++it)
        fmt::format_to(std::back_inserter(band), "L {:.1f} {:.1f} ", p.X(it->x), p.Y(it->low));
    band += "Z";
    pugi::xml_node area = Element(svg, "path", "band");
    Attr(area, "d", band);
    Attr(area, "fill", c.colour);
    area.append_attribute("fill-opacity") = "0.2";

    std::string points;
    for (const BandPoint& b : c.points)
        fmt::format_to(std::back_inserter(points), "{}{:.1f},{:.1f}", points.empty() ? "" : " ", p.X(b.x), p.Y(b.y));
    pugi::xml_node line = Element(svg, "polyline", "line");
    Attr(line, "points", points);
    Attr(line, "stroke", c.colour);
    line.append_attribute("stroke-width") = "2";
    // A polyline is filled by default, which would cover the area under the curve.
    line.append_attribute("fill") = "none";

    pugi::xml_node marks = Element(svg, "g", "points");
    for (const BandPoint& b : c.points) {
        pugi::xml_node dot = Element(marks, "circle", "point");
        Attr(dot, "cx", Coord(p.X(b.x)));
        Attr(dot, "cy", Coord(p.Y(b.y)));
        dot.append_attribute("r") = "3";
        Attr(dot, "fill", c.colour);
        Attr(dot, "data-x", fmt::format("{}", b.x));
        Attr(dot, "data-value", fmt::format("{}", b.y));
        Attr(dot, "data-low", fmt::format("{}", b.low));
        Attr(dot, "data-high", fmt::format("{}", b.high));
        Tooltip(dot, fmt::format("{} {}: {} {:.1f}, {} {} to {}", c.xLabel, b.x, c.lineName, b.y, c.bandName,
                                 ValueText(b.low, ""), ValueText(b.high, "")));
    }
    Legend(svg, {{c.lineName, c.colour}, {c.bandName, c.colour, 0.3}});
    return svg;
}

// Expects adjoining bins in ascending order, as `MakeBins` returns them, since the x range runs
// from the first low edge to the last high edge.
pugi::xml_node Draw(pugi::xml_node parent, const Histogram& c) {
    pugi::xml_node svg = Canvas(parent, c.title);
    Attr(svg, "data-kind", "histogram");
    if (c.bins.empty()) return NoData(svg);
    Plot p;
    long long most = 0;
    for (const Bin& b : c.bins) most = std::max(most, b.count);
    // Bins that are all empty still get an axis from 0 to 1.
    const Ticks yTicks = NiceTicks(0.0, static_cast<double>(std::max(most, 1LL)), 5, true);
    p.yLow = yTicks.low;
    p.yHigh = yTicks.high;
    p.xLow = c.bins.front().low;
    p.xHigh = c.bins.back().high;
    YAxis(svg, p, yTicks, c.yLabel);
    // Bins one wide are named by their centre; wider ones get ticks of their own.
    const bool unitBins = std::abs(c.bins.front().high - c.bins.front().low - 1.0) < 1e-9;
    Ticks xTicks;
    if (unitBins) {
        xTicks = NiceTicks(p.xLow + 0.5, p.xHigh - 0.5, 10, true);
        // The x range is the bins' own edges, while `NiceTicks` widens outward, so ticks outside
        // the plot are dropped. Bins from 0.5 to 23.5 yield ticks 0 to 25 in fives, of which 5,
        // 10, 15 and 20 remain.
        std::erase_if(xTicks.values, [&](double v) { return v < p.xLow || v > p.xHigh; });
    } else {
        xTicks = NiceTicks(p.xLow, p.xHigh, 8);
        // The tolerance keeps a tick that lies on the outer edge apart from rounding error.
        std::erase_if(xTicks.values, [&](double v) { return v < p.xLow - 1e-9 || v > p.xHigh + 1e-9; });
    }
    XAxis(svg, p, &xTicks, c.xLabel);
    pugi::xml_node bars = Element(svg, "g", "bars");
    for (const Bin& b : c.bins) {
        const double x = p.X(b.low);
        const double y = p.Y(static_cast<double>(b.count));
        pugi::xml_node r = Element(bars, "rect", "bar");
        Attr(r, "x", Coord(x));
        Attr(r, "y", Coord(y));
        Attr(r, "width", Coord(std::max(p.X(b.high) - x - 1.0, 1.0)));
        Attr(r, "height", Coord(p.bottom - y));
        Attr(r, "fill", c.colour);
        Attr(r, "data-low", fmt::format("{}", b.low));
        Attr(r, "data-high", fmt::format("{}", b.high));
        Attr(r, "data-value", fmt::format("{}", b.count));
        // A bin from 2.5 to 3.5 reads "3". Wider bins show both edges, with the bin width setting
        // the decimals: "0.4 to 0.6" for a width of 0.2.
        const std::string range = unitBins ? TickText(b.low + 0.5, 1.0)
                                           : TickText(b.low, b.high - b.low) + " to " + TickText(b.high, b.high - b.low);
        Tooltip(r, c.xLabel + " " + range + ": " + std::to_string(b.count));
    }
    return svg;
}

}  // namespace hd::chart
