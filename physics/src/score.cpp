#include <algorithm>

#include "curling/physics.h"
#include "curling/sheet.h"

namespace physics {

// Distances are compared squared in double, so no square root is needed and
// float positions are taken exactly.
int get_score(const GameState* state) {
    if (!state) return 0;
    const int delivered = std::clamp<int32_t>(state->shot_index, 0, 16);
    const double house2 = HOUSE_RADIUS * HOUSE_RADIUS;
    double nearest[2] = {house2, house2}; // per side, nearest stone in the house
    double d2[16];
    for (int i = 0; i < delivered; ++i) {
        const double dx = state->stones[i].x - TEE_X, dy = state->stones[i].y - TEE_Y;
        d2[i] = dx * dx + dy * dy;
        if (d2[i] < house2)
            nearest[i % 2] = std::min(nearest[i % 2], d2[i]);
        else
            d2[i] = house2; // out of the house (also NaN): never counts
    }
    const int side = nearest[0] < nearest[1] ? 0 : nearest[1] < nearest[0] ? 1 : -1;
    if (side < 0) return 0; // no stone in the house, or the two nearest are level
    int count = 0;
    for (int i = side; i < delivered; i += 2)
        if (d2[i] < nearest[1 - side]) ++count;
    return side == 0 ? count : -count;
}

} // namespace physics
