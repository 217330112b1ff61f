// The random error and the generator: its statistics, and the same results
// for the same seed within one process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "curling/physics.h"
#include "curling/sheet.h"

using namespace physics;

// Throws shots through simulate with a seeded Rng and checks two things: how the resting places
// scatter, and that equal seeds repeat a run byte for byte. A noisy shot moves the generator on,
// so a result depends on the seed and on the order of the calls sharing that Rng. The thread test
// therefore gives a game its own generator and state, and compares the final stones with a
// sequential run.
TEST(PhysicsRandom, NoisyDrawsToTheTeeSpreadAsAsked) {
    constexpr int N = 20000;
    constexpr float SPREAD = 0.145f;
    Rng rng;
    seed_rng(rng, 2026);
    for (uint8_t spin : {uint8_t{0}, uint8_t{1}}) {
        ShotVector shot{};
        ASSERT_EQ(create_shot({float(TEE_X), float(TEE_Y), spin, {}}, &shot), 1);
        double sx = 0, sy = 0, sxx = 0, syy = 0;
        for (int i = 0; i < N; ++i) {
            // A fresh state per throw keeps the sheet empty, so no collision distorts the spread;
            // only the generator carries over.
            GameState s{};
            simulate(&s, shot, SPREAD, rng, nullptr, 0);
            const double dx = s.stones[0].x - TEE_X, dy = s.stones[0].y - TEE_Y;
            sx += dx, sy += dy, sxx += dx * dx, syy += dy * dy;
        }
        const double mx = sx / N, my = sy / N;
        EXPECT_LT(std::hypot(mx, my), 0.005) << "spin " << int(spin);
        // Variance is the mean square less the squared mean. With 20000 throws the standard error
        // of the deviation is about 0.145 / sqrt(40000) = 0.0007, so the band of 0.00435 is some
        // six of them wide.
        EXPECT_NEAR(std::sqrt(sxx / N - mx * mx), SPREAD, 0.03 * SPREAD)
            << "across, spin " << int(spin);
        EXPECT_NEAR(std::sqrt(syy / N - my * my), SPREAD, 0.03 * SPREAD)
            << "along, spin " << int(spin);
    }
}

TEST(PhysicsRandom, NoErrorForZeroNegativeOrNonNumberSpread) {
    Rng rng;
    seed_rng(rng, 5);
    ShotVector shot{};
    create_shot({2.0f, 5.5f, 1, {}}, &shot);
    GameState exact{};
    simulate(&exact, shot, 0.0f, rng, nullptr, 0);
    for (float spread : {0.0f, -0.145f, NAN, INFINITY}) {
        // Copied afresh for each spread, so a single draw taken by any one of them shows up in the
        // byte comparison below.
        const Rng before = rng;
        GameState s{};
        simulate(&s, shot, spread, rng, nullptr, 0);
        EXPECT_EQ(std::memcmp(&s, &exact, sizeof s), 0) << spread;
        EXPECT_EQ(std::memcmp(&rng, &before, sizeof rng), 0) << "no draw for " << spread;
    }
}

TEST(PhysicsRandom, SameSeedSameResults) {
    auto play = [](uint64_t seed) {
        Rng rng;
        seed_rng(rng, seed);
        GameState s{};
        s.stones[0] = {2.375f, 4.88f};
        s.shot_index = 1;
        ShotVector shot{};
        create_hit_shot({2.375f, 4.88f, 0, {}}, 16.0f, &shot);
        std::vector<StonePos> out;
        for (int i = 0; i < 50; ++i) {
            // The start is restored for each throw but rng runs on, so the 50 throws differ from
            // one another while the seed fixes the whole list.
            GameState t = s;
            simulate(&t, shot, 0.145f, rng, nullptr, 0);
            out.push_back(t.stones[0]);
            out.push_back(t.stones[1]);
        }
        return out;
    };
    const auto a = play(99), b = play(99), c = play(100);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]), 0);
    EXPECT_NE(std::memcmp(a.data(), c.data(), a.size() * sizeof a[0]), 0);
}

TEST(PhysicsRandom, GeneratorIsStandardNormal) {
    Rng rng;
    seed_rng(rng, 11);
    double s = 0, ss = 0, s4 = 0;
    constexpr int N = 200000;
    for (int i = 0; i < N; ++i) {
        const double g = normal(rng);
        s += g, ss += g * g, s4 += g * g * g * g;
    }
    EXPECT_NEAR(s / N, 0.0, 0.01);
    EXPECT_NEAR(ss / N, 1.0, 0.01);
    // The fourth moment of a standard normal is 3; a generator with the right mean and variance
    // but the wrong tails fails here.
    EXPECT_NEAR(s4 / N, 3.0, 0.06);
    // The sequence is fixed by the seed on every platform.
    seed_rng(rng, 0);
    EXPECT_EQ(next_u64(rng), 0x99EC5F36CB75F2B4ULL);
}

// One generator per game: games on several threads at once give exactly what
// they give one after another.
TEST(PhysicsRandom, GamesOnSeveralThreadsMatchSequentialPlay) {
    auto game = [](uint64_t seed, std::vector<StonePos>& out) {
        Rng rng;
        seed_rng(rng, seed);
        GameState s{};
        for (int shot = 0; shot < 16; ++shot) {
            ShotVector v{};
            // Shots 2, 5, 8, 11 and 14 are hits, the rest draws aimed from x = 2.2 up to 2.95, so
            // stones collide and later shots depend on earlier ones.
            if (shot % 3 == 2)
                create_hit_shot({2.375f, 4.88f, uint8_t(shot % 2), {}}, 8.0f, &v);
            else
                create_shot({2.2f + 0.05f * shot, 5.0f, uint8_t(shot % 2), {}}, &v);
            simulate(&s, v, 0.145f, rng, nullptr, 0);
        }
        out.assign(std::begin(s.stones), std::end(s.stones));
    };
    constexpr int GAMES = 8;
    std::vector<StonePos> alone[GAMES], together[GAMES];
    for (int g = 0; g < GAMES; ++g)
        game(g, alone[g]);
    std::vector<std::thread> threads;
    // Thread arguments are copied, so std::ref is needed to reach the caller's vector; each thread
    // writes to a different one.
    for (int g = 0; g < GAMES; ++g)
        threads.emplace_back(game, uint64_t(g), std::ref(together[g]));
    // The results may be read only after the joins, and destroying a joinable std::thread would
    // terminate the program.
    for (std::thread& t : threads)
        t.join();
    for (int g = 0; g < GAMES; ++g)
        EXPECT_EQ(std::memcmp(alone[g].data(), together[g].data(), 16 * sizeof(StonePos)), 0) << g;
}
