/*
 * Builds the small closures the option table holds: checks that judge one word of text, and
 * setters that write the words into a variable. A check returns an empty string for a good value
 * or the rest of an error message, and the parser runs an option's check on its values before
 * calling its setter, so the setters convert without testing for errors. Bounds and word lists are
 * copied into the closures, while a setter keeps only a reference, so its target must still exist
 * when it is called.
 */
#include "referee/cli/option_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace referee {

namespace {

// The shortest decimal form of a double, for messages ("1e+06" stays 1000000).
std::string plain(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Whether all of `text` reads as a finite decimal number.
bool reads_as_number(const std::string& text, double& value) {
    // strtod skips leading white space, so " 5" has to be refused here. The end test below catches
    // text after the number, as in "5x", and isfinite also catches "1e999", which overflows to
    // infinity.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

} // namespace

ValueCheck whole_number(long long low, long long high) {
    return [=](std::string& text) -> std::string {
        long long v = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
        bool whole = !text.empty() && end == text.data() + text.size();
        double as_double = 0;
        // from_chars stops at the point in "2.5", so a second reading as a double tells that text
        // from "abc", which is no number at all.
        if (!whole && reads_as_number(text, as_double)) return "not a whole number: " + text;
        if (!whole && error != std::errc::result_out_of_range) return "not a number: " + text;
        // v stays 0 when the digits overflow, so the error is tested beside the bounds: otherwise
        // 99999999999999999999 would pass in a range that holds 0.
        if (error == std::errc::result_out_of_range || v < low || v > high) {
            return "must be from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not " + text;
        }
        return {};
    };
}

ValueCheck finite_number(double low, double high, bool low_open) {
    return [=](std::string& text) -> std::string {
        double v = 0;
        if (!reads_as_number(text, v)) return "not a number: " + text;
        bool above_low = low_open ? v > low : v >= low;
        if (!above_low || v > high) {
            return std::string("must be ") + (low_open ? "above " : "at least ") + plain(low) +
                   " and at most " + plain(high) + ", not " + text;
        }
        return {};
    };
}

ValueCheck unsigned_64() {
    return [](std::string& text) -> std::string {
        uint64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
            error != std::errc() || end != text.data() + text.size()) {
            return "not a whole number from 0 to 18446744073709551615: " + text;
        }
        return {};
    };
}

ValueCheck non_empty_path(const char* what) {
    return [what](std::string& text) -> std::string {
        return text.empty() ? std::string("an empty path names no ") + what : std::string();
    };
}

ValueCheck one_of(std::initializer_list<const char*> words, bool any_case) {
    // The words are copied because the array behind an initializer_list can be gone by the time
    // the check runs.
    std::vector<std::string> allowed(words.begin(), words.end());
    return [allowed, any_case](std::string& text) -> std::string {
        auto lower = [](std::string s) {
            for (char& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        for (const std::string& word : allowed) {
            if (text == word || (any_case && lower(text) == lower(word))) {
                // The caller's text takes the table's spelling, so the setter that runs next
                // stores that one.
                text = word;
                return {};
            }
        }
        std::string list;
        // Three words read "A, B or C" and two read "A or B".
        for (size_t i = 0; i < allowed.size(); ++i)
            list += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") + allowed[i];
        return "must be " + list + ", not " + text;
    };
}

long long whole_value(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

double number_value(const std::string& text) {
    return static_cast<double>(std::strtold(text.c_str(), nullptr));
}

OptionSetter store(int& target) {
    return [&target](const std::vector<std::string>& values) {
        // Needs at least one value, and a range that fits an int, since the cast would not report
        // a larger number.
        target = static_cast<int>(whole_value(values[0]));
        return std::string();
    };
}

OptionSetter store(float& target) {
    return [&target](const std::vector<std::string>& values) {
        // Goes straight from long double to float, as passing through number_value would round
        // twice.
        target = static_cast<float>(std::strtold(values[0].c_str(), nullptr));
        return std::string();
    };
}

OptionSetter store(double& target) {
    return [&target](const std::vector<std::string>& values) {
        target = number_value(values[0]);
        return std::string();
    };
}

OptionSetter store(std::string& target) {
    return [&target](const std::vector<std::string>& values) {
        target = values[0];
        return std::string();
    };
}

OptionSetter store(std::vector<std::string>& target) {
    return [&target](const std::vector<std::string>& values) {
        target.insert(target.end(), values.begin(), values.end());
        return std::string();
    };
}

OptionSetter raise(bool& target) {
    return [&target](const std::vector<std::string>&) {
        target = true;
        return std::string();
    };
}

std::string shown(double value) {
    std::ostringstream out;
    // A stream writes six significant digits by default and drops trailing zeros, so 300.0 shows
    // as "300".
    out << value;
    return out.str();
}

} // namespace referee
