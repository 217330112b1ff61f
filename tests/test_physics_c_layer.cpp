// The exported C layer, loaded from the built CurlingSimulator.dll as the
// player loads it: bad input, the trace, and the generator's seeding from
// CURLING_SIM_SEED across processes (a helper program is the other process).
#include "child_process.h"
#include "simulator_dlopen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "curling/sheet.h"

namespace {

using test_library::Library;

const Library& library() {
    static const Library lib = test_library::load_library(CURLING_SIMULATOR_PATH);
    return lib;
}

class PhysicsCLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(library().handle, nullptr) << dlerror();
        ASSERT_TRUE(library().complete());
    }
    const Library& lib = library();
};

GameState takeout_position() {
    GameState s{};
    s.current_end = 3;
    s.end_scores[2] = 1;
    s.stones[0] = {2.375f, 4.88f};
    s.stones[1] = {2.2f, 8.0f};
    s.stones[2] = {0.0f, 0.0f};
    s.stones[3] = {3.0f, 5.2f};
    s.shot_index = 4;
    return s;
}

// In the playing area or at the out-of-play marker (0, 0).
bool in_area_or_out(StonePos p) {
    return (p.x == 0 && p.y == 0) || (physics::in_playing_area(p.x, p.y) && std::isfinite(p.y));
}

} // namespace

TEST_F(PhysicsCLayer, BadInputLeavesTheStateUntouched) {
    ShotVector shot{};
    ASSERT_EQ(lib.create_hit_shot({2.375f, 4.88f, 0, {}}, 16.0f, &shot), 1);
    EXPECT_EQ(lib.simulation(nullptr, shot, 0.145f, nullptr, -1), -1);
    for (int index : {-1, 16, 1000, INT32_MIN}) {
        GameState s = takeout_position();
        s.shot_index = index;
        const GameState before = s;
        EXPECT_EQ(lib.simulation(&s, shot, 0.145f, nullptr, -1), -1) << index;
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << index;
    }
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        GameState s = takeout_position();
        const GameState before = s;
        SimFrame frame;
        EXPECT_EQ(lib.simulation(&s, ShotVector{bad, -2.0f, 0, {}}, 0.145f, &frame, 1), -1);
        EXPECT_EQ(lib.simulation(&s, ShotVector{0.0f, bad, 1, {}}, 0.145f, nullptr, -1), -1);
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
    EXPECT_EQ(lib.create_shot({2.0f, 5.0f, 0, {}}, nullptr), 0);
    EXPECT_EQ(lib.get_score(nullptr), 0);
}

// Whatever the shot and the position, every slot ends in the playing area or
// at (0, 0), the slots that took no part keep their bytes, and nothing but
// the state changes.
TEST_F(PhysicsCLayer, ArbitraryShotsKeepEveryStoneInPlayOrOut) {
    lib.set_seed(4);
    std::srand(4);
    auto uniform = [](double lo, double hi) {
        return lo + (hi - lo) * (std::rand() / (RAND_MAX + 1.0));
    };
    for (int k = 0; k < 3000; ++k) {
        GameState s{};
        s.shot_index = k % 16;
        for (int i = 0; i < 16; ++i)
            s.stones[i] = {float(uniform(-1, 6)), float(uniform(0, 14))};
        if (k % 7 == 0) s.stones[1] = {NAN, 5.0f};
        if (k % 5 == 0) s.stones[2] = s.stones[0]; // two stones on one spot
        const GameState before = s;
        const float speed = k % 11 == 0 ? 1e20f : float(uniform(0, 6));
        const float dir = float(uniform(-3.3, 0.2));
        const ShotVector shot{speed * std::sin(dir), -speed * std::cos(dir), uint8_t(k % 3), {}};
        ASSERT_EQ(lib.simulation(&s, shot, float(uniform(-0.1, 0.5)), nullptr, -1), 0);
        ASSERT_EQ(s.shot_index, before.shot_index + 1);
        EXPECT_EQ(std::memcmp(&s.current_end, &before.current_end,
                              offsetof(GameState, stones) - offsetof(GameState, current_end)),
                  0);
        const auto in_play_before = [&](int i) {
            return i < before.shot_index &&
                   physics::in_play(before.stones[i].x, before.stones[i].y);
        };
        for (int i = 0; i < 16; ++i) {
            if (i == before.shot_index || in_play_before(i)) {
                EXPECT_TRUE(in_area_or_out(s.stones[i]))
                    << k << " slot " << i << " " << s.stones[i].x << "," << s.stones[i].y;
            } else {
                EXPECT_EQ(std::memcmp(&s.stones[i], &before.stones[i], sizeof(StonePos)), 0)
                    << k << " slot " << i;
            }
        }
    }
}

TEST_F(PhysicsCLayer, TraceFramesAndCapacity) {
    ShotVector shot{};
    ASSERT_EQ(lib.create_hit_shot({2.375f, 4.88f, 1, {}}, 4.0f, &shot), 1);
    const GameState start = takeout_position();

    GameState full = start;
    EXPECT_EQ(lib.simulation(&full, shot, 0.0f, nullptr, 100), 0); // no trace, no frames
    static SimFrame frames[4000];
    GameState traced = start;
    const int n = lib.simulation(&traced, shot, 0.0f, frames, 4000);
    ASSERT_GT(n, 2);
    ASSERT_LT(n, 4000);
    EXPECT_EQ(std::memcmp(&traced, &full, sizeof full), 0); // the trace changes nothing
    for (int i = 0; i + 1 < n; ++i)
        EXPECT_FLOAT_EQ(frames[i].t, float(i * 0.05)) << i;
    EXPECT_GE(frames[n - 1].t, frames[n - 2].t);
    EXPECT_LT(frames[n - 1].t - frames[n - 2].t, 0.05f + 1e-6f);
    // First frame: the stones as they lie and the delivered one at the release point.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&frames[0].stones[i], &start.stones[i], 8), 0) << i;
    EXPECT_FLOAT_EQ(frames[0].stones[4].x, float(physics::RELEASE_X));
    EXPECT_FLOAT_EQ(frames[0].stones[4].y, float(physics::RELEASE_Y));
    EXPECT_EQ(std::memcmp(frames[n - 1].stones, traced.stones, sizeof traced.stones), 0);

    // A short buffer gets its first frames only, and the count of the whole trace.
    SimFrame small[6];
    std::memset(small, 0x5A, sizeof small);
    GameState s = start;
    EXPECT_EQ(lib.simulation(&s, shot, 0.0f, small, 5), n);
    EXPECT_EQ(std::memcmp(small, frames, 5 * sizeof(SimFrame)), 0);
    const unsigned char* tail = reinterpret_cast<const unsigned char*>(&small[5]);
    for (size_t i = 0; i < sizeof(SimFrame); ++i)
        ASSERT_EQ(tail[i], 0x5A);
    for (int capacity : {0, -1}) {
        s = start;
        EXPECT_EQ(lib.simulation(&s, shot, 0.0f, small, capacity), n);
    }
}

// Shots of any finite size, up or down the sheet, among stones given on the
// sheet, beyond it or as garbage: a trace of a few frames, every frame on the
// playing area or at (0, 0), and the stones struck up the sheet gone.
TEST_F(PhysicsCLayer, HostileShotsGiveShortTracesOnTheSheet) {
    const ShotVector shots[] = {
        {0.0f, 7.86e36f, 0, {}}, {0.0f, 1e38f, 1, {}},     {-2.4e21f, 1e38f, 0, {}},
        {3e38f, 0.0f, 1, {}},    {0.0f, -3.4e38f, 0, {}},  {0.02f, 4.0f, 1, {}},
        {0.0f, 2.9f, 0, {}},     {1e-30f, -1e-30f, 0, {}},
    };
    GameState start{};
    start.stones[0] = {2.375f, 38.0f}; // up the sheet, in play
    start.stones[1] = {2.375f, 41.7f}; // beyond the far back line: not in play
    start.stones[2] = {NAN, INFINITY}; // garbage: not in play
    start.stones[3] = {2.375f, 4.88f};
    start.stones[4] = {2.4f, 41.5f}; // in play, its edge over the far back line
    start.shot_index = 5;
    static SimFrame frames[2000];
    for (const ShotVector& shot : shots) {
        SCOPED_TRACE(std::to_string(shot.x) + ", " + std::to_string(shot.y));
        GameState s = start;
        const int n = lib.simulation(&s, shot, 0.145f, frames, 2000);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 2000); // about a minute at most: no stone stays on the sheet longer
        for (int k = 0; k < n; ++k) {
            ASSERT_TRUE(std::isfinite(frames[k].t));
            for (int i = 0; i < 16; ++i)
                ASSERT_TRUE(in_area_or_out(frames[k].stones[i]))
                    << "frame " << k << " slot " << i << ": " << frames[k].stones[i].x << ", "
                    << frames[k].stones[i].y;
        }
        EXPECT_EQ(std::memcmp(&s.stones[1], &start.stones[1], 8), 0); // left as it was
        EXPECT_EQ(std::memcmp(&s.stones[2], &start.stones[2], 8), 0);
        for (int i = 0; i <= 5; ++i)
            EXPECT_TRUE(i == 1 || i == 2 || in_area_or_out(s.stones[i])) << i;
    }
    // Straight up the centre line the stone at y = 38 is struck past the far back line.
    GameState s = start;
    ASSERT_GE(lib.simulation(&s, ShotVector{0.0f, 4.0f, 0, {}}, 0.0f, nullptr, 0), 0);
    EXPECT_EQ(s.stones[0].x, 0.0f);
    EXPECT_EQ(s.stones[0].y, 0.0f);
}

TEST_F(PhysicsCLayer, SetSimulationSeedRepeatsAndCallsVary) {
    ShotVector shot{};
    lib.create_hit_shot({2.375f, 4.88f, 0, {}}, 16.0f, &shot);
    auto run = [&] {
        std::string out;
        for (int i = 0; i < 5; ++i) {
            GameState s = takeout_position();
            lib.simulation(&s, shot, 0.145f, nullptr, -1);
            char line[64];
            std::snprintf(line, sizeof line, "%a %a;", s.stones[4].x, s.stones[4].y);
            out += line;
        }
        return out;
    };
    lib.set_seed(77);
    const std::string a = run();
    lib.set_seed(77);
    EXPECT_EQ(run(), a);
    EXPECT_NE(run(), a);
}

namespace {

// Runs the helper program, which loads the library afresh, with
// CURLING_SIM_SEED set to `seed` (or unset) and returns its SHOT lines.
std::string child_shots(const char* seed) {
    test_process::Spawn spawn;
    spawn.args = {PHYSICS_SEED_CHILD, CURLING_SIMULATOR_PATH};
    if (seed)
        spawn.set_env = {std::string("CURLING_SIM_SEED=") + seed};
    else
        spawn.unset_env = {"CURLING_SIM_SEED"};
    test_process::Finished done = test_process::run(spawn, std::chrono::seconds(60));
    EXPECT_EQ(done.status, 0) << done.err;
    return done.out;
}

} // namespace

TEST_F(PhysicsCLayer, SeedFromEnvironmentAcrossProcesses) {
    const std::string a = child_shots("12345");
    ASSERT_EQ(std::count(a.begin(), a.end(), '\n'), 5) << a;
    EXPECT_EQ(child_shots("12345"), a);
    EXPECT_EQ(child_shots("+12345"), a);
    EXPECT_NE(child_shots("12346"), a);
    // The seed in the environment is the seed SetSimulationSeed takes.
    lib.set_seed(12345);
    EXPECT_EQ(test_library::seeded_shots(lib), a);
    // Without a usable seed, each process draws its own.
    EXPECT_NE(child_shots(nullptr), child_shots(nullptr));
    EXPECT_NE(child_shots("12x"), child_shots("12x"));
}
