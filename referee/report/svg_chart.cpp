/*
 * Builds line and bar charts as SVG strings, appending elements in painting order, so later ones
 * cover earlier ones. Data values pass through a linear mapping that clamps them to the plot,
 * while the values themselves are written into data attributes and tooltips. The tick function
 * serves both charts: it places grid lines and axis labels, and it also helps choose the ranges.
 * Texts, keys and labels are escaped for XML, but colours go into the attributes as given, so
 * callers must pass plain CSS colours.
 */
#include "referee/report/svg_chart.h"

#include "referee/report/svg_end_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace referee {

namespace {

// A line chart's frame: its size and the plot's margins, in SVG units.
constexpr double LINE_W = 720, LINE_H = 300, LEFT = 64, RIGHT = 16, TOP = 52, BOTTOM = 44;
// The bar chart's frame: bars stand between y 36 and y 170 (200 - 30), across 276 units (300 - 2 *
// 12).
constexpr double BAR_W = 300, BAR_H = 200, BAR_TOP = 36, BAR_BOTTOM = 30, BAR_SIDE = 12;

// A coordinate for an attribute, to a hundredth of a unit.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A value as data-values holds it: enough digits to read the number back
// as printed, and inf for the infinities.
std::string value(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// A tick's label in its shortest form.
std::string label_of(double tick) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", tick == 0 ? 0.0 : tick); // no "-0"
    return buf;
}

// A line of text at (x, y), escaped, styled by its class.
void text(std::string& out, double x, double y, const std::string& body, const char* anchor,
          const char* cls = "label") {
    out += "<text class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) +
           "\" text-anchor=\"" + anchor + "\">" + xml_text(body) + "</text>\n";
}

// Maps values onto a span of the picture, clamped to its ends.
struct Axis {
    // `from` may exceed `to`, which is how a y axis makes larger values lie higher. `low` must not
    // exceed `high`, as std::clamp requires.
    double low = 0, high = 1, from = 0, to = 1; // values low..high onto from..to
    double at(double v) const {
        // Infinities land on the edge here. A NaN passes through the clamp and is caught below, as
        // is the 0/0 of an empty range; both end up at `from`.
        v = std::clamp(v, low, high);
        // Halved, so that no difference of finite values overflows.
        double share = (v / 2 - low / 2) / (high / 2 - low / 2);
        return from + (std::isfinite(share) ? share : 0.0) * (to - from);
    }
};

// The range of `values` (finite ones only), widened to round numbers.
std::pair<double, double> rounded_range(const std::vector<double>& values) {
    // Starting inverted, the range stays inverted when no finite value is found, which the test
    // after the loop turns into 0 to 1.
    double low = INFINITY, high = -INFINITY;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (low > high) return {0, 1};
    // A single value gets room on both sides: 5 becomes 4 to 6.
    if (low == high) low -= 1, high += 1;
    // The ticks lie inside the range, so only their step is used, to round outward. For -80.4 to
    // 140.2 the step is 50 and the range becomes -100 to 150.
    std::vector<double> ticks = chart_ticks(low, high, 5);
    double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 0;
    if (!(step > 0) || !std::isfinite(step)) return {low, high};
    return {std::floor(low / step) * step, std::ceil(high / step) * step};
}

} // namespace

// Takes the first step of 1, 2, 5 or 10 times a power of ten that reaches the rough step. For 0 to
// 30 with count 5 the rough step is 6, so the step is 10 and the ticks are 0, 10, 20, 30. Returns
// an empty list when no sensible ticks exist, which callers must allow for.
std::vector<double> chart_ticks(double low, double high, int count) {
    std::vector<double> out;
    // Written as a negated comparison so that NaN is refused too; the difference of two finite
    // values can still overflow to infinity.
    if (!(high > low) || !std::isfinite(high - low) || count < 1) return out;
    double rough = (high - low) / count;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= rough) break;
    }
    // Counted in whole steps, so that a step lost in the rounding of large
    // values cannot hold the loop.
    double first = std::ceil(low / step - 1e-9), last = std::floor(high / step + 1e-9);
    // Bounds the count before the cast to int, and being negated also stops NaN.
    if (!(last - first <= 4.0 * count + 2)) return out;
    int steps = static_cast<int>(last - first);
    for (int i = 0; i <= steps; ++i) {
        double k = first + i;
        // Multiplying a negative zero would give -0, so zero is written out.
        out.push_back(k == 0 ? 0.0 : k * step);
    }
    return out;
}

// Ranges are settled first, since every later element is placed through the two axes. Grid, frame,
// bands and lines follow in that order, so the lines end on top. A chart with no points still gets
// its frame and labels.
std::string svg_line_chart(const LineChart& c) {
    std::vector<double> xs, ys;
    for (const ChartLine& l : c.lines) {
        for (const auto& [x, y] : l.points)
            xs.push_back(x), ys.push_back(y);
    }
    for (const ChartBand& b : c.bands) {
        // Both edges count towards the y range, so a band is not cut off when the range is taken
        // from the values.
        for (const auto& [x, low, high] : b.points)
            xs.push_back(x), ys.push_back(low), ys.push_back(high);
    }
    Axis ax{0, 1, LEFT, LINE_W - RIGHT};
    if (!xs.empty()) {
        ax.low = *std::min_element(xs.begin(), xs.end());
        ax.high = *std::max_element(xs.begin(), xs.end());
        // A single x would leave the axis without width; widened by one each way, it is drawn in
        // the middle.
        if (ax.high == ax.low) ax.low -= 1, ax.high += 1;
    }
    auto [y_low, y_high] = c.y_range ? *c.y_range : rounded_range(ys);
    // SVG's y grows downward, so the low value maps to the plot's bottom at 256 and the high one
    // to its top at 52.
    Axis ay{y_low, y_high, LINE_H - BOTTOM, TOP};

    std::string out = "<svg class=\"chart line-chart\" xmlns=\"http://www.w3.org/2000/svg\" "
                      "viewBox=\"0 0 " +
                      num(LINE_W) + " " + num(LINE_H) + "\" role=\"img\">\n";
    out += "<title>" + xml_text(c.title) + "</title>\n";
    text(out, LEFT, 20, c.title, "start", "title");
    // The legend under the title, one entry per band and line.
    double lx = LEFT;
    auto legend = [&](const std::string& name, const std::string& colour, bool band) {
        out += "<rect x=\"" + num(lx) + "\" y=\"30\" width=\"14\" height=\"" +
               (band ? std::string("10") : std::string("3")) + "\" fill=\"" + colour + "\"" +
               (band ? " fill-opacity=\"0.3\"" : "") +
               (band ? "" : " transform=\"translate(0,4)\"") + "/>\n";
        text(out, lx + 18, 39, name, "start");
        // The text's width is estimated at 7 units a byte, not measured. A three-letter name moves
        // the next entry on by 26 + 21 = 47 units.
        lx += 26 + 7.0 * static_cast<double>(name.size());
    };
    for (const ChartBand& b : c.bands)
        legend(b.name, b.colour, true);
    for (const ChartLine& l : c.lines)
        legend(l.name, l.colour, false);

    // Grid and ticks.
    for (double t : chart_ticks(ay.low, ay.high, 5)) {
        double y = ay.at(t);
        out += "<line class=\"grid\" x1=\"" + num(LEFT) + "\" x2=\"" + num(LINE_W - RIGHT) +
               "\" y1=\"" + num(y) + "\" y2=\"" + num(y) + "\"/>\n";
        text(out, LEFT - 6, y + 4, label_of(t), "end");
    }
    std::vector<double> x_ticks = chart_ticks(ax.low, ax.high, 8);
    for (double t : x_ticks) {
        // Short ranges give fractional steps: 1 to 3 has ticks every 0.5, and only 1, 2 and 3 are
        // labelled.
        if (t != std::floor(t)) continue; // the x axis counts games
        text(out, ax.at(t), LINE_H - BOTTOM + 16, label_of(t), "middle");
    }
    out += "<rect class=\"frame\" x=\"" + num(LEFT) + "\" y=\"" + num(TOP) + "\" width=\"" +
           num(LINE_W - LEFT - RIGHT) + "\" height=\"" + num(LINE_H - TOP - BOTTOM) + "\"/>\n";
    text(out, (LEFT + LINE_W - RIGHT) / 2, LINE_H - 6, c.x_label, "middle");
    out += "<text class=\"label\" transform=\"translate(14," + num((TOP + LINE_H - BOTTOM) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">" + xml_text(c.y_label) + "</text>\n";

    for (const ChartBand& b : c.bands) {
        if (b.points.empty()) continue;
        std::string points;
        // The outline runs along the upper edge left to right, then back along the lower edge, so
        // the polygon closes around the band. Joining both edges in the same direction would make
        // it cross itself.
        for (const auto& p : b.points)
            points += num(ax.at(p[0])) + "," + num(ay.at(p[2])) + " ";
        for (auto p = b.points.rbegin(); p != b.points.rend(); ++p)
            points += num(ax.at((*p)[0])) + "," + num(ay.at((*p)[1])) + " ";
        points.pop_back();
        out += "<polygon class=\"band\" data-series=\"" + xml_text(b.key) + "\" points=\"" +
               points + "\" fill=\"" + b.colour + "\" fill-opacity=\"0.25\"/>\n";
    }
    for (const ChartLine& l : c.lines) {
        if (l.points.empty()) continue;
        std::string points, values;
        for (const auto& [x, y] : l.points) {
            points += num(ax.at(x)) + "," + num(ay.at(y)) + " ";
            // The value is kept unclamped here, so one beyond the y range can still be read
            // although its point is drawn at the edge.
            values += value(y) + " ";
        }
        // Drops the trailing space; the skip of empty lines above guarantees there is one.
        points.pop_back();
        values.pop_back();
        out += "<polyline class=\"series\" data-series=\"" + xml_text(l.key) + "\" points=\"" +
               points + "\" data-values=\"" + values + "\" fill=\"none\" stroke=\"" + l.colour +
               "\" stroke-width=\"2\"/>\n";
        const auto& [x, y] = l.points.back();
        out += "<circle class=\"last\" cx=\"" + num(ax.at(x)) + "\" cy=\"" + num(ay.at(y)) +
               "\" r=\"3.5\" fill=\"" + l.colour + "\"><title>" + xml_text(l.name) + ": " +
               value(y) + "</title></circle>\n";
    }
    return out + "</svg>\n";
}

std::string svg_bar_chart(const BarChart& c) {
    int most = 0;
    for (int n : c.counts)
        most = std::max(most, n);
    // These ticks are not drawn and only help set the top of the scale. For a highest count of 7
    // they stop at 6, so the top is 7; when all counts are zero the top is 1, which keeps the axis
    // from having no height.
    std::vector<double> ticks = chart_ticks(0, std::max(most, 1), 4);
    double top = ticks.empty() ? 1 : std::max<double>(ticks.back(), most);
    Axis ay{0, top, BAR_H - BAR_BOTTOM, BAR_TOP};
    std::string out = "<svg class=\"chart bar-chart\" data-series=\"" + xml_text(c.key) +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(BAR_W) + " " +
                      num(BAR_H) + "\" role=\"img\">\n";
    out += "<title>" + xml_text(c.title) + "</title>\n";
    text(out, BAR_SIDE, 18, c.title, "start", "title");
    double y0 = ay.at(0);
    out += "<line class=\"axis\" x1=\"" + num(BAR_SIDE) + "\" x2=\"" + num(BAR_W - BAR_SIDE) +
           "\" y1=\"" + num(y0) + "\" y2=\"" + num(y0) + "\"/>\n";
    // If the lists differ in length, the surplus labels or counts are not drawn.
    size_t n = std::min(c.labels.size(), c.counts.size());
    double slot = n > 0 ? (BAR_W - 2 * BAR_SIDE) / static_cast<double>(n) : 0;
    for (size_t i = 0; i < n; ++i) {
        double x = BAR_SIDE + slot * static_cast<double>(i);
        double y = ay.at(c.counts[i]);
        // The bar takes the middle 70% of its slot, with 15% free on each side. Four bars have
        // slots of 69 units and bars 48.3 wide. A zero count gives a bar of no height, still with
        // its data attributes.
        out += "<rect class=\"bar\" data-label=\"" + xml_text(c.labels[i]) + "\" data-count=\"" +
               std::to_string(c.counts[i]) + "\" x=\"" + num(x + slot * 0.15) + "\" y=\"" + num(y) +
               "\" width=\"" + num(slot * 0.7) + "\" height=\"" + num(y0 - y) + "\" fill=\"" +
               c.colour + "\"><title>" + xml_text(c.labels[i]) + ": " +
               std::to_string(c.counts[i]) + "</title></rect>\n";
        // The count sits just above its bar and so moves with the bar's height; the label below
        // keeps a fixed line under the axis.
        text(out, x + slot / 2, y - 3, std::to_string(c.counts[i]), "middle", "count");
        text(out, x + slot / 2, BAR_H - BAR_BOTTOM + 14, c.labels[i], "middle");
    }
    return out + "</svg>\n";
}

} // namespace referee
