// printf into a string, for the report's tables and lines: of any length
// (a long name is not cut), the format checked by the compiler against its
// arguments.
#pragma once

#include <string>

namespace referee {

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace referee
