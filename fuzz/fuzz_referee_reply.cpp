// Fuzz target: the referee's reply reader fed arbitrary byte streams in
// arbitrary chunks.
//
// Input: byte 0 picks the reply awaited ('R' READYOK, anything else
// BESTSHOT); byte 1 separates chunks; the rest is the stream. The chunks go
// through the framing the referee applies while it waits: a reply is taken
// the moment it is complete, a line break after a reply taken without one is
// skipped, and an illegal prefix ends the game.
//
// Checked: every judgement of the reader (its verdict and the length of the
// reply it takes) agrees with a grammar written apart from it; a reply it
// accepts is legal (the form, finite numbers that it reads exactly, spin 0 or
// 1); no byte is lost or taken twice; and when every reply ends with a line
// break and no spin has two digits, the replies are the same whether the
// stream comes in the given chunks or byte by byte.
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

// After a whole reply ending at `end`: nothing, or one line break; a lone
// CR is left to the bytes that follow, where its LF may still come.
referee::ReplyScan after(std::string_view s, size_t end) {
    if (end > referee::MAX_REPLY_BYTES) return {ReplyState::illegal, 0};
    std::string_view rest = s.substr(end);
    if (rest.empty()) return {ReplyState::complete, end};
    if (rest.starts_with("\r\n")) return {ReplyState::complete, end + 2};
    if (rest[0] == '\n') return {ReplyState::complete, end + 1};
    if (rest == "\r") return {ReplyState::complete, end};
    return {ReplyState::illegal, 0};
}

referee::ReplyScan expected_bestshot(std::string_view s) {
    for (size_t end = 0; end <= s.size(); ++end) {
        // The spin's digits run as far as the bytes at hand have digits.
        bool digit_next = end < s.size() && s[end] >= '0' && s[end] <= '9';
        if (!digit_next && whole_bestshot(s.substr(0, end))) return after(s, end);
    }
    if (s.size() > referee::MAX_REPLY_BYTES) return {ReplyState::illegal, 0};
    return {bestshot_prefix(s) ? ReplyState::incomplete : ReplyState::illegal, 0};
}

referee::ReplyScan expected_readyok(std::string_view s) {
    if (s.starts_with("READYOK")) return after(s, 7);
    return {std::string_view("READYOK").starts_with(s) ? ReplyState::incomplete
                                                       : ReplyState::illegal,
            0};
}

// The reader's judgement, checked against the grammar each time it is asked.
struct Reader {
    bool bestshot;
    referee::ReplyScan scan(std::string_view s) const {
        referee::ReplyScan got = bestshot ? referee::scan_bestshot(s) : referee::scan_readyok(s);
        referee::ReplyScan want = bestshot ? expected_bestshot(s) : expected_readyok(s);
        if (got.state != want.state) fail("judgement differs from the grammar");
        if (got.state == ReplyState::complete && got.length != want.length)
            fail("length of the reply taken differs from the grammar");
        return got;
    }
};

// A reply the reader took: its values must be legal exactly when the text
// says so, and read as the text says.
void check_taken(std::string_view reply) {
    while (reply.ends_with('\n') || reply.ends_with('\r'))
        reply.remove_suffix(1);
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

// What the referee makes of the stream: the replies it took, in order, and
// whether it then found the bytes illegal (the game ends there) or still
// waits on `rest`.
struct Verdict {
    std::vector<std::string> taken;
    bool illegal = false;
    std::string rest;
    size_t consumed = 0; // bytes of the stream the framing was given
};

Verdict frame(const Reader& reader, const std::vector<std::string>& chunks) {
    Verdict v;
    std::string inbox;
    bool line_break_may_follow = false;
    for (const std::string& c : chunks) {
        inbox.append(c);
        v.consumed += c.size();
        for (;;) {
            if (line_break_may_follow && !inbox.empty()) {
                bool waiting = false;
                size_t skip = referee::line_break_at_start(inbox, &waiting);
                if (waiting) break;
                const bool lf = inbox.starts_with('\n'), crlf = inbox.starts_with("\r\n");
                if (skip != (lf ? 1u : crlf ? 2u : 0u)) fail("line break skipped wrongly");
                v.taken.push_back(inbox.substr(0, skip)); // kept in the count of bytes
                inbox.erase(0, skip);
                line_break_may_follow = false;
            }
            const referee::ReplyScan r = reader.scan(inbox);
            if (r.state == ReplyState::illegal) {
                v.illegal = true;
                v.rest = inbox;
                return v;
            }
            if (r.state == ReplyState::incomplete) break;
            v.taken.push_back(inbox.substr(0, r.length));
            line_break_may_follow = !v.taken.back().ends_with('\n');
            inbox.erase(0, r.length);
        }
    }
    v.rest = inbox;
    return v;
}

// The replies proper: the line breaks skipped apart dropped, each reply's own
// line break cut off.
std::vector<std::string> replies(const Verdict& v) {
    std::vector<std::string> out;
    for (std::string r : v.taken) {
        while (!r.empty() && (r.back() == '\n' || r.back() == '\r'))
            r.pop_back();
        if (!r.empty()) out.push_back(r);
    }
    return out;
}

// Every reply ends with a line break of its own and no spin has two digits:
// then nothing depends on how the bytes come.
bool unambiguous(const Verdict& v) {
    if (v.illegal || !v.rest.empty()) return false;
    for (const std::string& r : v.taken) {
        if (r.empty() || r.back() != '\n') return false;
        size_t blank = r.rfind(' ');
        if (blank == std::string::npos) continue; // READYOK
        std::string_view spin = std::string_view(r).substr(blank + 1);
        if (spin.starts_with('+') || spin.starts_with('-')) spin.remove_prefix(1);
        while (spin.ends_with('\n') || spin.ends_with('\r'))
            spin.remove_suffix(1);
        if (spin.size() > 1) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Reader reader{data[0] != 'R'};
    const char separator = static_cast<char>(data[1]);
    std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::vector<std::string> given, by_byte;
    std::string all;
    for (;;) {
        const size_t end = stream.find(separator);
        given.emplace_back(stream.substr(0, end));
        all += given.back();
        if (end == std::string_view::npos) break;
        stream.remove_prefix(end + 1);
    }
    for (char c : all)
        by_byte.emplace_back(1, c);

    const Verdict v = frame(reader, given);
    size_t accounted = v.rest.size();
    for (const std::string& t : v.taken)
        accounted += t.size();
    if (!v.illegal && accounted != v.consumed) fail("bytes lost or taken twice");
    if (reader.bestshot)
        for (const std::string& reply : replies(v))
            check_taken(reply);
    if (unambiguous(v) && replies(frame(reader, by_byte)) != replies(v))
        fail("replies depend on the chunks");
    return 0;
}
