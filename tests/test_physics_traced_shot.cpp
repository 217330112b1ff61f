// A shot with its whole trace in one call: the same frames, state and draws
// as simulate with room enough, the first frames of a trace longer than the
// limit asked, and bad input answered as simulate answers it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <vector>

#include "curling/physics.h"

using namespace physics;

namespace {

// A take-out with spread, so that the draws of the generator count.
struct Scene {
    GameState state{};
    ShotVector shot{};
    Rng rng{};
};

Scene takeout_scene() {
    Scene s;
    s.state.stones[0] = {2.375f, 4.88f};
    s.state.stones[1] = {2.2f, 8.0f};
    s.state.stones[2] = {3.0f, 5.2f};
    s.state.shot_index = 3;
    EXPECT_EQ(create_hit_shot({2.375f, 4.88f, 1, {}}, 4.0f, &s.shot), 1);
    seed_rng(s.rng, 11);
    return s;
}

bool same_bytes(const auto& a, const auto& b) {
    static_assert(sizeof a == sizeof b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(PhysicsTracedShot, SameFramesStateAndDrawsAsSimulate) {
    Scene expected = takeout_scene();
    std::vector<SimFrame> frames(4000);
    const int n = simulate(&expected.state, expected.shot, 0.145f, expected.rng, frames.data(),
                           static_cast<int>(frames.size()));
    ASSERT_GT(n, 2);
    ASSERT_LT(n, 4000);

    // With no limit and with limits at and above the trace's length.
    for (int limit : {INT_MAX, n, n + 1}) {
        Scene s = takeout_scene();
        const TracedShot traced = simulate_traced(&s.state, s.shot, 0.145f, s.rng, limit);
        EXPECT_EQ(traced.result, n) << limit;
        ASSERT_EQ(traced.frames.size(), static_cast<size_t>(n)) << limit;
        EXPECT_EQ(std::memcmp(traced.frames.data(), frames.data(), n * sizeof(SimFrame)), 0);
        EXPECT_TRUE(same_bytes(s.state, expected.state)) << limit;
        EXPECT_TRUE(same_bytes(s.rng, expected.rng)) << limit;
    }
}

// A limit below the trace's length keeps its first frames and still reports
// the whole length; the shot ends as it does with every frame.
TEST(PhysicsTracedShot, ALimitKeepsTheFirstFrames) {
    Scene whole = takeout_scene();
    const TracedShot all = simulate_traced(&whole.state, whole.shot, 0.145f, whole.rng);
    ASSERT_GT(all.result, 5);
    for (int limit : {5, 1, 0, -3}) {
        Scene s = takeout_scene();
        const TracedShot traced = simulate_traced(&s.state, s.shot, 0.145f, s.rng, limit);
        EXPECT_EQ(traced.result, all.result) << limit;
        const size_t kept = limit > 0 ? static_cast<size_t>(limit) : 0;
        ASSERT_EQ(traced.frames.size(), kept) << limit;
        for (size_t k = 0; k < kept; ++k)
            EXPECT_TRUE(same_bytes(traced.frames[k], all.frames[k])) << limit << " frame " << k;
        EXPECT_TRUE(same_bytes(s.state, whole.state)) << limit;
        EXPECT_TRUE(same_bytes(s.rng, whole.rng)) << limit;
    }
}

// Bad input: -1 and no frames, the state and the generator untouched.
TEST(PhysicsTracedShot, BadInputGivesNoFrames) {
    Scene s = takeout_scene();
    EXPECT_EQ(simulate_traced(nullptr, s.shot, 0.145f, s.rng).result, -1);
    const Scene start = s;
    s.state.shot_index = 16;
    GameState bad = s.state;
    TracedShot traced = simulate_traced(&s.state, s.shot, 0.145f, s.rng);
    EXPECT_EQ(traced.result, -1);
    EXPECT_TRUE(traced.frames.empty());
    EXPECT_TRUE(same_bytes(s.state, bad));
    s.state = start.state;
    ShotVector nan_shot = s.shot;
    nan_shot.x = std::numeric_limits<float>::quiet_NaN();
    traced = simulate_traced(&s.state, nan_shot, 0.145f, s.rng);
    EXPECT_EQ(traced.result, -1);
    EXPECT_TRUE(traced.frames.empty());
    EXPECT_TRUE(same_bytes(s.state, start.state));
    EXPECT_TRUE(same_bytes(s.rng, start.rng));
}
