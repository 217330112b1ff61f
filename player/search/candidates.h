// The shots the search weighs: every kind a curler plays, built from the
// stones as they lie, and the nearby variants that refine the best of them.
#pragma once

#include "model/game_state.h"
#include "model/shot_records.h"
#include "sim/simulator_api.h"

#include <cstdint>
#include <vector>

enum class ShotKind : uint8_t {
    draw,
    guard,
    come_around,
    freeze,
    take_out,
    hit_and_roll,
    hit_and_stay,
    peel,
    raise,
    double_take_out,
    tick,  // a glancing hit that moves a guard aside without removing it
    blank, // the hammer thrown through the house to keep it
};

// The kind's name as the diagnostic line shows it.
const char* shot_kind_name(ShotKind kind);

// One shot as a curler calls it and as the library plays it; what a search
// learns of it is kept by that search.
struct Candidate {
    ShotKind kind;
    ShotTarget target; // the rest point of a draw, the point a hit passes through
    float power;       // 0 for a draw, else the hit's power (metres beyond the target)
    ShotVector vec;    // the shot in the library's terms
};

// Builds `c.vec` from its target and power through the library.
void make_shot(const SimulatorApi& api, Candidate& c);

// Appends the candidate of `kind` aimed at (x, y) with `spin` and `power`,
// its shot made through the library. A target off the sheet or past the hog
// line is left out: it would only waste samples.
void add_candidate(const SimulatorApi& api, std::vector<Candidate>& out, ShotKind kind, float x,
                   float y, uint8_t spin, float power);

// The same call played with either spin.
void add_candidate_both_spins(const SimulatorApi& api, std::vector<Candidate>& out, ShotKind kind,
                              float x, float y, float power);

// Appends the candidates for the side about to deliver in `state`: draws to
// a grid over the house and the guard zone with both spins, and for every
// stone in play freezes, come-arounds, hits at several weights and offsets,
// raises and doubles. Hits that would remove a guard the free guard zone
// protects are left out: the referee would undo them.
void generate_candidates(const SimulatorApi& api, const GameState& state,
                         std::vector<Candidate>& out);

// Appends variants of `c` a little way off in target and weight, whose
// values the shot's error makes close to its own.
void append_variants(const SimulatorApi& api, const Candidate& c, float step,
                     std::vector<Candidate>& out);
