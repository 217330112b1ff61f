#include "referee/report/svg_end_diagram.h"

#include "curling/sheet.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace referee {

namespace {

using namespace physics;

constexpr const char* RED = "#d62828";
constexpr const char* YELLOW = "#f2c12e";
constexpr double HEADER = 1.5; // metres above the sheet for the title lines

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

std::string side_name(const GameRecord& r, Side s) {
    return std::string(1, letter(s)) + " (" + (s == Side::A ? "red" : "yellow") +
           "): " + (s == Side::A ? r.player_a : r.player_b);
}

// What the title says of an end's score.
std::string end_summary(const EndRecord& end) {
    std::string points =
        "A " + std::to_string(end.points_a) + ", B " + std::to_string(end.points_b);
    std::string what = end.points_a > 0   ? "A scores " + std::to_string(end.points_a)
                       : end.points_b > 0 ? "B scores " + std::to_string(end.points_b)
                                          : std::string("blank end");
    return "End " + std::to_string(end.number + 1) + ": " + what + " (" + points + ")";
}

void line(std::string& out, double x1, double y1, double x2, double y2, const char* cls,
          double width) {
    out += "<line class=\"" + std::string(cls) + "\" x1=\"" + num(x1) + "\" y1=\"" + num(y1) +
           "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" stroke=\"#1d3557\" stroke-width=\"" +
           num(width) + "\"/>\n";
}

void text(std::string& out, double x, double y, double size, const std::string& body,
          const char* cls) {
    out += "<text class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) +
           "\" font-family=\"sans-serif\" font-size=\"" + num(size) + "\" fill=\"#222\">" +
           xml_text(body) + "</text>\n";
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

    // The sheet from its back to a little past the hog line, longer when a
    // stone lies further out.
    double bottom = HOG_LINE_Y + VIEW_PAST_HOG;
    for (const StonePos& p : stones) {
        if (in_play(p)) bottom = std::max(bottom, p.y + STONE_RADIUS + 0.2);
    }
    double left = -0.1, top = -HEADER, width = SHEET_WIDTH + 0.2, height = bottom - top;
    const double px_per_metre = 60;

    int total_a = 0, total_b = 0;
    for (size_t e = 0; e <= end_index; ++e) {
        total_a += r.ends[e].points_a;
        total_b += r.ends[e].points_b;
    }
    std::string title = end_summary(end);

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + num(left) + " " + num(top) +
           " " + num(width) + " " + num(height) + "\" width=\"" + num(width * px_per_metre) +
           "\" height=\"" + num(height * px_per_metre) + "\">\n";
    out += "<title>" + xml_text(title) + "</title>\n";
    out += "<desc>Sheet coordinates in metres: a stone at (x, y) is drawn at cx = x, cy = y; "
           "data-x and data-y hold its position exactly.</desc>\n";
    out += "<rect class=\"sheet\" x=\"0\" y=\"0\" width=\"" + num(SHEET_WIDTH) + "\" height=\"" +
           num(bottom) + "\" fill=\"#f4f8fb\" stroke=\"#888\" stroke-width=\"0.02\"/>\n";
    static constexpr const char* ring_fill[4] = {"#3a6ea5", "#ffffff", "#c0392b", "#ffffff"};
    for (int i = 0; i < 4; ++i) {
        out += "<circle class=\"ring\" cx=\"" + num(TEE_X) + "\" cy=\"" + num(TEE_Y) + "\" r=\"" +
               num(RING_RADII[i]) + "\" fill=\"" + ring_fill[i] +
               "\" stroke=\"#555\" stroke-width=\"0.01\"/>\n";
    }
    line(out, TEE_X, 0, TEE_X, bottom, "centre-line", 0.015);
    line(out, 0, TEE_Y, SHEET_WIDTH, TEE_Y, "tee-line", 0.015);
    line(out, 0, BACK_LINE_Y, SHEET_WIDTH, BACK_LINE_Y, "back-line", 0.015);
    line(out, 0, HOG_LINE_Y, SHEET_WIDTH, HOG_LINE_Y, "hog-line", 0.1);

    for (int slot = 0; slot < 16; ++slot) {
        const StonePos& p = stones[slot];
        if (!in_play(p)) continue;
        Side side = side_to_deliver(end.hammer, slot);
        const char* s = side == Side::A ? "a" : "b";
        out += "<circle class=\"stone side-" + std::string(s) + "\" data-slot=\"" +
               std::to_string(slot) + "\" data-x=\"" + exact(p.x) + "\" data-y=\"" + exact(p.y) +
               "\" data-side=\"" + letter(side) + "\" cx=\"" + num(p.x) + "\" cy=\"" + num(p.y) +
               "\" r=\"" + num(STONE_RADIUS) + "\" fill=\"" + (side == Side::A ? RED : YELLOW) +
               "\" stroke=\"#333\" stroke-width=\"0.02\"/>\n";
    }

    text(out, 0, top + 0.35, 0.28, title, "score");
    text(out, 0, top + 0.7, 0.2,
         "Game after this end: A " + std::to_string(total_a) + ", B " + std::to_string(total_b) +
             "; hammer: " + letter(end.hammer),
         "total");
    for (Side side : {Side::A, Side::B}) {
        double y = top + (side == Side::A ? 1.0 : 1.25);
        out += "<circle class=\"swatch\" cx=\"0.08\" cy=\"" + num(y - 0.055) +
               "\" r=\"0.08\" fill=\"" + (side == Side::A ? RED : YELLOW) +
               "\" stroke=\"#333\" stroke-width=\"0.01\"/>\n";
        text(out, 0.22, y, 0.16, side_name(r, side), side == Side::A ? "legend-a" : "legend-b");
    }
    out += "</svg>\n";
    return out;
}

} // namespace referee
