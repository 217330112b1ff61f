// The exported C layer, loaded from the built CurlingSimulator.dll as the
// player loads it: bad input, the trace, and the generator's seeding from
// CURLING_SIM_SEED across processes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "curling/curling_simulator.h"
#include "curling/sheet.h"

namespace {

struct Library {
    void* handle = nullptr;
    decltype(&Simulation) simulation = nullptr;
    decltype(&CreateShot) create_shot = nullptr;
    decltype(&CreateHitShot) create_hit_shot = nullptr;
    decltype(&GetScore) get_score = nullptr;
    decltype(&SetSimulationSeed) set_seed = nullptr;
};

const Library& library() {
    static Library lib = [] {
        Library l;
        l.handle = dlopen(CURLING_SIMULATOR_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) return l;
        l.simulation = reinterpret_cast<decltype(&Simulation)>(dlsym(l.handle, "Simulation"));
        l.create_shot = reinterpret_cast<decltype(&CreateShot)>(dlsym(l.handle, "CreateShot"));
        l.create_hit_shot =
            reinterpret_cast<decltype(&CreateHitShot)>(dlsym(l.handle, "CreateHitShot"));
        l.get_score = reinterpret_cast<decltype(&GetScore)>(dlsym(l.handle, "GetScore"));
        l.set_seed =
            reinterpret_cast<decltype(&SetSimulationSeed)>(dlsym(l.handle, "SetSimulationSeed"));
        return l;
    }();
    return lib;
}

class PhysicsCLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(library().handle, nullptr) << dlerror();
        ASSERT_TRUE(library().simulation && library().create_shot && library().create_hit_shot &&
                    library().get_score && library().set_seed);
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

// Child side of the cross-process check: prints a few seeded outcomes.
TEST_F(PhysicsCLayer, ChildPrintsSeededShots) {
    if (!std::getenv("PHYSICS_SEED_CHILD"))
        GTEST_SKIP() << "run by SeedFromEnvironmentAcrossProcesses";
    ShotVector shot{};
    lib.create_shot({2.375f, 4.88f, 1, {}}, &shot);
    for (int i = 0; i < 5; ++i) {
        GameState s{};
        lib.simulation(&s, shot, 0.145f, nullptr, -1);
        std::printf("SHOT %a %a\n", s.stones[0].x, s.stones[0].y);
    }
}

namespace {

// Runs this test binary's child case with CURLING_SIM_SEED set (or unset) and
// returns its SHOT lines.
std::string child_shots(const char* seed) {
    std::string cmd = "PHYSICS_SEED_CHILD=1 ";
    cmd += seed ? std::string("CURLING_SIM_SEED=") + seed : std::string("env -u CURLING_SIM_SEED");
    cmd += " /proc/self/exe --gtest_filter=PhysicsCLayer.ChildPrintsSeededShots 2>&1";
    // /proc/self/exe would name the shell inside popen: resolve it here.
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return "";
    self[len] = 0;
    cmd.replace(cmd.find("/proc/self/exe"), 14, std::string("'") + self + "'");
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char line[256];
    while (std::fgets(line, sizeof line, pipe))
        if (std::strncmp(line, "SHOT ", 5) == 0) out += line;
    pclose(pipe);
    return out;
}

} // namespace

TEST_F(PhysicsCLayer, SeedFromEnvironmentAcrossProcesses) {
    const std::string a = child_shots("12345");
    ASSERT_EQ(std::count(a.begin(), a.end(), '\n'), 5) << a;
    EXPECT_EQ(child_shots("12345"), a);
    EXPECT_EQ(child_shots("+12345"), a);
    EXPECT_NE(child_shots("12346"), a);
    // The seed in the environment is the seed SetSimulationSeed takes.
    ShotVector shot{};
    lib.create_shot({2.375f, 4.88f, 1, {}}, &shot);
    lib.set_seed(12345);
    std::string here;
    for (int i = 0; i < 5; ++i) {
        GameState s{};
        lib.simulation(&s, shot, 0.145f, nullptr, -1);
        char line[64];
        std::snprintf(line, sizeof line, "SHOT %a %a\n", s.stones[0].x, s.stones[0].y);
        here += line;
    }
    EXPECT_EQ(here, a);
    // Without a usable seed, each process draws its own.
    EXPECT_NE(child_shots(nullptr), child_shots(nullptr));
    EXPECT_NE(child_shots("12x"), child_shots("12x"));
}
