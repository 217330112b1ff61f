/*
 * Writes the line piece by piece into a local buffer through a bounded appender, holding
 * coordinates and win chance to their ranges on the way, then copies what fits to the caller.
 * Sending formats into a stack buffer first and hands it over as one reply.
 */
#include "search/info_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Centre to centre, two stones touching, and a little more for hits aimed
// at a stone's side.
constexpr float HIT_REACH = 0.30f;

// Writes stop at `end`: text is cut there, and a number that does not fit leaves p at `end`, so
// whatever follows adds nothing.
struct Appender {
    char* p;
    char* end;
    void text(const char* s) {
        const size_t n = std::min(std::strlen(s), static_cast<size_t>(end - p));
        std::memcpy(p, s, n);
        p += n;
    }
    void fixed(double v, int decimals) {
        p = std::to_chars(p, end, v, std::chars_format::fixed, decimals).ptr;
    }
    void whole(uint64_t v) { p = std::to_chars(p, end, v).ptr; }
};

// The slot of the delivered stone in play nearest (x, y) within HIT_REACH,
// else -1.
int stone_hit(const GameState& state, float x, float y) {
    int best = -1;
    float best_d2 = HIT_REACH * HIT_REACH;
    // Slots fill in delivery order, so with shot_index 5 only slots 0 to 4 are looked at; the
    // clamp keeps i inside the array.
    for (int i = 0; i < std::clamp(state.shot_index, 0, 16); ++i) {
        const StonePos s = state.stones[i];
        if (s.x == 0.0f && s.y == 0.0f) continue;
        const float d2 = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
        // A stone exactly at the reach still counts, and of two equally near the higher slot wins.
        if (d2 <= best_d2) best = i, best_d2 = d2;
    }
    return best;
}

} // namespace

void format_info_line(char* line, size_t size, const GameState& state, const ShotCall& call,
                      double win, uint64_t nodes, double seconds) {
    char text[256];
    // One byte is held back for the closing zero.
    Appender a{text, text + sizeof text - 1};
    a.text("INFO kind ");
    a.text(call.kind);
    a.text(" target ");
    a.fixed(std::clamp(static_cast<double>(call.target.x), 0.0, 4.75), 3);
    a.text(" ");
    a.fixed(std::clamp(static_cast<double>(call.target.y), 0.0, 40.0), 3);
    const int stone = call.power > 0.0f ? stone_hit(state, call.target.x, call.target.y) : -1;
    if (stone >= 0) {
        a.text(" stone ");
        a.whole(static_cast<uint64_t>(stone));
    }
    a.text(" weight ");
    a.fixed(std::max(0.0, static_cast<double>(call.power)), 2);
    a.text(call.target.spin ? " spin 1 win " : " spin 0 win ");
    a.fixed(std::clamp(win, 0.0, 1.0), 3);
    a.text(" nodes ");
    a.whole(nodes);
    a.text(" time ");
    a.fixed(std::max(0.0, seconds), 3);
    a.text("\n");
    *a.p = '\0';
    // `size` must be at least 1, as the zero takes the last byte.
    const size_t n = std::min(static_cast<size_t>(a.p - text), size - 1);
    std::memcpy(line, text, n);
    line[n] = '\0';
}

void send_info_line(Output& out, const GameState& state, const ShotCall& call, double win,
                    uint64_t nodes, double seconds) {
    char line[256];
    format_info_line(line, sizeof line, state, call, win, nodes, seconds);
    out.reply(line);
}
