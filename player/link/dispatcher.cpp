#include "link/dispatcher.h"

#include "link/token_reader.h"
#include "rules/shot_decision.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t TOKEN_SIZE = 1024;

// ASCII case-insensitive equality of whole words, independent of the locale.
bool same_word(const char* a, const char* b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(*a) != lower(*b)) return false;
    }
    return *a == *b;
}

bool set_position(GameState& state, const char* line) {
    char buffer[TOKEN_SIZE];
    for (int32_t i = 0; i < 16; ++i) {
        // Each value is stored as soon as it is read, so a missing argument
        // keeps everything stored before it.
        if (!get_token(buffer, TOKEN_SIZE, line, 2 * i + 1)) return false;
        state.stones[i].x = read_float(buffer);
        if (!get_token(buffer, TOKEN_SIZE, line, 2 * i + 2)) return false;
        state.stones[i].y = read_float(buffer);
    }
    return true;
}

bool set_state(GameState& state, const char* line) {
    char buffer[TOKEN_SIZE];
    if (!get_token(buffer, TOKEN_SIZE, line, 1)) return false;
    state.shot_index = read_int(buffer);
    if (!get_token(buffer, TOKEN_SIZE, line, 2)) return false;
    state.current_end = read_int(buffer);
    if (!get_token(buffer, TOKEN_SIZE, line, 3)) return false;
    set_regular_ends(state, read_int(buffer));
    if (!get_token(buffer, TOKEN_SIZE, line, 4)) return false;
    set_has_hammer(state, read_int(buffer) == 1);
    return true;
}

bool set_score(GameState& state, const char* line) {
    char buffer[TOKEN_SIZE];
    if (!get_token(buffer, TOKEN_SIZE, line, 1)) return false;
    // end_scores has ten entries; an end outside them has nowhere to go.
    if (state.current_end >= 0 && state.current_end < 10)
        state.end_scores[state.current_end] = read_int(buffer);
    return true;
}

// The whole of `token` as a finite number of seconds, not negative.
bool read_seconds(const char* token, double& value) {
    const char* end = token + std::strlen(token);
    auto r = std::from_chars(token, end, value);
    return token != end && r.ec == std::errc{} && r.ptr == end && value >= 0.0 && value < 1e9;
}

// TIME <seconds left in the game> <seconds for this shot>: the server's
// clock for the next GO. A line that does not read as two such numbers is
// ignored like any unknown line.
void set_time(SearchPlayer& search, const char* line) {
    char left[TOKEN_SIZE], shot[TOKEN_SIZE];
    double l, s;
    if (!get_token(left, TOKEN_SIZE, line, 1) || !get_token(shot, TOKEN_SIZE, line, 2)) return;
    if (!read_seconds(left, l) || !read_seconds(shot, s)) return;
    search.told_left = l;
    search.told_shot = s;
}

void reply_bestshot(const GameState& state, const SimulatorApi& api, Output& out,
                    SearchPlayer* search) {
    ShotVector vec{};
    if (search)
        search_shot(api, state, *search, vec, out);
    else
        decide_shot(api, state, vec, out);
    char buffer[TOKEN_SIZE];
    format_bestshot(buffer, sizeof buffer, vec);
    out.reply(buffer);
}

// Carries out one line that has no line end left in it.
bool handle_line(GameState& state, const SimulatorApi& api, Output& out, const char* line,
                 SearchPlayer* search) {
    char cmd[TOKEN_SIZE];
    get_token(cmd, TOKEN_SIZE, line, 0);
    if (same_word(cmd, "NEWGAME")) {
        // What a server asked of the last game does not hold for this one.
        if (search) search->send_info = false;
        return true;
    }
    if (same_word(cmd, "ISREADY")) {
        reset_game_state(state);
        if (search) new_search_game(*search);
        out.reply("READYOK");
        return true;
    }
    if (same_word(cmd, "POSITION")) return set_position(state, line);
    if (same_word(cmd, "SETSTATE")) return set_state(state, line);
    if (same_word(cmd, "GO")) {
        reply_bestshot(state, api, out, search);
        return true;
    }
    if (same_word(cmd, "SCORE")) return set_score(state, line);
    // Only the search keeps time and says what it thinks; to the rule set
    // TIME and SENDINFO are unknown words.
    if (same_word(cmd, "TIME") && search) set_time(*search, line);
    if (same_word(cmd, "SENDINFO") && search) search->send_info = true;
    return true;
}

// Appends the fixed-point text of `value` with six decimals, as %f would.
char* append_fixed(char* p, char* end, double value) {
    return std::to_chars(p, end, value, std::chars_format::fixed, 6).ptr;
}

} // namespace

bool handle_message(GameState& state, const SimulatorApi& api, Output& out, char* text,
                    SearchPlayer* search) {
    // The received text goes out as it came, line ends and all.
    out.diagnostic("recieved: ", text);
    bool ok = true;
    for (char* line = text; line != nullptr;) {
        char* next = cut_line_end(line);
        ok = handle_line(state, api, out, line, search) && ok;
        line = next;
    }
    return ok;
}

// to_chars rather than snprintf: it never looks at the locale.
void format_bestshot(char* reply, size_t size, const ShotVector& vec) {
    char text[128]; // the longest reply is 108 characters
    char* end = text + sizeof text;
    char* p = text;
    std::memcpy(p, "BESTSHOT ", 9);
    p = append_fixed(p + 9, end, static_cast<double>(vec.x));
    *p++ = ' ';
    p = append_fixed(p, end, static_cast<double>(vec.y));
    *p++ = ' ';
    p = std::to_chars(p, end, static_cast<unsigned>(vec.spin)).ptr;
    *p = '\0';
    std::snprintf(reply, size, "%s", text);
}
