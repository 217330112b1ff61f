// The stones of one shot as the event loop plays them: each slot's current
// stretch of motion and flags, the slots in play as bits, and the lines that
// a stone's centre may not cross.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "curling/sheet.h"
#include "motion_law.h"

namespace physics {

inline constexpr int MAX_STONES = 16;

// Where a stone's centre stands when its edge reaches a side line or a back
// line: past them it has left play.
inline constexpr double LEFT_LINE = STONE_RADIUS;
inline constexpr double RIGHT_LINE = SHEET_WIDTH - STONE_RADIUS;
inline constexpr double BACK_LIMIT = BACK_LINE_Y - STONE_RADIUS;
inline constexpr double FAR_LIMIT = FAR_BACK_LINE_Y + STONE_RADIUS;

struct ShotStones {
    StoneMotion motion[MAX_STONES];
    int curl[MAX_STONES] = {};      // -1, 0 or +1; kept through collisions
    bool active[MAX_STONES] = {};   // in play and taking part
    bool collided[MAX_STONES] = {}; // took part in at least one collision
};

// Sixteen flags of a shot's slots as bits, eight at a time: each flag is a
// byte 0 or 1, and the product sums byte i's bit times 2^(56 - 7 i) into bit
// 56 + i with no carries (no two terms share a bit), in place of a loop.
// Byte i is flag i only where the lowest byte comes first in memory.
inline unsigned flags_as_bits(const bool (&flags)[MAX_STONES]) {
    static_assert(sizeof(bool) == 1 && MAX_STONES == 16);
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t GATHER = 0x0102040810204080ULL;
    std::uint64_t lo, hi;
    std::memcpy(&lo, flags, 8);
    std::memcpy(&hi, flags + 8, 8);
    return static_cast<unsigned>((lo * GATHER) >> 56 | ((hi * GATHER) >> 56) << 8);
}

// The slots of the stones in play, as bits: the loops of the search run
// over these only, in slot order (lowest bit first).
struct Roster {
    unsigned mask = 0;
};

// Calls f(i) for each slot i whose bit is set in `bits`, lowest first.
template <class F> void for_each_slot(unsigned bits, F f) {
    for (; bits != 0; bits &= bits - 1)
        f(std::countr_zero(bits));
}

} // namespace physics
