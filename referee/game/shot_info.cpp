/*
 * Finds INFO lines in a player's bytes, turns them into ShotInfo values, and converts those to and
 * from the record's JSON. scan_info_start measures a line; parse_info_line takes it without its
 * LF, splits it into words and fills the parts key by key. shot_info_json writes the parts that
 * are set and read_shot_info reads them back. Both readers use the range checks at the top, so a
 * range changed there changes for lines and records alike. They differ in failure: a malformed
 * line gives nullopt, a bad part in a record throws.
 */
#include "referee/game/shot_info.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace referee {

namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view INFO = "INFO";
constexpr size_t MAX_KIND = 24;
constexpr uint64_t MAX_NODES = 1000000000000000000ull; // 1e18: no counter of work gets there

// The ranges a part must lie in; the same for a line and for the record.
bool kind_ok(std::string_view w) {
    // A hyphen may stand anywhere but first: "take-out" passes, "-out" and "Draw" do not. The test
    // for an empty word must come before w[0] is read.
    if (w.empty() || w.size() > MAX_KIND || w[0] < 'a' || w[0] > 'z') return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
    return true;
}
bool in(double v, double low, double high) {
    return v >= low && v <= high; // false for NaN
}
bool target_ok(double x, double y) {
    return in(x, 0.0, 4.75) && in(y, 0.0, 40.0);
}
bool weight_ok(double w) {
    return in(w, 0.0, 50.0);
}
bool win_ok(double p) {
    return in(p, 0.0, 1.0);
}
bool time_ok(double t) {
    return in(t, 0.0, 1e6);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A plain decimal as BESTSHOT's numbers are written: sign, digits, and
// optionally a point and digits; no exponent.
bool plain_decimal(std::string_view t, double& v) {
    size_t i = t.size() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    size_t digits = 0, fraction = 0;
    while (i < t.size() && is_digit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i]))
            ++i, ++fraction;
        if (fraction == 0) return false;
    }
    // Digits are needed on both sides of a point, so ".5" fails here and "2." above. Anything left
    // over, such as the "e5" of "1e5", leaves i short of the end. An empty word has no digits and
    // also stops here, before t[0] is read below.
    if (digits == 0 || i != t.size() || t.size() > 32) return false;
    // from_chars accepts a leading '-' but not a '+'.
    if (t[0] == '+') t.remove_prefix(1);
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Digits only, at most 19 of them.
bool plain_whole(std::string_view t, uint64_t& v) {
    // Nineteen nines are still below 2^64, so the conversion below cannot overflow. Leading zeros
    // are allowed: "007" is 7.
    if (t.empty() || t.size() > 19) return false;
    for (char c : t)
        if (!is_digit(c)) return false;
    return std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc();
}

// The words between single blanks; two blanks make an empty word.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> out;
    for (size_t start = 0;;) {
        size_t blank = line.find(' ', start);
        // For the last word `blank` is npos; the count is then far too large and substr cuts it to
        // the end of the line. A trailing blank yields one last empty word.
        out.push_back(line.substr(start, blank - start));
        if (blank == std::string_view::npos) return out;
        start = blank + 1;
    }
}

// Tests whether a part is present, not its value: a spin of 0 or a weight of 0 still says
// something.
bool says_something(const ShotInfo& i) {
    return !i.kind.empty() || i.target || i.stone || i.weight || i.spin || i.win || i.nodes ||
           i.time;
}

} // namespace

InfoScan scan_info_start(std::string_view bytes) {
    // Up to four bytes cannot yet show what follows the word, so even a whole "INFO" is partial,
    // as are no bytes at all. "INFORM" is ruled out below by its fifth byte.
    if (bytes.size() <= INFO.size()) {
        return {INFO.starts_with(bytes) ? InfoStart::partial : InfoStart::none, 0};
    }
    if (!bytes.starts_with(INFO)) return {};
    char after = bytes[INFO.size()];
    if (after != ' ' && after != '\n' && after != '\r') return {};
    // Only an LF ends the line. Its size is not judged here: one too long for parse_info_line
    // still gets its length, so it can be skipped whole.
    size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return {InfoStart::partial, 0};
    return {InfoStart::line, lf + 1};
}

std::optional<ShotInfo> parse_info_line(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() >= MAX_INFO_LINE || !line.starts_with(INFO)) return std::nullopt;
    std::vector<std::string_view> w = words_of(line.substr(INFO.size()));
    // After the word comes a blank and the first key: a line of the word
    // alone says nothing.
    if (w.empty() || !w[0].empty()) return std::nullopt;
    w.erase(w.begin());

    // The keys in their one order, each with the number of values it takes.
    static const std::pair<std::string_view, size_t> KEYS[] = {
        {"kind", 1}, {"target", 2}, {"stone", 1}, {"weight", 1},
        {"spin", 1}, {"win", 1},    {"nodes", 1}, {"time", 1}};
    ShotInfo info;
    size_t next_key = 0;
    for (size_t at = 0; at < w.size();) {
        // The search starts after the last key taken, which enforces both order and uniqueness: in
        // "spin 1 weight 2", weight lies before next_key, is not found, and the whole line is
        // refused.
        size_t k = next_key;
        while (k < std::size(KEYS) && KEYS[k].first != w[at])
            ++k;
        // The key's last value must exist before any is read: "target 1" has two words, and 0 + 2
        // >= 2 refuses it. An empty word from a double blank matches no key.
        if (k == std::size(KEYS) || at + KEYS[k].second >= w.size()) return std::nullopt;
        next_key = k + 1;
        std::string_view v = w[at + 1];
        double d = 0, d2 = 0;
        uint64_t u = 0;
        switch (k) {
        case 0:
            if (!kind_ok(v)) return std::nullopt;
            info.kind = v;
            break;
        case 1:
            if (!plain_decimal(v, d) || !plain_decimal(w[at + 2], d2) || !target_ok(d, d2))
                return std::nullopt;
            info.target = std::array<double, 2>{d, d2};
            break;
        case 2:
            if (!plain_whole(v, u) || u > 15) return std::nullopt;
            info.stone = static_cast<int>(u);
            break;
        case 3:
            if (!plain_decimal(v, d) || !weight_ok(d)) return std::nullopt;
            info.weight = d;
            break;
        case 4:
            if (v != "0" && v != "1") return std::nullopt;
            info.spin = v == "1" ? 1 : 0;
            break;
        case 5:
            if (!plain_decimal(v, d) || !win_ok(d)) return std::nullopt;
            info.win = d;
            break;
        case 6:
            if (!plain_whole(v, u) || u > MAX_NODES) return std::nullopt;
            info.nodes = u;
            break;
        case 7:
            if (!plain_decimal(v, d) || !time_ok(d)) return std::nullopt;
            info.time = d;
            break;
        }
        at += 1 + KEYS[k].second;
    }
    if (!says_something(info)) return std::nullopt;
    return info;
}

// Parts go in by the key order of an INFO line, which ordered_json keeps. No range is checked; an
// empty ShotInfo gives an empty object.
json shot_info_json(const ShotInfo& i) {
    json out = json::object();
    if (!i.kind.empty()) out["kind"] = i.kind;
    if (i.target) out["target"] = {(*i.target)[0], (*i.target)[1]};
    if (i.stone) out["stone"] = *i.stone;
    if (i.weight) out["weight"] = *i.weight;
    if (i.spin) out["spin"] = *i.spin;
    if (i.win) out["win"] = *i.win;
    if (i.nodes) out["nodes"] = *i.nodes;
    if (i.time) out["time"] = *i.time;
    return out;
}

// Types are tested before each get, so that a wrong type ends in `bad` and its
// std::invalid_argument rather than in the library's own exception. Each part is looked up only
// after `contains`, since [] on a const object requires the key to exist.
ShotInfo read_shot_info(const json& v) {
    auto bad = [](const char* what) {
        throw std::invalid_argument(std::string("a shot's info has a bad ") + what);
    };
    if (!v.is_object()) bad("form");
    auto number = [&](const char* key) {
        const json& n = v.at(key);
        if (!n.is_number()) bad(key);
        return n.get<double>();
    };
    // Refuses 3.0, which JSON holds as a floating-point number. A negative becomes UINT64_MAX, so
    // the callers' upper limits catch it too: a stone of -1 fails n > 15.
    auto whole = [&](const char* key) {
        const json& n = v.at(key);
        if (!n.is_number_integer()) bad(key);
        // A negative number is out of every range.
        return n.is_number_unsigned() || n.get<int64_t>() >= 0 ? n.get<uint64_t>() : UINT64_MAX;
    };
    ShotInfo i;
    if (v.contains("kind")) {
        if (!v["kind"].is_string() || !kind_ok(v["kind"].get<std::string>())) bad("kind");
        i.kind = v["kind"].get<std::string>();
    }
    if (v.contains("target")) {
        const json& t = v["target"];
        if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number() ||
            !target_ok(t[0].get<double>(), t[1].get<double>()))
            bad("target");
        i.target = std::array<double, 2>{t[0].get<double>(), t[1].get<double>()};
    }
    if (v.contains("stone")) {
        uint64_t n = whole("stone");
        if (n > 15) bad("stone");
        i.stone = static_cast<int>(n);
    }
    // The part is assigned first and checked in place; on a bad value the throw discards the whole
    // of `i`.
    if (v.contains("weight") && !weight_ok(*(i.weight = number("weight")))) bad("weight");
    if (v.contains("spin")) {
        uint64_t n = whole("spin");
        if (n > 1) bad("spin");
        i.spin = static_cast<int>(n);
    }
    if (v.contains("win") && !win_ok(*(i.win = number("win")))) bad("win");
    if (v.contains("nodes") && (i.nodes = whole("nodes")) > MAX_NODES) bad("nodes");
    if (v.contains("time") && !time_ok(*(i.time = number("time")))) bad("time");
    return i;
}

} // namespace referee
