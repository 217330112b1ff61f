// The shots the benchmarks time: a draw to the tee on an empty sheet, a
// take-out of the tee stone in a house of one to fifteen stones, and a hard
// hit into fifteen stones packed in front of the tee, with the player's error.
#pragma once

#include <cmath>

#include "curling/curling_simulator.h"
#include "curling/sheet.h"

namespace bench_scenes {

inline constexpr float SPREAD = 0.145f;
inline constexpr float TAKEOUT_POWER = 16.0f;

// A house of `count` stones (at most 15), the first on the tee; the first
// eight are the house of eight.
inline GameState house_of(int count) {
    GameState s{};
    const StonePos stones[15] = {{2.375f, 4.88f}, {2.0f, 5.3f},  {2.9f, 4.6f}, {1.6f, 4.2f},
                                 {3.1f, 5.6f},    {2.45f, 6.2f}, {2.2f, 3.9f}, {3.5f, 4.9f},
                                 {2.75f, 3.85f},  {1.3f, 5.2f},  {3.6f, 4.1f}, {2.1f, 6.6f},
                                 {2.95f, 6.7f},   {1.7f, 3.5f},  {1.25f, 4.5f}};
    for (int i = 0; i < count; ++i)
        s.stones[i] = stones[i];
    s.shot_index = count;
    return s;
}

inline GameState house_of_eight() {
    return house_of(8);
}

inline ShotTarget tee_target(uint8_t spin) {
    return ShotTarget{2.375f, 4.88f, spin, {0, 0, 0}};
}

// Fifteen stones in a triangle of five rows whose point is PACK_POINT, a
// metre in front of the tee, `gap` metres apart (0: every neighbour touches).
inline constexpr ShotTarget PACK_POINT = {2.375f, 5.88f, 0, {0, 0, 0}};
inline GameState packed_fifteen(double gap) {
    GameState s{};
    const double d = 2 * physics::STONE_RADIUS + gap;
    int k = 0;
    for (int row = 0; row < 5; ++row)
        for (int j = 0; j <= row; ++j)
            s.stones[k++] = {float(PACK_POINT.x + (j - row / 2.0) * d),
                             float(PACK_POINT.y - row * d * std::sqrt(3.0) / 2)};
    s.shot_index = 15;
    return s;
}

// Fifteen stones given on the tee, all on one point.
inline GameState fifteen_on_one_point() {
    GameState s{};
    for (int i = 0; i < 15; ++i)
        s.stones[i] = {2.375f, 4.88f};
    s.shot_index = 15;
    return s;
}

} // namespace bench_scenes
