// The collision response and the event search that finds contacts.
#include <gtest/gtest.h>

#include <cmath>

#include "collision.h"
#include "contact_search.h"
#include "motion_law.h"
#include "curling/sheet.h"
#include "shot_engine.h"
#include "curling/physics.h"

using namespace physics;

namespace {

// Two stones: stone 0 slides straight (no curl) from (x, y) with velocity
// (vx, vy), stone 1 rests at (rx, ry).
ShotStones straight_at(double x, double y, double vx, double vy, double rx, double ry) {
    ShotStones st;
    st.active[0] = st.active[1] = true;
    st.motion[0] = start_motion(0, x, y, vx, vy, 0.0);
    st.motion[1] = start_motion(0, rx, ry, 0, 0, 0.0);
    return st;
}

StoneState rest_of(const ShotStones& st, int i) {
    return motion_at(st.motion[i], 1e9);
}

} // namespace

TEST(PhysicsCollisions, HeadOnShareOfSpeed) {
    StoneState a{1.0, 5.0, 0.0, -2.0}, b{1.0, 5.0 - 2 * STONE_RADIUS, 0.0, 0.0};
    ASSERT_TRUE(collide(a, b));
    EXPECT_NEAR(a.vy, -2.0 * (1 - RESTITUTION) / 2, 1e-12);
    EXPECT_NEAR(b.vy, -2.0 * (1 + RESTITUTION) / 2, 1e-12);
    EXPECT_NEAR(a.vx, 0.0, 1e-12);
    EXPECT_NEAR(b.vx, 0.0, 1e-12);
}

// Momentum is conserved and energy never grows, over glancing and head-on
// hits between moving stones; separating pairs are left alone.
TEST(PhysicsCollisions, MomentumConservedInEveryCollision) {
    Rng rng;
    seed_rng(rng, 7);
    int collided = 0;
    for (int k = 0; k < 2000; ++k) {
        const double angle = normal(rng);
        StoneState a{2.0, 5.0, normal(rng), normal(rng)};
        StoneState b{2.0 + 2 * STONE_RADIUS * std::cos(angle),
                     5.0 + 2 * STONE_RADIUS * std::sin(angle), normal(rng), normal(rng)};
        const StoneState a0 = a, b0 = b;
        const bool hit = collide(a, b);
        collided += hit;
        EXPECT_NEAR(a.vx + b.vx, a0.vx + b0.vx, 1e-12);
        EXPECT_NEAR(a.vy + b.vy, a0.vy + b0.vy, 1e-12);
        const double e0 = a0.vx * a0.vx + a0.vy * a0.vy + b0.vx * b0.vx + b0.vy * b0.vy;
        const double e1 = a.vx * a.vx + a.vy * a.vy + b.vx * b.vx + b.vy * b.vy;
        EXPECT_LE(e1, e0 + 1e-12);
        const double nx = b.x - a.x, ny = b.y - a.y;
        const double closing = (a0.vx - b0.vx) * nx + (a0.vy - b0.vy) * ny;
        EXPECT_EQ(hit, closing > 0);
        if (hit) {
            EXPECT_NEAR((a.vx - b.vx) * nx + (a.vy - b.vy) * ny, -RESTITUTION * closing, 1e-12);
        }
    }
    EXPECT_GT(collided, 500);
}

// Played out: the struck stone and the shooter leave the contact point with
// (1 + e)/2 and (1 - e)/2 of the closing speed, seen from how far each slides.
TEST(PhysicsCollisions, HeadOnHitPlayedOut) {
    const double v = 1.0, y0 = 10.0, ry = 8.0;
    ShotStones st = straight_at(2.375, y0, 0, -v, 2.375, ry);
    const ShotOutcome out = play_shot(st, nullptr);
    EXPECT_EQ(out.events, 1);
    const double contact_y = ry + 2 * STONE_RADIUS;
    const double u = std::sqrt(v * v - 2 * DECELERATION * (y0 - contact_y));
    const double slide = [](double s) {
        return s * s / (2 * DECELERATION);
    }((1 - RESTITUTION) / 2 * u);
    const double struck = [](double s) {
        return s * s / (2 * DECELERATION);
    }((1 + RESTITUTION) / 2 * u);
    EXPECT_NEAR(rest_of(st, 0).y, contact_y - slide, 1e-9);
    EXPECT_NEAR(rest_of(st, 1).y, ry - struck, 1e-9);
    EXPECT_NEAR(rest_of(st, 1).x, 2.375, 1e-12);
}

// Contacts that a sampling search would miss: passes just inside and just
// outside touching distance, and a stone that arrives with almost no speed.
TEST(PhysicsCollisions, NearGrazingAndSlowContactsAreNeverMissed) {
    struct Case {
        const char* name;
        double offset; // sideways offset of the path from the resting stone
        double run;    // distance to the contact point
        double extra;  // slide left beyond contact at contact (m), < 0: stops short
        bool touches;
    };
    const double d = 2 * STONE_RADIUS;
    const Case cases[] = {
        {"grazes 0.1 um inside", d - 1e-7, 3.0, 2.0, true},
        {"passes 0.1 um outside", d + 1e-7, 3.0, 2.0, false},
        {"passes 10 um outside", d + 1e-5, 3.0, 2.0, false},
        {"arrives with 1 um of slide left", 0.0, 3.0, 1e-6, true},
        {"stops 1 um short", 0.0, 3.0, -1e-6, false},
        {"slow graze", d - 1e-6, 0.5, 0.01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double ry = 6.0;
        const double along = std::sqrt(std::max(0.0, d * d - c.offset * c.offset));
        const double start_y = ry + along + c.run;
        const double v = std::sqrt(2 * DECELERATION * (c.run + c.extra));
        ShotStones st = straight_at(2.0 + c.offset, start_y, 0, -v, 2.0, ry);
        const ShotOutcome out = play_shot(st, nullptr);
        const StoneState struck = rest_of(st, 1);
        const bool moved = struck.x != 2.0 || struck.y != ry;
        EXPECT_EQ(moved, c.touches);
        EXPECT_EQ(out.events, c.touches ? 1 : 0);
        // No overlap is left behind.
        const StoneState a = rest_of(st, 0);
        EXPECT_GE(std::hypot(a.x - struck.x, a.y - struck.y), d - 1e-8);
    }
}

TEST(PhysicsCollisions, SafeAdvanceNeverOvershoots) {
    // g(t) = g0 + r t - A t^2 / 2 is the worst case the bound allows: the step lands on its root.
    for (double g0 : {1e-6, 0.01, 1.0, 20.0})
        for (double r : {-3.0, -0.1, 0.0, 0.5})
            for (double accel : {0.0, 0.08, 0.16}) {
                const double h = safe_advance(g0, r, accel);
                if (h >= NEVER) {
                    EXPECT_TRUE(accel == 0 && r >= 0);
                    continue;
                }
                EXPECT_NEAR(g0 + r * h - accel * h * h / 2, 0.0, 1e-9 * (1 + g0));
                EXPECT_GT(h, 0.0);
            }
}

// A stone curling into a resting one it touches is an endless sequence of
// ever smaller bounces; the guard ends it with every stone where it is.
TEST(PhysicsCollisions, EndlessSequenceEndsAtTheGuard) {
    ShotStones st;
    st.active[0] = st.active[1] = true;
    const double d = 2 * STONE_RADIUS;
    // Stone 0 creeps along +y beside stone 1 and curls into it (c = +1 turns it toward -x).
    st.curl[0] = 1;
    st.motion[0] = start_motion(0, 2.0 + d, 5.0, 0, 0.03, sigma_for_curl(1));
    st.motion[1] = start_motion(0, 2.0, 5.0, 0, 0, 0.0);
    const ShotOutcome out = play_shot(st, nullptr);
    EXPECT_TRUE(out.stopped_by_guard);
    EXPECT_EQ(out.events, MAX_EVENTS + 1);
    EXPECT_TRUE(std::isfinite(rest_of(st, 0).x));
    EXPECT_FALSE(moving_at(st.motion[0], out.end_time));
}
