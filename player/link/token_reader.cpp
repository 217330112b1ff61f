#include "link/token_reader.h"

#include <cstdlib>
#include <cstring>
#include <limits>

char* cut_line_end(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == '\n' || *p == '\r') {
            *p = '\0';
            return p + 1;
        }
    }
    return nullptr;
}

bool get_token(char* dst, uint32_t dst_size, const char* src, int32_t index) {
    const char* p = src;
    while (*p == ' ')
        ++p;
    for (int32_t i = 0; i < index; ++i) {
        while (*p != ' ' && *p != '\0')
            ++p;
        if (*p == '\0') return false;
        while (*p == ' ')
            ++p;
    }
    if (dst_size == 0) return true;
    size_t length = std::strcspn(p, " ");
    if (length > dst_size - 1) length = dst_size - 1;
    std::memcpy(dst, p, length);
    dst[length] = '\0';
    return true;
}

float read_float(const char* token) {
    return static_cast<float>(std::atof(token));
}

// strtoll rather than atoi: atoi's result is undefined for a number that does
// not fit, and a server's text must never lead to undefined behaviour.
int32_t read_int(const char* token) {
    long long value = std::strtoll(token, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
