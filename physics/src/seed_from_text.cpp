/*
 * Reads a whole decimal text, with or without a sign, as a 64-bit seed; on failure the seed keeps
 * its old value.
 */
#include "curling/seed_from_text.h"

#include <charconv>
#include <cstring>

namespace physics {

bool parse_seed(const char* text, uint64_t& seed) {
    if (!text) return false;
    const char* end = text + std::strlen(text);
    const bool negative = *text == '-';
    const char* digits = negative || *text == '+' ? text + 1 : text;
    if (digits == end || *digits < '0' || *digits > '9') return false;
    uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(digits, end, value);
    if (ec != std::errc() || ptr != end) return false;
    if (negative && value > (uint64_t{1} << 63)) return false;
    // Two's complement negation: "-1" gives 2^64 - 1, and "-0" gives 0.
    seed = negative ? ~value + 1 : value;
    return true;
}

} // namespace physics
