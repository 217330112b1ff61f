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

// The fields of a reply, as positions in its bytes.
struct Fields {
    std::string_view x, y, spin;
};

// Scans the whole form of a BESTSHOT reply; fills `fields` when complete.
ReplyState scan_bestshot(std::string_view s, Fields* fields) {
    if (s.size() <= BESTSHOT.size()) {
        return BESTSHOT.starts_with(s) ? ReplyState::incomplete : ReplyState::illegal;
    }
    if (!s.starts_with(BESTSHOT)) return ReplyState::illegal;
    size_t pos = BESTSHOT.size();
    std::string_view parts[3];
    for (int field = 0; field < 3; ++field) {
        if (pos == s.size()) return ReplyState::incomplete;
        if (s[pos] != ' ') return ReplyState::illegal;
        size_t start = ++pos;
        Scan scan = scan_number(s, pos, field == 2);
        if (scan == Scan::mismatch) return ReplyState::illegal;
        if (scan == Scan::ran_out) {
            if (field < 2 || pos == start || !is_digit(s[pos - 1])) {
                return s.size() > MAX_REPLY_BYTES ? ReplyState::illegal : ReplyState::incomplete;
            }
            parts[field] = s.substr(start, pos - start);
            break; // the spin's digits reach the end of the bytes
        }
        parts[field] = s.substr(start, pos - start);
        if (field == 2) return ReplyState::illegal; // bytes after the spin
    }
    if (s.size() > MAX_REPLY_BYTES) return ReplyState::illegal;
    if (fields) *fields = {parts[0], parts[1], parts[2]};
    return ReplyState::complete;
}

// Reads a number the scanner accepted; from_chars takes no '+'.
template <typename T> bool parse(std::string_view text, T& value) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

ReplyState classify_readyok(std::string_view bytes) {
    if (bytes == READYOK) return ReplyState::complete;
    return READYOK.starts_with(bytes) ? ReplyState::incomplete : ReplyState::illegal;
}

ReplyState classify_bestshot(std::string_view bytes) {
    return scan_bestshot(bytes, nullptr);
}

BestShot read_bestshot(std::string_view bytes) {
    BestShot out;
    Fields fields;
    if (scan_bestshot(bytes, &fields) != ReplyState::complete) {
        out.error = "not a BESTSHOT reply";
        return out;
    }
    double x = 0, y = 0;
    long long spin = 0;
    // Beyond the float range the conversion itself would be undefined.
    if (!parse(fields.x, x) || !parse(fields.y, y) || !(std::fabs(x) <= FLT_MAX) ||
        !(std::fabs(y) <= FLT_MAX)) {
        out.error = "shot not finite";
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
