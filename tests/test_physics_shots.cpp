// Shot making from the closed form: draws stop on their targets and hits pass
// through theirs at the asked speed, across the house and the guard zone.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "curling/physics.h"
#include "curling/sheet.h"
#include "motion_law.h"

using namespace physics;

namespace {

const double TARGET_XS[] = {0.6, 1.5, 2.375, 3.2, 4.1};
const double TARGET_YS[] = {3.3, 4.0, 4.88, 5.8, 6.8, 8.0, 9.5, 10.9};

double sigma_of(uint8_t spin) {
    return sigma_for_curl(curl_sign(spin));
}

} // namespace

// The curl roots are written out as constants; they must be the square roots.
TEST(PhysicsShots, CurlRootsAreTheSquareRoots) {
    for (int curl : {-1, 1}) {
        const double sigma = sigma_for_curl(curl);
        EXPECT_EQ(curl_root(sigma, 1), std::sqrt(1.0 + sigma * sigma));
        EXPECT_EQ(curl_root(sigma, 4), std::sqrt(1.0 + 4.0 * sigma * sigma));
    }
    EXPECT_EQ(curl_root(0.0, 4), 1.0);
}

// The series of turn_by agree with the library's sine and cosine to
// rounding on both sides of the angle where it hands over to them, and give
// 1 - cos whole where the difference of the cosine would lose its digits.
TEST(PhysicsShots, TurnsAgreeWithTheSineAndCosine) {
    std::vector<double> angles = {
        0.0, 1e-300, 1e-9, 1e-4, 0.1, 0.37, 0.79999, 0.8, std::nextafter(0.8, 1.0), 1.5, 3.0, 40.0};
    for (int k = 1; k <= 400; ++k)
        angles.push_back(k * 0.002);
    for (double a : angles)
        for (double angle : {a, -a}) {
            const Turn turn = turn_by(angle);
            const double half = std::sin(angle / 2.0);
            EXPECT_NEAR(turn.sin, std::sin(angle), 3e-16) << angle;
            EXPECT_NEAR(turn.cos, std::cos(angle), 3e-16) << angle;
            EXPECT_NEAR(turn.one_minus_cos, 2.0 * half * half, 8e-16 * 2.0 * half * half) << angle;
        }
}

// ln_share agrees with the library's logarithm to a few ulp of the result
// or 3e-16, whichever is more, from shares near 1 down to the least normal
// double, and stays finite for a share of 0.
TEST(PhysicsShots, ShareLogarithmsAgreeWithTheLibrary) {
    for (double u = 1.0; u > 1e-300; u *= 0.9937) {
        for (double v : {u, std::nextafter(u, 0.0), 1.0 - (1.0 - u) * 1e-9}) {
            const double expected = std::log(v);
            EXPECT_NEAR(ln_share(v), expected, 3e-16 + 5e-16 * std::fabs(expected)) << v;
        }
    }
    EXPECT_NEAR(ln_share(1.0), 0.0, 3e-16);
    EXPECT_EQ(ln_share(0.0), ln_share(DBL_MIN));
    EXPECT_TRUE(std::isfinite(ln_share(0.0)));
}

// The tabled turns of the shots' curl agree with the rotation by the angle
// -2 sigma ln u to a few 1e-16, for both curls, across the tables and past
// their end, where turn_by takes over.
TEST(PhysicsShots, TabledTurnsAgreeWithTheRotation) {
    for (bool negative : {false, true})
        for (double u = 1.0; u > 1e-12; u *= 0.9913) {
            const double sigma = negative ? -CURLED_SIGMA : CURLED_SIGMA;
            const double angle = -2.0 * sigma * std::log(u);
            const Turn turn = curled_turn(negative, u);
            EXPECT_NEAR(turn.cos, std::cos(angle), 6e-16) << u;
            EXPECT_NEAR(turn.sin, std::sin(angle), 6e-16) << u;
            EXPECT_NEAR(turn.one_minus_cos, 1.0 - std::cos(angle), 6e-16) << u;
        }
}

// A moving stone's speed without its state: the length of the velocity that
// the state gives, for straight and curled paths, fast and nearly stopped.
TEST(PhysicsShots, SpeedsAgreeWithTheVelocities) {
    for (double sigma : {0.0, CURLED_SIGMA, -CURLED_SIGMA})
        for (double v : {0.05, 2.0, 4.5}) {
            const StoneMotion m = start_motion(1.5, 2.0, 30.0, 0.3 * v, -0.95 * v, sigma);
            for (double share : {0.0, 0.1, 0.5, 0.9, 0.999999}) {
                const double t = m.t0 + share * (m.stop - m.t0);
                const StoneState s = motion_at(m, t);
                EXPECT_NEAR(moving_speed_at(m, t), std::hypot(s.vx, s.vy), 1e-15 * m.v0)
                    << sigma << " " << v << " " << share;
            }
        }
}

// A stone at rest, however it came to rest, never counts as moving: the test
// of a motion reads its stop time only, which must be 0 for every such stone.
TEST(PhysicsShots, StonesAtRestNeverMove) {
    const StoneMotion rests[] = {
        rest_motion(0.0, 2.0, 5.0, 0.0),
        rest_motion(7.5, 2.0, 5.0, sigma_for_curl(1)),
        start_motion(3.0, 2.0, 5.0, 0.0, 0.0, 0.0),
        start_motion(3.0, 2.0, 5.0, NAN, 1.0, 0.0),
    };
    for (const StoneMotion& m : rests)
        for (double t : {0.0, 3.0, 7.5, 1e9}) {
            EXPECT_FALSE(moving_at(m, t)) << t;
            const StoneState s = motion_at(m, t);
            EXPECT_EQ(s.x, m.x0);
            EXPECT_EQ(s.vx, 0.0);
        }
    const StoneMotion moving = start_motion(3.0, 2.0, 5.0, 0.0, -1.0, 0.0);
    EXPECT_TRUE(moving_at(moving, 3.0));
    EXPECT_FALSE(moving_at(moving, moving.stop));
}

TEST(PhysicsShots, DrawsComeToRestOnTheirTargetForBothSpins) {
    Rng rng;
    seed_rng(rng, 1);
    for (uint8_t spin : {uint8_t{0}, uint8_t{1}})
        for (double tx : TARGET_XS)
            for (double ty : TARGET_YS) {
                ShotVector shot{};
                ASSERT_EQ(create_shot({float(tx), float(ty), spin, {}}, &shot), 1);
                EXPECT_EQ(shot.spin, spin);
                GameState s{};
                simulate(&s, shot, 0.0f, rng, nullptr, 0);
                EXPECT_EQ(s.shot_index, 1);
                EXPECT_NEAR(s.stones[0].x, float(tx), 1e-4)
                    << tx << "," << ty << " spin " << int(spin);
                EXPECT_NEAR(s.stones[0].y, float(ty), 1e-4)
                    << tx << "," << ty << " spin " << int(spin);
            }
}

TEST(PhysicsShots, SpinZeroCurlsTowardSmallerX) {
    ShotVector cw{}, ccw{};
    create_shot({2.375f, 4.88f, 0, {}}, &cw);
    create_shot({2.375f, 4.88f, 1, {}}, &ccw);
    // Clockwise curls to the right of its path (toward -x when moving toward -y), so it is aimed at
    // +x.
    EXPECT_GT(cw.x, 0.0f);
    EXPECT_LT(ccw.x, 0.0f);
    // About 1.13 m of curl on a draw to the tee.
    const double drift = std::fabs(cw.x / cw.y) * (RELEASE_Y - TEE_Y);
    EXPECT_NEAR(drift, 1.13, 0.02);
}

// The path of an unobstructed hit passes through the target; at the closest
// point the speed is the one that carries the stone `power` metres further.
TEST(PhysicsShots, HitsPassThroughTheirTargetAtThePowersSpeed) {
    for (uint8_t spin : {uint8_t{0}, uint8_t{1}})
        for (double power : {0.5, 2.0, 5.0, 16.0, 40.0})
            for (double tx : {1.0, 2.375, 3.6})
                for (double ty : {4.88, 6.5, 9.0}) {
                    ShotVector shot{};
                    ASSERT_EQ(
                        create_hit_shot({float(tx), float(ty), spin, {}}, float(power), &shot), 1);
                    const StoneMotion m =
                        start_motion(0, RELEASE_X, RELEASE_Y, shot.x, shot.y, sigma_of(spin));
                    // Golden-section search for the closest approach.
                    double lo = 0, hi = m.stop;
                    auto dist2 = [&](double t) {
                        const StoneState s = motion_at(m, t);
                        return (s.x - tx) * (s.x - tx) + (s.y - ty) * (s.y - ty);
                    };
                    for (int i = 0; i < 200; ++i) {
                        const double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
                        (dist2(a) < dist2(b) ? hi : lo) = dist2(a) < dist2(b) ? b : a;
                    }
                    const StoneState s = motion_at(m, lo);
                    EXPECT_LT(std::sqrt(dist2(lo)), 1e-4) << power << " " << tx << "," << ty;
                    const double expected = std::sqrt(2 * DECELERATION * power *
                                                      std::sqrt(1 + std::pow(sigma_of(spin), 2)));
                    EXPECT_NEAR(std::hypot(s.vx, s.vy), expected, 1e-4 * expected);
                    // And from there the rest point lies `power` metres away in a straight line.
                    EXPECT_NEAR(std::hypot(m.x0 + m.kx - tx, m.y0 + m.ky - ty), power, 1e-4);
                }
}

TEST(PhysicsShots, BadTargetsAndPowers) {
    ShotVector out{1.0f, 2.0f, 7, {}};
    const ShotVector before = out;
    EXPECT_EQ(create_shot({2.0f, 4.0f, 0, {}}, nullptr), 0);
    EXPECT_EQ(create_hit_shot({2.0f, 4.0f, 0, {}}, 16.0f, nullptr), 0);
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        EXPECT_EQ(create_shot({bad, 4.0f, 0, {}}, &out), 0);
        EXPECT_EQ(create_shot({2.0f, bad, 0, {}}, &out), 0);
        EXPECT_EQ(create_hit_shot({bad, 4.0f, 0, {}}, 16.0f, &out), 0);
        EXPECT_EQ(create_hit_shot({2.0f, 4.0f, 0, {}}, bad == -INFINITY ? NAN : bad, &out), 0);
    }
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);

    // A power of zero or below is the draw, padding cleared.
    ShotVector draw{}, hit{};
    for (float power : {0.0f, -3.0f, -INFINITY}) {
        std::memset(&hit, 0xAB, sizeof hit);
        ASSERT_EQ(create_shot({1.9f, 5.1f, 1, {}}, &draw), 1);
        ASSERT_EQ(create_hit_shot({1.9f, 5.1f, 1, {}}, power, &hit), 1);
        EXPECT_EQ(std::memcmp(&draw, &hit, sizeof hit), 0);
    }
    // The release point itself (as near as a float gets): barely a push.
    ASSERT_EQ(create_shot({float(RELEASE_X), float(RELEASE_Y), 0, {}}, &draw), 1);
    EXPECT_LT(std::hypot(draw.x, draw.y), 1e-3);
    ASSERT_EQ(create_hit_shot({float(RELEASE_X), float(RELEASE_Y), 0, {}}, 16.0f, &hit), 1);
    EXPECT_TRUE(std::isfinite(hit.x) && std::isfinite(hit.y));
}
