// Charts drawn as inline SVG for the report page, with no script and nothing
// fetched: lines over a shared x axis with an optional band (an interval
// around a line), and bars. Each drawn line is a
// <polyline class="series" data-series=KEY data-values="y1 y2 ...">, each
// band a <polygon class="band" data-series=KEY>, each bar a
// <rect class="bar" data-label data-count>, so a reader of the page (or a
// test) finds the numbers behind what is drawn.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace referee {

struct ChartLine {
    std::string name;                          // for the legend
    std::string key;                           // data-series
    std::string colour;                        // a CSS colour
    std::vector<std::array<double, 2>> points; // x and y, x rising
};

struct ChartBand {
    std::string name, key, colour;
    std::vector<std::array<double, 3>> points; // x, low and high, x rising
};

struct LineChart {
    std::string title, x_label, y_label;
    std::vector<ChartBand> bands; // drawn under the lines
    std::vector<ChartLine> lines;
    // The y range drawn; values beyond it (infinities included) are drawn at
    // its edge. None: the range of the values, widened to round numbers.
    std::optional<std::pair<double, double>> y_range;
};

std::string svg_line_chart(const LineChart& chart);

struct BarChart {
    std::string title, key, colour;
    std::vector<std::string> labels; // under each bar
    std::vector<int> counts;         // as many as labels
};

std::string svg_bar_chart(const BarChart& chart);

// Round tick values from `low` to `high`, about `count` of them, on steps of
// 1, 2 or 5 times a power of ten.
std::vector<double> chart_ticks(double low, double high, int count);

} // namespace referee
