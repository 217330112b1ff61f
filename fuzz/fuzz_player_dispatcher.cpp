// Fuzz target: the player's command dispatcher fed arbitrary sequences of
// reads, with the simulator test double linked in as its library.
//
// Input: the first byte is a separator; the rest, split at it, is the
// sequence of reads. A piece longer than one read can be (1023 bytes) comes
// as several reads, as the message loop would see a long stream. Each read is
// handed on as the loop hands it: terminated, so the text is its bytes up to
// the first zero byte. The buffer is exactly that long, so any reach past the
// terminator is an out-of-bounds read.
//
// A model of the wire protocol, written apart from the dispatcher, follows
// every read. Afterwards the game state must equal the model's byte for byte
// (so the padding is still zero, aux_flag is 0 or 1, and every field holds a
// value some command wrote into it), each result must say whether a command
// lacked an argument, and the replies must be those the commands ask for.
#include "link/dispatcher.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The test double's entry points (tests/double/simulator_double.c), declared
// with the player's records, whose layouts are the double's byte for byte.
extern "C" {
int Simulation(GameState* state, ShotVector shot, float spread, SimFrame* trace,
               int trace_capacity);
int CreateShot(ShotTarget target, ShotVector* out);
int CreateHitShot(ShotTarget target, float power, ShotVector* out);
int GetScore(const GameState* state);
}

namespace {

constexpr size_t MAX_READ = 1023; // the loop asks for one byte less than its buffer

std::vector<std::string> sent; // replies written since the last read

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_player_dispatcher: %s\n", what);
    std::abort();
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_word(std::string_view token, std::string_view name) {
    if (token.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (lower(token[i]) != lower(name[i])) return false;
    return true;
}

// Blank-separated tokens: leading blanks skipped, a run of blanks one
// separator, and blanks at the end of the line leave one empty token.
std::vector<std::string> tokens_of(std::string_view line) {
    size_t p = line.find_first_not_of(' ');
    line.remove_prefix(p == std::string_view::npos ? line.size() : p);
    std::vector<std::string> tokens;
    for (;;) {
        size_t blank = line.find(' ');
        tokens.emplace_back(line.substr(0, blank));
        if (blank == std::string_view::npos) return tokens;
        size_t next = line.find_first_not_of(' ', blank);
        line.remove_prefix(next == std::string_view::npos ? line.size() : next);
    }
}

float as_float(const std::string& token) {
    return static_cast<float>(std::strtod(token.c_str(), nullptr));
}

int32_t as_int(const std::string& token) {
    long long value = std::strtoll(token.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// What the game server's commands leave behind, as the protocol states it.
struct Model {
    GameState state{};
    std::vector<std::string> replies; // expected since the last read; "GO" stands for a BESTSHOT
};

// Carries out one line on the model; false when an argument was missing.
bool model_line(Model& m, std::string_view line) {
    const std::vector<std::string> t = tokens_of(line);
    const std::string& cmd = t[0];
    GameState& s = m.state;
    if (is_word(cmd, "ISREADY")) {
        s = GameState{}; // the padding too: the live record's is zero and must stay so
        m.replies.emplace_back("READYOK");
    } else if (is_word(cmd, "POSITION")) {
        for (size_t n = 1; n <= 32; ++n) {
            if (n >= t.size()) return false;
            float& coordinate = n % 2 ? s.stones[(n - 1) / 2].x : s.stones[(n - 1) / 2].y;
            coordinate = as_float(t[n]);
        }
    } else if (is_word(cmd, "SETSTATE")) {
        // The third value is the number of regular ends (regular_ends()).
        int32_t* fields[3] = {&s.shot_index, &s.current_end, &s.aux_value};
        for (size_t n = 1; n <= 3; ++n) {
            if (n >= t.size()) return false;
            *fields[n - 1] = as_int(t[n]);
        }
        if (t.size() <= 4) return false;
        set_has_hammer(s, as_int(t[4]) == 1);
    } else if (is_word(cmd, "SCORE")) {
        if (t.size() < 2) return false;
        if (s.current_end >= 0 && s.current_end < 10) s.end_scores[s.current_end] = as_int(t[1]);
    } else if (is_word(cmd, "GO")) {
        m.replies.emplace_back("GO");
    }
    return true;
}

// Every line of the text in order, lines ended by CR or LF.
bool model_text(Model& m, std::string_view text) {
    bool ok = true;
    for (;;) {
        size_t end = text.find_first_of("\r\n");
        ok = model_line(m, text.substr(0, end)) && ok;
        if (end == std::string_view::npos) return ok;
        text.remove_prefix(end + 1);
    }
}

// Digits, a point and exactly six decimals, with an optional leading minus.
bool is_fixed6(std::string_view s) {
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    size_t point = s.find('.');
    if (point == 0 || point == std::string_view::npos || s.size() - point - 1 != 6) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != point && (s[i] < '0' || s[i] > '9')) return false;
    return true;
}

// "BESTSHOT %f %f %d" with the spin byte read as 0 to 255.
bool is_bestshot(const std::string& reply) {
    std::vector<std::string> t = tokens_of(reply);
    if (t.size() != 4 || t[0] != "BESTSHOT" || !is_fixed6(t[1]) || !is_fixed6(t[2])) return false;
    if (t[3].empty() || t[3].size() > 3 || t[3].find_first_not_of("0123456789") != t[3].npos)
        return false;
    return (t[3] == "0" || t[3][0] != '0') && std::atoi(t[3].c_str()) <= 255;
}

// The dispatcher's way out: replies are kept, diagnostic lines dropped.
struct SentReplies final : Output {
    bool reply(const char* text) override {
        sent.emplace_back(text);
        return true;
    }
    void diagnostic(std::string_view, std::string_view) override {}
};

// Hands one read to the dispatcher and to the model, and compares them.
void one_read(GameState& state, const SimulatorApi& api, Model& model, std::string_view read) {
    std::unique_ptr<char[]> text(new char[read.size() + 1]);
    std::memcpy(text.get(), read.data(), read.size());
    text[read.size()] = '\0';
    // The dispatcher cuts the text in place, so the model reads it first.
    sent.clear();
    model.replies.clear();
    const bool expected = model_text(model, std::string(text.get()));
    SentReplies out;
    const bool result = handle_message(state, api, out, text.get());

    if (result != expected) fail("result differs from the model");
    if (std::memcmp(&state, &model.state, sizeof state) != 0) fail("game state differs");
    if (sent.size() != model.replies.size()) fail("wrong number of replies");
    for (size_t i = 0; i < sent.size(); ++i) {
        const bool ok = model.replies[i] == "GO" ? is_bestshot(sent[i]) : sent[i] == "READYOK";
        if (!ok) fail("wrong reply");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char separator = static_cast<char>(data[0]);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    // Like the process: one live record, all zero at start.
    GameState state{};
    Model model;
    SimulatorApi api{};
    api.Simulation = Simulation;
    api.CreateShot = CreateShot;
    api.CreateHitShot = CreateHitShot;
    api.GetScore = GetScore;

    for (;;) {
        size_t end = rest.find(separator);
        std::string_view piece = rest.substr(0, end);
        do {
            one_read(state, api, model, piece.substr(0, MAX_READ));
            piece.remove_prefix(piece.size() < MAX_READ ? piece.size() : MAX_READ);
        } while (!piece.empty());
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
