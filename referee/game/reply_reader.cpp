#include "referee/game/reply_reader.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace referee {

namespace {

constexpr std::string_view READYOK = "READYOK";
constexpr std::string_view BESTSHOT = "BESTSHOT";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Where a scan of the bytes stopped: still a valid prefix at the end of the
// bytes, a mismatch, or the end of a field reached with bytes left.
enum class Scan { ran_out, mismatch, done };

// Scans a decimal number from `pos`: sign, digits, then an optional point
// and digits. With `integer` no point is allowed.
Scan scan_number(std::string_view s, size_t& pos, bool integer) {
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
    size_t digits = 0;
    while (pos < s.size() && is_digit(s[pos]))
        ++pos, ++digits;
    if (pos == s.size()) return Scan::ran_out;
    if (digits == 0) return Scan::mismatch;
    if (integer || s[pos] != '.') return Scan::done;
    ++pos;
    size_t fraction = 0;
    while (pos < s.size() && is_digit(s[pos]))
        ++pos, ++fraction;
    if (pos == s.size()) return Scan::ran_out;
    return fraction == 0 ? Scan::mismatch : Scan::done;
}

// A reply whose own bytes end at `end`: complete when nothing follows at
// hand or a line break does. A lone CR at the end is left for the next
// bytes, where an LF may still make it a line break: waiting for it here
// would hold a whole reply up to its time limit.
ReplyScan after_reply(std::string_view s, size_t end) {
    if (end > MAX_REPLY_BYTES) return {ReplyState::illegal, 0};
    if (end == s.size()) return {ReplyState::complete, end};
    if (s[end] == '\n') return {ReplyState::complete, end + 1};
    if (s[end] != '\r') return {ReplyState::illegal, 0};
    if (end + 1 == s.size()) return {ReplyState::complete, end};
    if (s[end + 1] == '\n') return {ReplyState::complete, end + 2};
    return {ReplyState::illegal, 0};
}

ReplyScan prefix_only(std::string_view s) {
    return {s.size() > MAX_REPLY_BYTES ? ReplyState::illegal : ReplyState::incomplete, 0};
}

// The fields of a reply, as positions in its bytes.
struct Fields {
    std::string_view x, y, spin;
};

// Scans the whole form of a BESTSHOT reply; fills `fields` when complete.
ReplyScan scan_fields(std::string_view s, Fields* fields) {
    if (s.size() <= BESTSHOT.size()) {
        return {BESTSHOT.starts_with(s) ? ReplyState::incomplete : ReplyState::illegal, 0};
    }
    if (!s.starts_with(BESTSHOT)) return {ReplyState::illegal, 0};
    size_t pos = BESTSHOT.size();
    std::string_view parts[3];
    for (int field = 0; field < 3; ++field) {
        if (pos == s.size()) return prefix_only(s);
        if (s[pos] != ' ') return {ReplyState::illegal, 0};
        size_t start = ++pos;
        Scan scan = scan_number(s, pos, field == 2);
        if (scan == Scan::mismatch) return {ReplyState::illegal, 0};
        if (scan == Scan::ran_out && (field < 2 || !is_digit(s[pos - 1]))) return prefix_only(s);
        parts[field] = s.substr(start, pos - start);
    }
    ReplyScan out = after_reply(s, pos);
    if (out.state == ReplyState::complete && fields) *fields = {parts[0], parts[1], parts[2]};
    return out;
}

// Reads a number the scanner accepted; from_chars takes no '+'.
template <typename T> bool parse(std::string_view text, T& value) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

ReplyScan scan_readyok(std::string_view bytes) {
    if (bytes.size() < READYOK.size()) {
        return {READYOK.starts_with(bytes) ? ReplyState::incomplete : ReplyState::illegal, 0};
    }
    if (!bytes.starts_with(READYOK)) return {ReplyState::illegal, 0};
    return after_reply(bytes, READYOK.size());
}

ReplyScan scan_bestshot(std::string_view bytes) {
    return scan_fields(bytes, nullptr);
}

size_t line_break_at_start(std::string_view bytes, bool* waiting) {
    *waiting = bytes == "\r";
    if (bytes.starts_with('\n')) return 1;
    if (bytes.starts_with("\r\n")) return 2;
    return 0;
}

BestShot read_bestshot(std::string_view bytes) {
    BestShot out;
    Fields fields;
    if (scan_fields(bytes, &fields).state != ReplyState::complete) {
        out.error = "not a BESTSHOT reply";
        return out;
    }
    double x = 0, y = 0;
    long long spin = 0;
    // Beyond the float range the conversion itself would be undefined.
    if (!parse(fields.x, x) || !parse(fields.y, y) || !(std::fabs(x) <= FLT_MAX) ||
        !(std::fabs(y) <= FLT_MAX)) {
        out.error = "x or y beyond the range of a single-precision number";
        return out;
    }
    if (!parse(fields.spin, spin) || (spin != 0 && spin != 1)) {
        out.error = "spin not 0 or 1";
        return out;
    }
    out.vector.x = static_cast<float>(x);
    out.vector.y = static_cast<float>(y);
    out.vector.spin = static_cast<uint8_t>(spin);
    out.legal = true;
    return out;
}

} // namespace referee
