/* A stand-in for CurlingSimulator.dll in the player's end-to-end tests. It
 * does no physics: it appends one line per call to the file named by
 * CURLING_DOUBLE_LOG and acts as the environment tells it:
 *
 *   CURLING_DOUBLE_OUT="n0 n1"  the first n0 Simulation calls with spin 0 and
 *                               the first n1 with spin 1 put every stone out
 *                               of play at (0, 0); every other call leaves the
 *                               stones and adds a delivered stone on the tee.
 *   CURLING_DOUBLE_VEC="x y s"  CreateShot and CreateHitShot fill this shot;
 *                               without it they echo the target and its spin.
 *
 * Building with DOUBLE_OMIT_<ENTRY> leaves that entry point out, for the
 * player's load-failure tests. Plain C on the library's own header, so it
 * builds as a Windows DLL too and its records are the library's. */
#include "curling/curling_simulator.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Appends one formatted line to the call log, when there is one. */
static void log_line(const char* line) {
    const char* path = getenv("CURLING_DOUBLE_LOG");
    FILE* file = path ? fopen(path, "ab") : NULL; /* b: no CR LF on Windows */
    if (!file) return;
    fputs(line, file);
    fputc('\n', file);
    fclose(file);
}

/* The shot a Create call hands back: the scripted one, else the target. */
static void fill_shot(ShotTarget target, ShotVector* out) {
    const char* scripted = getenv("CURLING_DOUBLE_VEC");
    float x, y;
    unsigned spin;
    out->x = target.x;
    out->y = target.y;
    out->spin = target.spin;
    memcpy(out->padding, target.padding, sizeof out->padding);
    if (scripted && sscanf(scripted, "%f %f %u", &x, &y, &spin) == 3) {
        out->x = x;
        out->y = y;
        out->spin = (uint8_t)spin;
    }
}

#ifndef DOUBLE_OMIT_SIMULATION
static int out_calls_left[2] = {-1, -1}; /* -1: not read from the environment yet */

/* FNV-1a over a record, so a test can tell exactly which state it was given. */
static uint32_t digest(const void* data, size_t size) {
    const unsigned char* p = (const unsigned char*)data;
    uint32_t h = 2166136261u;
    size_t i;
    for (i = 0; i < size; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

CURLING_API int CURLING_CALL Simulation(GameState* state, ShotVector shot, float spread,
                                        SimFrame* trace, int trace_capacity) {
    char line[256];
    int spin = shot.spin ? 1 : 0;
    int i;
    if (out_calls_left[0] < 0) {
        const char* script = getenv("CURLING_DOUBLE_OUT");
        out_calls_left[0] = out_calls_left[1] = 0;
        if (script) sscanf(script, "%d %d", &out_calls_left[0], &out_calls_left[1]);
    }
    snprintf(line, sizeof line, "Simulation %.9g %.9g %u %.9g %s %d %08lx", shot.x, shot.y,
             (unsigned)shot.spin, spread, trace ? "trace" : "null", trace_capacity,
             (unsigned long)digest(state, sizeof *state));
    log_line(line);
    if (out_calls_left[spin] > 0) {
        --out_calls_left[spin];
        for (i = 0; i < 16; ++i)
            state->stones[i].x = state->stones[i].y = 0.0f;
    } else if (state->shot_index >= 0 && state->shot_index < 16) {
        state->stones[state->shot_index].x = 2.375f;
        state->stones[state->shot_index].y = 4.88f;
        ++state->shot_index;
    }
    return 0;
}
#endif

#ifndef DOUBLE_OMIT_CREATE_SHOT
CURLING_API int CURLING_CALL CreateShot(ShotTarget target, ShotVector* out) {
    char line[128];
    snprintf(line, sizeof line, "CreateShot %.9g %.9g %u", target.x, target.y,
             (unsigned)target.spin);
    log_line(line);
    fill_shot(target, out);
    return 1;
}
#endif

#ifndef DOUBLE_OMIT_CREATE_HIT_SHOT
CURLING_API int CURLING_CALL CreateHitShot(ShotTarget target, float power, ShotVector* out) {
    char line[128];
    snprintf(line, sizeof line, "CreateHitShot %.9g %.9g %u %.9g", target.x, target.y,
             (unsigned)target.spin, power);
    log_line(line);
    fill_shot(target, out);
    return 1;
}
#endif

#ifndef DOUBLE_OMIT_GET_SCORE
CURLING_API int CURLING_CALL GetScore(const GameState* state) {
    (void)state;
    log_line("GetScore");
    return 0;
}
#endif
