#include "referee/game/shot_play.h"

#include <algorithm>

namespace referee {

namespace {

// Frames asked for first when traces are kept; a longer shot is played again.
constexpr int FIRST_TRACE_CAPACITY = 1024;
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
// is far more than memory holds: a shot is played again with room for at most
// MAX_PLAYED_FRAMES of them, and when even those are not all of it, the trace
// ends with the stones as they came to lie.
void play_shot(GameState& state, ShotVector vector, float spread, physics::Rng& rng,
               bool keep_trace, ShotRecord& shot) {
    int result;
    if (keep_trace) {
        GameState state_copy = state;
        physics::Rng rng_copy = rng;
        shot.trace.resize(FIRST_TRACE_CAPACITY);
        result =
            physics::simulate(&state, vector, spread, rng, shot.trace.data(), FIRST_TRACE_CAPACITY);
        if (result > FIRST_TRACE_CAPACITY) {
            // Again from the same state and draws, with more room.
            state = state_copy;
            rng = rng_copy;
            int room = std::min(result, MAX_PLAYED_FRAMES);
            shot.trace.resize(static_cast<size_t>(room));
            result = physics::simulate(&state, vector, spread, rng, shot.trace.data(), room);
        }
        int have = std::clamp(result, 0, static_cast<int>(shot.trace.size()));
        shot.trace.resize(static_cast<size_t>(have));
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
