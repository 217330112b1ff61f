// The shots the benchmarks time: a draw to the tee on an empty sheet and a
// take-out of the tee stone in a house of eight, with the player's error.
#pragma once

#include "curling/curling_simulator.h"

namespace bench_scenes {

inline constexpr float SPREAD = 0.145f;
inline constexpr float TAKEOUT_POWER = 16.0f;

inline GameState house_of_eight() {
    GameState s{};
    const StonePos stones[8] = {{2.375f, 4.88f}, {2.0f, 5.3f},  {2.9f, 4.6f}, {1.6f, 4.2f},
                                {3.1f, 5.6f},    {2.45f, 6.2f}, {2.2f, 3.9f}, {3.5f, 4.9f}};
    for (int i = 0; i < 8; ++i)
        s.stones[i] = stones[i];
    s.shot_index = 8;
    return s;
}

inline ShotTarget tee_target(uint8_t spin) {
    return ShotTarget{2.375f, 4.88f, spin, {0, 0, 0}};
}

} // namespace bench_scenes
