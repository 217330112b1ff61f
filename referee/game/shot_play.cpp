#include "referee/game/shot_play.h"

#include <algorithm>
#include <utility>

namespace referee {

namespace {

// The most frames a shot is ever played with (4 MB), and the most kept of them.
constexpr int MAX_PLAYED_FRAMES = 32768;
constexpr size_t MAX_KEPT_FRAMES = 256;

// Keeps `kept` frames of `trace`, spread evenly over it, the first and the
// last among them: the pictures need no more, and a game's page stays small.
void thin_trace(std::vector<SimFrame>& trace, size_t kept) {
    size_t n = trace.size();
    if (n <= kept) return;
    for (size_t k = 0; k < kept; ++k)
        trace[k] = trace[k * (n - 1) / (kept - 1)];
    trace.resize(kept);
}

} // namespace

// The library reports how many frames a shot has, which for an absurd vector
// is far more than memory holds: at most MAX_PLAYED_FRAMES of them are kept,
// and when those are not all of it, the trace ends with the stones as they
// came to lie.
void play_shot(GameState& state, ShotVector vector, float spread, physics::Rng& rng,
               bool keep_trace, ShotRecord& shot) {
    int result;
    if (keep_trace) {
        physics::TracedShot traced =
            physics::simulate_traced(&state, vector, spread, rng, MAX_PLAYED_FRAMES);
        result = traced.result;
        shot.trace = std::move(traced.frames);
        int have = static_cast<int>(shot.trace.size());
        if (result > have && have > 0) {
            SimFrame last = shot.trace.back();
            float step = have > 1 ? shot.trace[1].t - shot.trace[0].t : 0.05f;
            last.t += step;
            std::copy(std::begin(state.stones), std::end(state.stones), last.stones);
            shot.trace.push_back(last);
        }
        thin_trace(shot.trace, MAX_KEPT_FRAMES);
    } else {
        result = physics::simulate(&state, vector, spread, rng, nullptr, 0);
    }
    if (result < 0) {
        // Cannot happen for a finite vector; should it, the stone is not played.
        state.stones[shot.number] = {0.0f, 0.0f};
        state.shot_index = shot.number + 1;
    }
}

} // namespace referee
