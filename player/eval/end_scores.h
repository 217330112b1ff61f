// How one end ends: the distribution of the points of the side with the
// hammer, as the win table is built from it and the value network gives it.
#pragma once

#include <cstdint>

// The most points one end can give (eight stones of a side).
inline constexpr int32_t END_POINTS_MAX = 8;

// p[s + END_POINTS_MAX] is the probability that the side with the hammer
// scores s (negative: the other side steals -s).
struct EndScoreDistribution {
    double p[2 * END_POINTS_MAX + 1];
};
