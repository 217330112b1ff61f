/* CurlingSimulator.dll: curling physics behind five plain C entry points.
 *
 * The records are shared byte for byte with the programs that load the
 * library: every size and offset below is part of the binary interface. */
#ifndef CURLING_SIMULATOR_H
#define CURLING_SIMULATOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(CURLING_SIMULATOR_BUILD)
#define CURLING_API __declspec(dllexport)
#else
#define CURLING_API __declspec(dllimport)
#endif
#define CURLING_CALL __cdecl
#else
#define CURLING_API __attribute__((visibility("default")))
#define CURLING_CALL
#endif

typedef struct StonePos {
    float x; /* across the sheet, metres */
    float y; /* along the sheet, metres */
} StonePos;

typedef struct GameState {
    int32_t shot_index; /* stones delivered so far in the end; the next stone's slot */
    int32_t current_end;
    int32_t aux_value;
    int32_t end_scores[10];
    uint8_t aux_flag;
    uint8_t padding[3];
    StonePos stones[16];
} GameState;

typedef struct ShotTarget {
    float x;
    float y;
    uint8_t spin; /* 0 clockwise, anything else counter-clockwise */
    uint8_t padding[3];
} ShotTarget;

typedef struct ShotVector {
    float x; /* release velocity across, m/s */
    float y; /* release velocity along, m/s */
    uint8_t spin;
    uint8_t padding[3];
} ShotVector;

typedef struct SimFrame {
    float t; /* seconds since release */
    StonePos stones[16];
} SimFrame;

/* Plays `shot` with random error `spread` on `state` in place. Returns the
 * number of frames of the shot's full trace (0 when `trace` is null), or -1
 * with `state` untouched for a null state, a shot_index outside 0..15 or a
 * shot that is not finite. */
CURLING_API int CURLING_CALL Simulation(GameState* state, ShotVector shot, float spread,
                                        SimFrame* trace, int trace_capacity);
/* Fills `out` with the draw that comes to rest at `target`. 1, or 0 for a
 * null `out` or a target that is not finite. */
CURLING_API int CURLING_CALL CreateShot(ShotTarget target, ShotVector* out);
/* Fills `out` with the shot that passes through `target` at the speed that
 * would carry it `power` metres further. As CreateShot for the result. */
CURLING_API int CURLING_CALL CreateHitShot(ShotTarget target, float power, ShotVector* out);
/* Score of the end as the stones lie: +n for the even side, -n for the odd. */
CURLING_API int CURLING_CALL GetScore(const GameState* state);
/* Reseeds the library's process-wide generator. */
CURLING_API void CURLING_CALL SetSimulationSeed(unsigned long long seed);

#ifdef __cplusplus
}
#endif

#endif
