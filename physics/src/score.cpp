#include "curling/physics.h"
#include "curling/rules.h"

namespace physics {

// The rule itself lives in curling/rules.h, shared with every program.
int get_score(const GameState* state) {
    if (!state) return 0;
    return end_score(end_lie(*state));
}

} // namespace physics
