#include "referee/report/console_text.h"

#include <cstdio>

namespace referee {

namespace {

// The length of the UTF-8 character starting at `s[i]` (2 to 4 bytes, no
// overlong form, no surrogate, at most U+10FFFF), or 0 when there is none.
size_t utf8_length(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    size_t n = c >= 0xc2 && c <= 0xdf   ? 2
               : c >= 0xe0 && c <= 0xef ? 3
               : c >= 0xf0 && c <= 0xf4 ? 4
                                        : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xc0) != 0x80) return 0;
    }
    unsigned char second = at(i + 1);
    if (c == 0xe0 && second < 0xa0) return 0; // overlong
    if (c == 0xed && second > 0x9f) return 0; // a surrogate
    if (c == 0xf0 && second < 0x90) return 0; // overlong
    if (c == 0xf4 && second > 0x8f) return 0; // past U+10FFFF
    return n;
}

} // namespace

std::string console_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char buf[16];
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (size_t n = utf8_length(text, i); n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            unsigned char second = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xc2 && second < 0xa0) {
                // C1 controls, U+0080 to U+009F: some terminals obey them.
                std::snprintf(buf, sizeof buf, "\\u%04x", second);
                out += buf;
            } else {
                out.append(text.substr(i, n));
            }
            i += n;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace referee
