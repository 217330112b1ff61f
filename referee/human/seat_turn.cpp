/*
 * Keeps a SeatTurn up to date from the referee's text commands, one line a call. POSITION,
 * SETSTATE and TIME each fill their own part of the turn, while GO sets `asked`, which stays set
 * until the caller clears it. The returned text, if not empty, is the reply to send.
 */
#include "referee/human/seat_turn.h"

#include <charconv>
#include <vector>

namespace referee {

namespace {

// The blank-separated words of a line.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

template <typename T> bool number(std::string_view text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be used up: as an int "12" passes, "12x" and "1.5" fail.
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string_view read_seat_command(std::string_view line, SeatTurn& turn) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> w = words_of(line);
    if (w.empty()) return {};
    if (w[0] == "ISREADY") return "READYOK\n";
    if (w[0] == "GO") {
        turn.asked = true;
    } else if (w[0] == "POSITION" && w.size() == 33) {
        // Read into a local array first, so a bad number at a late stone leaves the old position
        // whole. The 33 words are the command and 16 pairs.
        StonePos stones[16];
        for (int i = 0; i < 16; ++i) {
            if (!number(w[1 + 2 * i], stones[i].x) || !number(w[2 + 2 * i], stones[i].y)) return {};
        }
        std::copy(std::begin(stones), std::end(stones), std::begin(turn.state.stones));
    } else if (w[0] == "SETSTATE" && w.size() == 5) {
        int shot = 0, end = 0, hammer = 0;
        if (!number(w[1], shot) || !number(w[2], end) || !number(w[4], hammer)) return {};
        turn.state.shot_index = shot;
        turn.state.current_end = end;
        turn.end = end;
        turn.has_hammer = hammer == 1;
    } else if (w[0] == "TIME" && w.size() == 3) {
        double left = 0, limit = 0;
        if (!number(w[1], left) || !number(w[2], limit)) return {};
        turn.game_left = left;
        turn.shot_limit = limit;
    }
    return {};
}

// For seat A, has_hammer false gives B.
Side hammer_of(const SeatTurn& turn) {
    return turn.has_hammer ? turn.seat : other(turn.seat);
}

} // namespace referee
