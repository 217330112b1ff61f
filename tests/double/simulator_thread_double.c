/* A stand-in for CurlingSimulator.dll that tells whether one instance was
 * ever called from two threads at once. Each entry point marks itself busy
 * for a little while; a call that finds the mark already set counts a clash,
 * which DoubleClashes reports. Each loaded instance (a private copy of the
 * file) has its own mark and count. Its "physics" is trivial: the stone
 * stops where the shot's vector points, offset by the spread, so a search
 * can run on it. Plain C atomics, so it builds wherever the library does. */
#include "curling/curling_simulator.h"

#include <stdatomic.h>

static atomic_int busy;
static atomic_int clashes;
static atomic_uint calls;

/* Holds the mark for some microseconds of work, so that two overlapping
 * callers meet. */
static void enter(void) {
    volatile unsigned spin;
    if (atomic_exchange(&busy, 1)) atomic_fetch_add(&clashes, 1);
    atomic_fetch_add(&calls, 1);
    for (spin = 0; spin < 2000; ++spin) {
    }
}

static void leave(void) {
    atomic_store(&busy, 0);
}

CURLING_API int CURLING_CALL Simulation(GameState* state, ShotVector shot, float spread,
                                        SimFrame* trace, int trace_capacity) {
    unsigned n;
    (void)trace;
    (void)trace_capacity;
    enter();
    n = atomic_load(&calls);
    if (state->shot_index >= 0 && state->shot_index < 16) {
        /* Rest points scattered over the house from the vector and a count. */
        state->stones[state->shot_index].x = 2.375f + shot.x + spread * (float)((n % 7) - 3) * 0.1f;
        state->stones[state->shot_index].y = 4.88f + (shot.y + 2.2f) * 4.0f;
        ++state->shot_index;
    }
    leave();
    return 0;
}

CURLING_API int CURLING_CALL CreateShot(ShotTarget target, ShotVector* out) {
    enter();
    out->x = target.x - 2.375f;
    out->y = (target.y - 4.88f) / 4.0f - 2.2f;
    out->spin = target.spin;
    leave();
    return 1;
}

CURLING_API int CURLING_CALL CreateHitShot(ShotTarget target, float power, ShotVector* out) {
    (void)power;
    return CreateShot(target, out);
}

/* Clashes seen by this instance since it was loaded. */
CURLING_API int CURLING_CALL DoubleClashes(void) {
    return atomic_load(&clashes);
}
