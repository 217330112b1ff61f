// A shot as the player asks for it (ShotTarget) and as the simulator library
// expresses it (ShotVector). Both cross into the library by value, so their
// layouts are fixed to the byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A point on the sheet that a shot is to reach, with the stone's spin.
struct ShotTarget {
    float x;
    float y;
    uint8_t spin; // 0 or 1
    uint8_t padding[3];
};

// A shot in the library's own terms; the player never interprets x and y.
struct ShotVector {
    float x;
    float y;
    uint8_t spin; // 0 or 1
    uint8_t padding[3];
};

static_assert(std::is_trivially_copyable_v<ShotTarget> && std::is_trivially_copyable_v<ShotVector>);
static_assert(sizeof(ShotTarget) == 12 && offsetof(ShotTarget, y) == 4 &&
              offsetof(ShotTarget, spin) == 8);
static_assert(sizeof(ShotVector) == 12 && offsetof(ShotVector, y) == 4 &&
              offsetof(ShotVector, spin) == 8);
