// A functional fingerprint of the physics: a fixed list of seeded shots from
// fixed positions, the final positions hashed on a 1 micrometre grid so that
// last-bit differences of the maths library do not show but any change to
// the model does.
#pragma once

#include <cstdint>

namespace physics {

// Number of shots the signature plays.
int signature_shot_count();
// Plays the fixed list and hashes the outcome (64-bit FNV-1a).
uint64_t determinism_signature();

} // namespace physics
