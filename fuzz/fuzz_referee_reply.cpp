// Fuzz target: the referee's reply reader fed arbitrary byte streams in
// arbitrary chunks.
//
// Input: byte 0 picks the reply awaited ('R' READYOK, anything else
// BESTSHOT); byte 1 separates chunks that follow one another at once, byte 2
// chunks that arrive after a pause longer than the referee's settle time; the
// rest is the stream. The chunks go through the framing the referee applies
// while it waits (a reply is taken when it is complete and no more bytes
// follow at once; an illegal prefix ends the game).
//
// Checked: every judgement of the reader agrees with a grammar written apart
// from it; a reply it accepts is legal (the form, finite numbers that it
// reads exactly, spin 0 or 1); and the verdict is the same when the chunks
// between two pauses are cut differently, byte by byte or all in one piece.
#include "referee/game/reply_reader.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using referee::ReplyState;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_referee_reply: %s\n", what);
    std::abort();
}

// ---- The grammar, as the game rules state it.

bool digits(std::string_view s, size_t& p) {
    size_t start = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9')
        ++p;
    return p > start;
}

// [+-]digits, then for a decimal number optionally .digits
bool number(std::string_view s, size_t& p, bool decimal) {
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    if (!digits(s, p)) return false;
    if (decimal && p < s.size() && s[p] == '.') return digits(s, ++p);
    return true;
}

bool whole_bestshot(std::string_view s) {
    if (!s.starts_with("BESTSHOT")) return false;
    size_t p = 8;
    for (int field = 0; field < 3; ++field) {
        if (p >= s.size() || s[p++] != ' ' || !number(s, p, field < 2)) return false;
    }
    return p == s.size();
}

// A prefix of some whole reply: then one of these short endings completes it.
bool bestshot_prefix(std::string_view s) {
    static const char* const endings[] = {"", "0", " 0", "0 0", " 0 0", "0 0 0", " 0 0 0"};
    std::string_view word = "BESTSHOT";
    if (s.size() <= word.size()) return word.starts_with(s);
    for (const char* ending : endings)
        if (whole_bestshot(std::string(s) + ending)) return true;
    return false;
}

ReplyState expected_bestshot(std::string_view s) {
    if (s.size() > referee::MAX_REPLY_BYTES) return ReplyState::illegal;
    if (whole_bestshot(s)) return ReplyState::complete;
    return bestshot_prefix(s) ? ReplyState::incomplete : ReplyState::illegal;
}

ReplyState expected_readyok(std::string_view s) {
    if (s == "READYOK") return ReplyState::complete;
    return std::string_view("READYOK").starts_with(s) ? ReplyState::incomplete
                                                      : ReplyState::illegal;
}

// The reader's judgement, checked against the grammar each time it is asked.
struct Reader {
    bool bestshot;
    ReplyState classify(std::string_view s) const {
        ReplyState got = bestshot ? referee::classify_bestshot(s) : referee::classify_readyok(s);
        ReplyState want = bestshot ? expected_bestshot(s) : expected_readyok(s);
        if (got != want) fail("judgement differs from the grammar");
        return got;
    }
};

// A reply the reader took: its values must be legal exactly when the text
// says so, and read as the text says.
void check_taken(std::string_view reply) {
    const referee::BestShot shot = referee::read_bestshot(reply);
    // The three fields, found again from the blanks.
    size_t b1 = reply.find(' '), b2 = reply.find(' ', b1 + 1), b3 = reply.find(' ', b2 + 1);
    const std::string x(reply.substr(b1 + 1, b2 - b1 - 1)), y(reply.substr(b2 + 1, b3 - b2 - 1));
    const std::string spin(reply.substr(b3 + 1));
    const double vx = std::strtod(x.c_str(), nullptr), vy = std::strtod(y.c_str(), nullptr);
    const long long vs = std::strtoll(spin.c_str(), nullptr, 10);
    const bool legal = std::fabs(vx) <= FLT_MAX && std::fabs(vy) <= FLT_MAX && (vs == 0 || vs == 1);
    if (shot.legal != legal) fail("legality of a whole reply is wrong");
    if (!legal) return;
    const ShotVector& v = shot.vector;
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) fail("accepted a shot that is not finite");
    if (v.x != static_cast<float>(vx) || v.y != static_cast<float>(vy) || v.spin != vs)
        fail("accepted reply read wrongly");
}

struct Chunk {
    std::string bytes;
    bool after_pause;
};

// What the referee makes of the stream: the replies it took, in order, and
// whether it then found the bytes illegal (the game ends there; how many
// bytes it had by then depends on the chunks) or still waits on `rest`.
struct Verdict {
    std::vector<std::string> taken;
    bool illegal = false;
    std::string rest;
    bool operator==(const Verdict&) const = default;
};

Verdict frame(const Reader& reader, const std::vector<Chunk>& chunks) {
    Verdict v;
    std::string inbox;
    for (const Chunk& c : chunks) {
        // Nothing followed at once: a whole reply is taken.
        if (c.after_pause && !inbox.empty() && reader.classify(inbox) == ReplyState::complete) {
            v.taken.push_back(inbox);
            inbox.clear();
        }
        inbox.append(c.bytes);
        if (reader.classify(inbox) == ReplyState::illegal) {
            v.illegal = true;
            return v;
        }
    }
    if (!inbox.empty() && reader.classify(inbox) == ReplyState::complete) {
        v.taken.push_back(inbox);
        inbox.clear();
    }
    v.rest = inbox;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const Reader reader{data[0] != 'R'};
    const char at_once = static_cast<char>(data[1]), pause = static_cast<char>(data[2]);
    std::string_view stream(reinterpret_cast<const char*>(data) + 3, size - 3);

    // The same stream three ways: as given, each byte alone, and each run
    // between two pauses in one piece. A pause is kept even when no bytes
    // come with it, as it is what makes a whole reply taken.
    std::vector<Chunk> given, by_byte, whole;
    bool after_pause = true;
    for (;;) {
        const size_t end = stream.find_first_of(std::string{pause, at_once});
        const std::string bytes(stream.substr(0, end));
        given.push_back({bytes, after_pause});
        if (after_pause) {
            whole.push_back({bytes, true});
            by_byte.push_back({"", true});
        } else {
            whole.back().bytes += bytes;
        }
        for (char c : bytes)
            by_byte.push_back({std::string(1, c), false});
        if (end == std::string_view::npos) break;
        after_pause = stream[end] == pause;
        stream.remove_prefix(end + 1);
    }

    const Verdict v = frame(reader, given);
    if (reader.bestshot)
        for (const std::string& reply : v.taken)
            check_taken(reply);
    if (!(frame(reader, by_byte) == v)) fail("verdict depends on the chunks (byte by byte)");
    if (!(frame(reader, whole) == v)) fail("verdict depends on the chunks (one piece)");
    return 0;
}
