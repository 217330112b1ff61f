// Reading a generator seed from the environment's text.
#pragma once

#include <cstdint>

namespace physics {

// Parses a decimal integer (optionally signed; a negative one wraps to
// 64 bits) that fills the whole text. False, leaving `seed`, for a null,
// empty, partly numeric or out-of-range text.
bool parse_seed(const char* text, uint64_t& seed);

} // namespace physics
