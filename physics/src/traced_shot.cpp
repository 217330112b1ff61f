#include <algorithm>

#include "curling/physics.h"

namespace physics {

namespace {

// Frames of the first play, more than any shot of a game has (a draw to the
// far back line takes about 28 s, under 600 frames): a longer trace is played
// again from the same state and draws with room for all of it.
constexpr int FIRST_FRAMES = 1024;

} // namespace

TracedShot simulate_traced(GameState* state, ShotVector shot, float spread, Rng& rng,
                           int max_frames) {
    TracedShot out;
    const int first = std::clamp(max_frames, 0, FIRST_FRAMES);
    const GameState start = state ? *state : GameState{};
    const Rng rng_start = rng;
    out.frames.resize(static_cast<size_t>(first));
    // Room for no frame still asks for the trace's length.
    SimFrame no_room;
    out.result =
        simulate(state, shot, spread, rng, first > 0 ? out.frames.data() : &no_room, first);
    if (out.result > first && max_frames > first) {
        *state = start;
        rng = rng_start;
        const int room = std::min(out.result, max_frames);
        out.frames.resize(static_cast<size_t>(room));
        out.result = simulate(state, shot, spread, rng, out.frames.data(), room);
    }
    out.frames.resize(
        static_cast<size_t>(std::clamp(out.result, 0, static_cast<int>(out.frames.size()))));
    return out;
}

} // namespace physics
