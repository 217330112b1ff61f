// Plays out one shot: stones move on their closed-form paths from event to
// event (a collision or a stone leaving play), each event found as the
// earliest contact among the pairs and lines that can still meet.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "curling/curling_simulator.h"
#include "curling/rng.h"
#include "motion_law.h"

namespace physics {

inline constexpr int MAX_STONES = 16;
// More events than this is an endless sequence: the shot ends with every stone where it is.
inline constexpr int MAX_EVENTS = 10000;
// A bound on the search work of one shot, far above any real shot's, for
// inputs so extreme that the searches crawl: the shot then ends the same way.
inline constexpr long MAX_SEARCH_STEPS = 2000000;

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

// Where trace frames go: sampled every TRACE_INTERVAL from t = 0. Slots that
// take no part show `base`; slots that left play show (0, 0).
struct TraceSink {
    SimFrame* frames = nullptr;
    int capacity = 0;
    long long written = 0; // samples taken so far (may exceed capacity)
    const StonePos* base = nullptr;
};

struct ShotOutcome {
    double end_time = 0; // when the last stone stopped, or the last event
    int events = 0;
    bool stopped_by_guard = false;
};

// Runs the shot from t = 0 to rest. On return each active stone's motion is at
// rest at its final position; stones that left play are inactive.
ShotOutcome play_shot(ShotStones& stones, TraceSink* trace);

// True when a stone alone on the sheet with motion `m` comes to rest without
// reaching a line: it then simply stops at its rest point.
bool rests_alone(const StoneMotion& m);

// As simulate, also reporting how the shot's event search went (for the
// benchmarks; `outcome` may be null).
int simulate_reporting(GameState* state, ShotVector shot, float spread, Rng& rng, SimFrame* trace,
                       int trace_capacity, ShotOutcome* outcome);

// Number of sample times k * TRACE_INTERVAL below `end`, capped for the return value.
long long samples_before(double end);

} // namespace physics
