#include "referee/report/svg_end_diagram.h"

#include "curling/sheet.h"
#include "referee/report/palette.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace referee {

namespace {

using namespace physics;

constexpr double HEADER = 2.6; // metres above the sheet for the title and legend lines
// The most bytes of a player's command a legend line shows: more would run
// past the picture's edge at the legend's size.
constexpr size_t MAX_NAME_BYTES = 34;

// Where sheet x lies across the picture. The sheet's frame is a top view
// with stones travelling toward smaller y; seen from the delivering end, as
// the thrower sees it, larger x lies to the left, so the picture runs x from
// right to left and a clockwise stone curls to the right as it does on ice.
double across(double x) {
    return SHEET_WIDTH - x;
}

// A number for an attribute, to a tenth of a millimetre.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// A single-precision value in its shortest digits, which read back to it.
std::string exact(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The code point of the UTF-8 sequence at `text[i]` and its length, or -1
// and 1 for a byte that does not start a well-formed sequence.
std::pair<long, size_t> decode_utf8(const std::string& text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) return {b, 1};
    size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 ? 2 : 0;
    if (length == 0 || b > 0xf4 || i + length > text.size()) return {-1, 1};
    long cp = b & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return {-1, 1};
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr long least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return {-1, 1};
    return {cp, length};
}

bool allowed_in_xml(long cp) {
    if (cp < 0x20) return cp == 0x9 || cp == 0xa || cp == 0xd;
    return cp != 0xfffe && cp != 0xffff;
}

const char* stone_colour(Side s) {
    return s == Side::A ? STONE_A_COLOUR : STONE_B_COLOUR;
}

// "B (yellow)".
std::string side_colour_name(Side s) {
    return s == Side::A ? "A (red)" : "B (yellow)";
}

// A long name keeps its start (where a short command has its program's
// name), then an ellipsis; the cut never falls inside a UTF-8 sequence.
std::string fit_name(const std::string& name) {
    if (name.size() <= MAX_NAME_BYTES) return name;
    size_t to = MAX_NAME_BYTES - 1;
    while (to > 0 && (static_cast<unsigned char>(name[to]) & 0xc0) == 0x80)
        --to;
    return name.substr(0, to) + "\u2026";
}

std::string side_name(const GameRecord& r, Side s) {
    return side_colour_name(s) + ": " + fit_name(r.players[index_of(s)]);
}

// What the title says of an end's score.
std::string end_summary(const EndRecord& end) {
    std::string points =
        "A " + std::to_string(end.points[0]) + ", B " + std::to_string(end.points[1]);
    std::string what = "blank end";
    for (Side side : {Side::A, Side::B}) {
        int n = end.points[index_of(side)];
        if (n > 0) {
            what = std::string(1, letter(side)) + " scores " + std::to_string(n);
            break;
        }
    }
    return "End " + std::to_string(end.number + 1) + ": " + what + " (" + points + ")";
}

void line(std::string& out, double x1, double y1, double x2, double y2, const char* cls,
          double width) {
    out += "<line class=\"" + std::string(cls) + "\" x1=\"" + num(x1) + "\" y1=\"" + num(y1) +
           "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" stroke=\"" + LINE_COLOUR +
           "\" stroke-width=\"" + num(width) + "\"/>\n";
}

void text(std::string& out, double x, double y, double size, const std::string& body,
          const char* cls, const char* anchor = "start") {
    out += "<text class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) +
           "\" font-family=\"sans-serif\" font-size=\"" + num(size) + "\" fill=\"#222\"";
    if (std::string_view(anchor) != "start") out += " text-anchor=\"" + std::string(anchor) + "\"";
    out += ">";
    out += xml_text(body);
    out += "</text>\n";
}

} // namespace

std::string xml_text(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        auto [cp, length] = decode_utf8(in, i);
        if (cp < 0 || !allowed_in_xml(cp)) {
            out += "\xef\xbf\xbd";
        } else if (cp == '<') {
            out += "&lt;";
        } else if (cp == '>') {
            out += "&gt;";
        } else if (cp == '&') {
            out += "&amp;";
        } else if (cp == '"') {
            out += "&quot;";
        } else if (cp == '\'') {
            out += "&apos;";
        } else {
            out.append(in, i, length);
        }
        i += length;
    }
    return out;
}

std::string svg_end_diagram(const GameRecord& r, size_t end_index) {
    const EndRecord& end = r.ends.at(end_index);
    std::array<StonePos, 16> stones{};
    if (!end.shots.empty()) stones = end.shots.back().stones;

    // The house fills the picture: from just behind the back line to a
    // little in front of the house, further when a stone lies beyond it.
    const double view_top = BACK_LINE_Y - 0.5;
    double bottom = TEE_Y + RING_RADII[0] + 0.5;
    for (const StonePos& p : stones) {
        if (in_play(p)) bottom = std::max(bottom, p.y + STONE_RADIUS + 0.2);
    }
    const double left = -0.1, width = SHEET_WIDTH + 0.2;
    const double top = view_top - HEADER, height = bottom - top;
    const double px_per_metre = 120;

    std::array<int, 2> total{}; // by side, from the score the game started with
    if (r.start) total = r.start->score;
    for (size_t e = 0; e <= end_index; ++e) {
        for (int side = 0; side < 2; ++side)
            total[side] += r.ends[e].points[side];
    }
    std::string title = end_summary(end);

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + num(left) + " " + num(top) +
           " " + num(width) + " " + num(height) + "\" width=\"" + num(width * px_per_metre) +
           "\" height=\"" + num(height * px_per_metre) + "\">\n";
    out += "<title>" + xml_text(title) + "</title>\n";
    out += "<desc>The sheet seen from above, from the delivering end: the house at the top, stones "
           "travel up the picture, and a clockwise stone curls to the right. In metres, a stone "
           "at sheet (x, y) is drawn at cx = " +
           num(SHEET_WIDTH) + " - x, cy = y; data-x and data-y hold its position exactly.</desc>\n";
    out += "<rect class=\"paper\" x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" +
           num(width) + "\" height=\"" + num(height) + "\" fill=\"#ffffff\"/>\n";
    out += "<rect class=\"sheet\" x=\"0\" y=\"" + num(view_top) + "\" width=\"" + num(SHEET_WIDTH) +
           "\" height=\"" + num(bottom - view_top) + "\" fill=\"" + ICE_COLOUR +
           "\" stroke=\"#888\" stroke-width=\"0.02\"/>\n";
    for (int i = 0; i < 4; ++i) {
        out += "<circle class=\"ring\" cx=\"" + num(across(TEE_X)) + "\" cy=\"" + num(TEE_Y) +
               "\" r=\"" + num(RING_RADII[i]) + "\" fill=\"" + RING_COLOURS[i] + "\" stroke=\"" +
               RING_EDGE_COLOUR + "\" stroke-width=\"0.012\"/>\n";
    }
    line(out, across(TEE_X), view_top, across(TEE_X), bottom, "centre-line", 0.015);
    line(out, 0, TEE_Y, SHEET_WIDTH, TEE_Y, "tee-line", 0.015);
    line(out, 0, BACK_LINE_Y, SHEET_WIDTH, BACK_LINE_Y, "back-line", 0.015);
    text(out, SHEET_WIDTH - 0.05, BACK_LINE_Y - 0.06, 0.16, "back line", "line-label", "end");
    text(out, SHEET_WIDTH - 0.05, TEE_Y - 0.06, 0.16, "tee line", "line-label", "end");
    if (bottom > HOG_LINE_Y) {
        line(out, 0, HOG_LINE_Y, SHEET_WIDTH, HOG_LINE_Y, "hog-line", 0.1);
        text(out, SHEET_WIDTH - 0.05, HOG_LINE_Y - 0.08, 0.16, "hog line", "line-label", "end");
    }

    // The stones that count: the scoring side's nearest to the tee, as many
    // as it scored.
    Side scorer = end.points[0] > 0 ? Side::A : Side::B;
    int points = end.points[index_of(scorer)];
    std::vector<std::pair<double, int>> nearest;
    for (int slot = 0; slot < 16; ++slot) {
        const StonePos& p = stones[slot];
        if (in_play(p) && side_to_deliver(end.hammer, slot) == scorer) {
            nearest.push_back({std::hypot(p.x - TEE_X, p.y - TEE_Y), slot});
        }
    }
    std::sort(nearest.begin(), nearest.end());
    if (static_cast<int>(nearest.size()) > points) nearest.resize(static_cast<size_t>(points));

    const double band = STONE_BAND_SHARE * STONE_RADIUS;
    for (int slot = 0; slot < 16; ++slot) {
        const StonePos& p = stones[slot];
        if (!in_play(p)) continue;
        Side side = side_to_deliver(end.hammer, slot);
        const char* s = side == Side::A ? "a" : "b";
        bool counts = std::any_of(nearest.begin(), nearest.end(),
                                  [slot](const auto& n) { return n.second == slot; });
        if (counts) {
            out += "<circle class=\"counting\" data-slot=\"" + std::to_string(slot) + "\" cx=\"" +
                   num(across(p.x)) + "\" cy=\"" + num(p.y) + "\" r=\"" +
                   num(STONE_RADIUS + 0.075) + "\" fill=\"none\" stroke=\"" + COUNTING_COLOUR +
                   "\" stroke-width=\"0.04\"/>\n";
        }
        // The band is a stroke centred on the circle's edge, so the stone's
        // outer edge stays at its radius.
        out += "<circle class=\"stone side-" + std::string(s) + "\" data-slot=\"" +
               std::to_string(slot) + "\" data-x=\"" + exact(p.x) + "\" data-y=\"" + exact(p.y) +
               "\" data-side=\"" + letter(side) + "\" cx=\"" + num(across(p.x)) + "\" cy=\"" +
               num(p.y) + "\" r=\"" + num(STONE_RADIUS - band / 2) + "\" fill=\"" +
               stone_colour(side) + "\" stroke=\"" + STONE_BAND_COLOUR + "\" stroke-width=\"" +
               num(band) + "\"/>\n";
    }

    double y = top + 0.34;
    text(out, 0, y, 0.28, title, "score");
    text(out, 0, y += 0.27, 0.16, "View from the delivering end: clockwise curls right", "view");
    text(out, 0, y += 0.3, 0.2,
         "Game after end " + std::to_string(end.number + 1) + ": A " + std::to_string(total[0]) +
             ", B " + std::to_string(total[1]),
         "total");
    // This end's hammer and, on a line of its own so that it fits, the next's.
    text(out, 0, y += 0.28, 0.2,
         "Hammer in end " + std::to_string(end.number + 1) + ": " + side_colour_name(end.hammer),
         "hammer");
    if (end_index + 1 < r.ends.size()) {
        Side next = next_hammer(end.hammer, end.points[0], end.points[1]);
        text(out, 0, y += 0.28, 0.2,
             "Hammer in end " + std::to_string(end.number + 2) + ": " + side_colour_name(next),
             "hammer");
    }
    for (Side side : {Side::A, Side::B}) {
        y += 0.3;
        out += "<circle class=\"swatch\" cx=\"0.1\" cy=\"" + num(y - 0.07) + "\" r=\"" +
               num(0.1 - 0.015) + "\" fill=\"" + stone_colour(side) + "\" stroke=\"" +
               STONE_BAND_COLOUR + "\" stroke-width=\"0.03\"/>\n";
        text(out, 0.28, y, 0.2, side_name(r, side), side == Side::A ? "legend-a" : "legend-b");
    }
    if (points > 0) {
        y += 0.3;
        out += "<circle class=\"swatch-counting\" cx=\"0.1\" cy=\"" + num(y - 0.07) +
               "\" r=\"0.09\" fill=\"none\" stroke=\"" + COUNTING_COLOUR +
               "\" stroke-width=\"0.03\"/>\n";
        text(out, 0.28, y, 0.2,
             std::string(points == 1 ? "ringed: the stone that counts for "
                                     : "ringed: the stones that count for ") +
                 letter(scorer),
             "legend-counting");
    }
    out += "</svg>\n";
    return out;
}

} // namespace referee
