// The collision response and the event search that finds contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "collision.h"
#include "contact_search.h"
#include "curling/physics.h"
#include "curling/sheet.h"
#include "motion_law.h"
#include "overlap.h"
#include "shot_engine.h"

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
// hits between moving stones; separating pairs are left alone. The stones
// part at RESTITUTION times their closing speed, and never slower than
// MIN_PARTING_SPEED; the cases include closing speeds about that floor.
TEST(PhysicsCollisions, MomentumConservedInEveryCollision) {
    Rng rng;
    seed_rng(rng, 7);
    int collided = 0;
    for (int k = 0; k < 2000; ++k) {
        const double angle = normal(rng);
        const double scale = k % 4 == 0 ? 1e-3 : 1.0;
        // Touching to within the search's band, and farther apart.
        const double apart =
            2 * STONE_RADIUS * (1.0 + std::array{0.0, 3e-9, -3e-9, 1e-6, 0.5}[k % 5]);
        StoneState a{2.0, 5.0, scale * normal(rng), scale * normal(rng)};
        StoneState b{2.0 + apart * std::cos(angle), 5.0 + apart * std::sin(angle),
                     scale * normal(rng), scale * normal(rng)};
        const StoneState a0 = a, b0 = b;
        const bool hit = collide(a, b);
        collided += hit;
        EXPECT_NEAR(a.vx + b.vx, a0.vx + b0.vx, 1e-12);
        EXPECT_NEAR(a.vy + b.vy, a0.vy + b0.vy, 1e-12);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double nx = (b.x - a.x) / len, ny = (b.y - a.y) / len;
        const double closing = (a0.vx - b0.vx) * nx + (a0.vy - b0.vy) * ny;
        const double e0 = a0.vx * a0.vx + a0.vy * a0.vy + b0.vx * b0.vx + b0.vy * b0.vy;
        const double e1 = a.vx * a.vx + a.vy * a.vy + b.vx * b.vx + b.vy * b.vy;
        if (closing >= MIN_PARTING_SPEED) {
            EXPECT_LE(e1, e0 + 1e-12);
        }
        EXPECT_EQ(hit, closing > 0);
        if (hit) {
            const double parting = std::max(RESTITUTION * closing, MIN_PARTING_SPEED);
            EXPECT_NEAR((a.vx - b.vx) * nx + (a.vy - b.vy) * ny, -parting, 4e-15 * scale);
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

// A fast stone bearing down on a slow one from metres away meets it, before
// it would have left play over a line, whichever way they head.
TEST(PhysicsCollisions, FastStoneMeetsSlowStoneFarAway) {
    struct Case {
        const char* name;
        double x0, y0, vx0, vy0; // the fast stone, slot 0
        double x1, y1, vx1, vy1; // the slow one, slot 1
    };
    const Case cases[] = {
        {"overtaking toward a side line", 4.2, 6.0, -3.0, 0.0, 1.2, 6.0, -0.3, 0.0},
        {"head on along the sheet", 2.375, 4.0, 0.0, 3.0, 2.375, 9.0, 0.0, -0.2},
        {"across the slow one's path", 4.2, 6.0, -3.0, 0.0, 1.5, 5.75, 0.0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotStones st;
        st.active[0] = st.active[1] = true;
        st.motion[0] = start_motion(0, c.x0, c.y0, c.vx0, c.vy0, 0.0);
        st.motion[1] = start_motion(0, c.x1, c.y1, c.vx1, c.vy1, 0.0);
        const ShotOutcome out = play_shot(st, nullptr);
        EXPECT_GE(out.events, 1);
        EXPECT_TRUE(st.collided[0] && st.collided[1]);
    }
}

// The same where the slow stone is set moving in a burst of contacts, where
// its search with the fast one is parked with a bound on when their two
// speeds could close their distance: a stone strikes the end of a
// touching pair on the fast stone's line, whose far stone then runs toward
// the fast one metres away. A fifth stone, far off, slides out over a side
// line after they meet, so that the shot is not out of other events before
// then. No frame of the shot shows two stones overlapping, and stones on one
// line keep their order, so the fast one ends below the rest of the line.
TEST(PhysicsCollisions, FastStoneMeetsAStoneStruckInABurst) {
    const double d = 2 * STONE_RADIUS;
    for (double fast : {2.0, 3.0, 4.0}) {
        SCOPED_TRACE(fast);
        ShotStones st;
        for (int i = 0; i < 5; ++i)
            st.active[i] = true;
        st.motion[0] = start_motion(0, 2.375, 4.0, 0.0, fast, 0.0); // the fast stone
        st.motion[1] = rest_motion(0, 2.375, 9.0, 0.0);             // struck in the burst
        st.motion[2] = rest_motion(0, 2.375, 9.0 + d, 0.0);         // touching it
        st.motion[3] = start_motion(0, 2.375, 9.0 + 2 * d + 0.01, 0.0, -0.5, 0.0);
        st.motion[4] = start_motion(0, 0.6, 30.0, -0.28, 0.0, 0.0);
        std::vector<SimFrame> frames(1000);
        const StonePos base[MAX_STONES] = {};
        TraceSink trace{frames.data(), static_cast<int>(frames.size()), 0, base};
        const ShotOutcome out = play_shot(st, &trace);
        EXPECT_GE(out.events, 4);
        EXPECT_FALSE(st.active[4]);
        for (long long f = 0; f < std::min<long long>(trace.written, trace.capacity); ++f)
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j) {
                    const StonePos a = frames[f].stones[i], b = frames[f].stones[j];
                    if (a.x == 0 || b.x == 0) continue; // out of play
                    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), d - 1e-5)
                        << "frame " << f << ", stones " << i << " and " << j;
                }
        ASSERT_TRUE(st.active[0]);
        for (int i = 1; i < 4; ++i)
            if (st.active[i]) {
                EXPECT_LT(rest_of(st, 0).y + d - 1e-9, rest_of(st, i).y) << i;
            }
    }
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
        {"grazes 1 pm inside", d - 1e-12, 3.0, 2.0, true},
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

// A search that lands on its event may report it without evaluating the
// stone there: wherever a search reports a contact, the stones must touch
// (within CONTACT_GAP) and close, and wherever it reports a crossing, the
// stone must be past the line, for straight and curled stones alike, over
// head-on, glancing and grazing passes.
TEST(PhysicsCollisions, ReportedEventsHoldWhereTheyAreReported) {
    const double d = 2 * STONE_RADIUS;
    int contacts = 0, crossings = 0;
    for (int curl : {0, -1, 1})
        for (double offset = -0.3; offset <= 0.3; offset += 0.0375)
            for (double speed : {0.3, 1.5, 4.0}) {
                const double sigma = sigma_for_curl(curl);
                const StoneMotion m = start_motion(0.0, 2.375 + offset, 9.0, 0.0, -speed, sigma);
                // A resting stone on the way.
                double t = 0.0;
                long budget = 100000;
                if (advance_to_resting(m, 2.375, 6.0, t, 1e9, budget)) {
                    ++contacts;
                    const StoneState s = motion_at(m, t);
                    const double dx = s.x - 2.375, dy = s.y - 6.0;
                    EXPECT_LE(std::hypot(dx, dy) - d, CONTACT_GAP) << curl << " " << offset;
                    EXPECT_LT(dx * s.vx + dy * s.vy, 0.0) << curl << " " << offset;
                }
                // The back line and, for a slanted path, a side line.
                const StoneMotion slant =
                    start_motion(0.0, 2.375, 9.0, offset * speed, -speed, sigma);
                for (bool along_y : {true, false}) {
                    const double line = along_y ? 6.0 : (offset < 0 ? 2.0 : 2.75);
                    const bool from_below = !along_y && offset > 0;
                    t = 0.0;
                    if (advance_to_crossing(slant, along_y, from_below, line, t, 1e9, budget)) {
                        ++crossings;
                        const StoneState s = motion_at(slant, t);
                        const double coord = along_y ? s.y : s.x;
                        EXPECT_TRUE(from_below ? coord >= line : coord <= line)
                            << curl << " " << offset << " " << along_y;
                    }
                }
            }
    EXPECT_GT(contacts, 50);
    EXPECT_GT(crossings, 100);
}

// The proof that two stones part for good lets a shot skip the search of a
// pair: it must never claim so for a pair that the search finds touching
// again, over straight contacts of every speed and angle (the slow ones part
// at the floor speed and may meet again), and it must hold for the plain cases.
TEST(PhysicsCollisions, PartedForGoodOnlyWhereTheSearchFindsNoContact) {
    const double d = 2 * STONE_RADIUS;
    int parted = 0, kept = 0;
    for (double speed : {0.0005, 0.003, 0.05, 0.4, 2.0})
        for (double angle = -1.5; angle <= 1.5; angle += 0.25)
            for (double struck_speed : {0.0, 0.02, 0.3}) {
                // Stone a meets b, which lies below it along y, moving at
                // `angle` to the line of centres; b may be moving away.
                StoneState a = {2.0, 6.0 + d, speed * std::sin(angle), -speed * std::cos(angle)};
                StoneState b = {2.0, 6.0, 0.3 * struck_speed, -struck_speed};
                if (!collide(a, b)) continue;
                const StoneMotion ma = start_motion(5.0, a.x, a.y, a.vx, a.vy, 0.0);
                const StoneMotion mb = start_motion(5.0, b.x, b.y, b.vx, b.vy, 0.0);
                double t = 5.0;
                long budget = 100000;
                const bool touches = advance_to_contact(ma, mb, t, 1e9, budget);
                if (!parted_for_good(ma, mb)) {
                    ++kept;
                    continue;
                }
                ++parted;
                EXPECT_FALSE(touches) << speed << " " << angle << " " << struck_speed;
                EXPECT_GE(t, NEVER);
            }
    EXPECT_GT(parted, 50);
    EXPECT_GT(kept, 5);
    // A head-on hit: the struck stone runs ahead of the slower shooter.
    StoneState a = {2.0, 6.0 + d, 0.0, -1.0}, b = {2.0, 6.0, 0.0, 0.0};
    ASSERT_TRUE(collide(a, b));
    EXPECT_TRUE(parted_for_good(start_motion(0, a.x, a.y, a.vx, a.vy, 0.0),
                                start_motion(0, b.x, b.y, b.vx, b.vy, 0.0)));
    // A curled stone is left to the search.
    EXPECT_FALSE(parted_for_good(start_motion(0, a.x, a.y, a.vx, a.vy, sigma_for_curl(1)),
                                 start_motion(0, b.x, b.y, b.vx, b.vy, 0.0)));
}

// The proof that two moving stones keep parting for a span lets a shot put
// their search aside: wherever it claims so, d.w must stay positive over the
// whole span, checked at many instants on the closed-form paths. The cases
// are the hard ones, near touching and parting slowly while their frictions
// and turns pull them together, with the second stone's stretch begun
// earlier, so that the proof works from its start and velocity there.
TEST(PhysicsCollisions, KeepsPartingOnlyWhereTheStonesPartThroughout) {
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double sigmas[] = {0.0, CURLED_SIGMA, -CURLED_SIGMA};
    const double d = 2 * STONE_RADIUS;
    int claimed = 0, refused = 0;
    for (int k = 0; k < 4000; ++k) {
        const double t = 12.0, span = std::array{3e-3, 5e-2, 1e-6}[(k / 16) % 3];
        const double since = std::array{0.0, 1e-6, 1e-4, 2e-2}[k % 4];
        const double speed_b = std::pow(10.0, -1.5 + 2.0 * unit(gen));
        const double heading = 6.283185307 * unit(gen);
        const StoneMotion b = start_motion(t - since, 2.0, 6.0, speed_b * std::cos(heading),
                                           speed_b * std::sin(heading), sigmas[k % 3]);
        const StoneState bt = motion_at(b, t);
        // Stone a starts at t beside b, from where d points at angle `around`,
        // with b's velocity less a relative one that parts them at `parting`.
        const double around = 6.283185307 * unit(gen);
        const double nx = std::cos(around), ny = std::sin(around);
        const double gap = d * (1.0 + std::array{0.0, 1e-9, 1e-4, 1e-2}[(k / 4) % 4]);
        const double parting = std::pow(10.0, -6.0 + 5.0 * unit(gen));
        const double sideways = 0.1 * (2.0 * unit(gen) - 1.0);
        const double wx = parting * nx - sideways * ny, wy = parting * ny + sideways * nx;
        const StoneMotion a = start_motion(t, bt.x - gap * nx, bt.y - gap * ny, bt.vx - wx,
                                           bt.vy - wy, sigmas[(k / 3) % 3]);
        if (!(a.v0 > 0)) continue;
        if (!keeps_parting(a, b, t, span)) {
            ++refused;
            continue;
        }
        ++claimed;
        for (int step = 0; step <= 2000; ++step) {
            const double at = t + span * step / 2000.0;
            const StoneState sa = motion_at(a, at), sb = motion_at(b, at);
            const double dw = (sb.x - sa.x) * (sb.vx - sa.vx) + (sb.y - sa.y) * (sb.vy - sa.vy);
            ASSERT_GT(dw, 0.0) << "case " << k << " at " << at - t << " s";
        }
    }
    EXPECT_GT(claimed, 1000);
    EXPECT_GT(refused, 300);
    // After a head-on hit the struck stone runs ahead for long; stones that
    // close are never claimed.
    StoneState a = {2.0, 6.0 + d, 0.0, -1.0}, b = {2.0, 6.0, 0.0, 0.0};
    ASSERT_TRUE(collide(a, b));
    EXPECT_TRUE(keeps_parting(start_motion(0, a.x, a.y, a.vx, a.vy, CURLED_SIGMA),
                              start_motion(0, b.x, b.y, b.vx, b.vy, 0.0), 0.0, 0.1));
    EXPECT_FALSE(keeps_parting(start_motion(0, 2.0, 6.0 + d, 0.0, -1.0, 0.0),
                               start_motion(0, 2.0, 6.0, 0.0, -0.5, 0.0), 0.0, 1e-6));
}

// The shortcuts that end a pair's search early (a proof that the two part
// for good, a path that keeps clear of the stopped one) must never hide a
// contact: two moving stones, the first stopping soon, the second passing
// its rest point at many offsets or stopping short of it at many distances,
// are searched and compared with a fine sampling.
TEST(PhysicsCollisions, PairSearchesMissNoContactOfTwoMovers) {
    const double d = 2 * STONE_RADIUS;
    int touching = 0, apart = 0;
    for (int curl : {0, 1})
        for (bool stops : {false, true})
            for (double offset = -0.6; offset <= 0.6; offset += 0.025) {
                // a slides slowly along +x; b comes down the sheet, past a's
                // rest point `offset` to the side, or stopping `offset` short
                // of it.
                const StoneMotion a = start_motion(0.0, 2.0, 5.0, 0.1, 0.03, 0.0);
                const StoneState rest = motion_at(a, 1e9);
                const double run = 3.0 - (stops ? offset : -2.0);
                const double speed = std::sqrt(2 * DECELERATION * run);
                const StoneMotion b = start_motion(0.0, rest.x + (stops ? 0.05 : offset),
                                                   rest.y + 3.0, 0.0, -speed, sigma_for_curl(curl));
                double least = 1e9;
                for (double t = 0.0; t < b.stop; t += 2e-4) {
                    const StoneState sa = motion_at(a, t), sb = motion_at(b, t);
                    least = std::min(least, std::hypot(sa.x - sb.x, sa.y - sb.y) - d);
                }
                double t = 0.0;
                long budget = 100000;
                const bool found = advance_to_contact(a, b, t, 1e9, budget);
                if (least < -1e-6) {
                    ++touching;
                    EXPECT_TRUE(found) << curl << " " << stops << " " << offset;
                } else if (least > 1e-6) {
                    ++apart;
                    EXPECT_FALSE(found) << curl << " " << stops << " " << offset;
                }
            }
    EXPECT_GT(touching, 20);
    EXPECT_GT(apart, 20);
}

// Two straight movers, or one and a stone at rest, from head-on to side by
// side and from fast to nearly parted, in every direction: the search
// reports the first touch while closing, with the pair touching and apart
// there, and never one that dense sampling shows to come after an overlap.
TEST(PhysicsCollisions, StraightMoversMeetAtTheirFirstTouch) {
    const double d = 2 * STONE_RADIUS;
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int met = 0, missed = 0;
    for (int k = 0; k < 400; ++k) {
        const double heading = 6.2832 * u(gen), turn = (k % 4 == 0 ? 0.05 : 3.2) * (u(gen) - 0.5);
        const double va = 0.05 + 3.0 * u(gen);
        const double vb = k % 5 == 0 ? 0.0 : (k % 3 == 0 ? 0.9 + 0.2 * u(gen) : u(gen)) * va;
        const double bearing = 6.2832 * u(gen), apart = d + 1e-8 + 1.5 * u(gen) * u(gen);
        const StoneMotion a =
            start_motion(0.0, 2.0, 20.0, va * std::cos(heading), va * std::sin(heading), 0.0);
        const StoneMotion b =
            start_motion(0.0, 2.0 + apart * std::cos(bearing), 20.0 + apart * std::sin(bearing),
                         vb * std::cos(heading + turn), vb * std::sin(heading + turn), 0.0);
        auto gap = [&](double t) {
            const StoneState sa = motion_at(a, t), sb = motion_at(b, t);
            return std::hypot(sa.x - sb.x, sa.y - sb.y) - d;
        };
        double t = 0.0;
        long budget = 100000;
        const bool found = advance_to_contact(a, b, t, 1e9, budget);
        const double end = found ? t : std::max(a.stop, b.stop);
        double least = 1.0;
        for (double s = 0.0; s < end; s += 1e-3)
            least = std::min(least, gap(s));
        EXPECT_GT(least, -1e-9) << k << ": a touch was passed before " << end;
        if (!found) {
            ++missed;
            continue;
        }
        ++met;
        const StoneState sa = motion_at(a, t), sb = motion_at(b, t);
        EXPECT_GE(gap(t), -1e-12) << k;
        EXPECT_LE(gap(t), CONTACT_GAP) << k;
        EXPECT_LT((sa.x - sb.x) * (sa.vx - sb.vx) + (sa.y - sb.y) * (sa.vy - sb.vy), 0.0) << k;
    }
    EXPECT_GT(met, 50);
    EXPECT_GT(missed, 50);
}

// Two straight stones in contact that slide on side by side, as stones of a
// pack given a hair overlapping do, part at micrometres a second or less:
// the search must not creep through that in steps sized for the worst bend
// (it took 1,600 steps for the first case), and must still find the contact
// of such a pair whose headings bring it back together while it touches.
TEST(PhysicsCollisions, StonesSlidingSideBySideInContactPartInFewSteps) {
    const double d = 2 * STONE_RADIUS;
    struct Case {
        double overlap;                       // m, at the start; stone b lies on a's right (+x)
        double heading_a, speed_b, heading_b; // rad from +y toward +x; a slides at 0.09 m/s
        bool meets;
    };
    const Case cases[] = {
        {8.3e-8, 0.0, 0.088, 0.0, false},  // the pack's case: overlapping, sliding past
        {0.0, 0.0, 0.088, 0.0, false},     // just touching
        {8.3e-8, 0.0, 0.088, 2e-3, false}, // b heading away
        // Parting at 1e-8 m/s, then brought back by the headings within 0.3 nm.
        {0.0, 2.15e-3, 0.0899, 2.1525e-3, true},
    };
    for (const Case& c : cases) {
        const StoneMotion a = start_motion(0.0, 2.0, 20.0, 0.09 * std::sin(c.heading_a),
                                           0.09 * std::cos(c.heading_a), 0.0);
        const StoneMotion b =
            start_motion(0.0, 2.0 + d - c.overlap, 20.0, c.speed_b * std::sin(c.heading_b),
                         c.speed_b * std::cos(c.heading_b), 0.0);
        double t = 0.0;
        long budget = 100000;
        const bool found = advance_to_contact(a, b, t, 1e9, budget);
        EXPECT_LE(100000 - budget, 30) << c.overlap << " " << c.heading_b;
        ASSERT_EQ(found, c.meets) << c.overlap << " " << c.heading_b;
        // Until the search's end the pair overlaps no deeper than it started.
        const double end = found ? t : std::min(a.stop, b.stop);
        auto gap = [&](double s) {
            const StoneState sa = motion_at(a, s), sb = motion_at(b, s);
            return std::hypot(sa.x - sb.x, sa.y - sb.y) - d;
        };
        for (double s = 0.0; s < end; s += 1e-4)
            ASSERT_GE(gap(s), -c.overlap - 1e-12) << c.overlap << " " << c.heading_b << " at " << s;
        if (found) {
            const StoneState sa = motion_at(a, t), sb = motion_at(b, t);
            EXPECT_LE(gap(t), CONTACT_GAP);
            EXPECT_LT((sa.x - sb.x) * (sa.vx - sb.vx) + (sa.y - sb.y) * (sa.vy - sb.vy), 0.0);
        }
    }
}

// A stone struck while it touches two others meets both at the same instant.
// The nearer pair is played first, whichever slots the stones are in: so the
// mirror image of the scene ends as the mirror image of its result.
TEST(PhysicsCollisions, SameInstantContactsPlayNearestPairFirst) {
    const double d = 2 * STONE_RADIUS, pi = 3.14159265358979;
    auto play = [&](double left_gap, double right_gap) {
        ShotStones st;
        for (int i = 0; i < 4; ++i)
            st.active[i] = true;
        // Stone 1 rests at (2, 10) with stones 2 and 3 ahead of it, 30 degrees to
        // each side, in the touching band; stone 0 strikes it from behind.
        st.motion[0] = start_motion(0, 2.0, 10.0 - d, 0.0, 1.0, 0.0);
        st.motion[1] = start_motion(0, 2.0, 10.0, 0, 0, 0.0);
        const double l = d + left_gap, r = d + right_gap;
        st.motion[2] =
            start_motion(0, 2.0 - l * std::sin(pi / 6), 10.0 + l * std::cos(pi / 6), 0, 0, 0.0);
        st.motion[3] =
            start_motion(0, 2.0 + r * std::sin(pi / 6), 10.0 + r * std::cos(pi / 6), 0, 0, 0.0);
        const ShotOutcome out = play_shot(st, nullptr);
        EXPECT_FALSE(out.stopped_by_guard);
        std::array<StoneState, 4> rest;
        for (int i = 0; i < 4; ++i)
            rest[i] = rest_of(st, i);
        return rest;
    };
    const auto left_nearer = play(0.1e-9, 0.4e-9), right_nearer = play(0.4e-9, 0.1e-9);
    for (int i = 0; i < 4; ++i) {
        const int mirror = i == 2 ? 3 : i == 3 ? 2 : i;
        EXPECT_NEAR(left_nearer[i].x - 2.0, 2.0 - right_nearer[mirror].x, 1e-6) << i;
        EXPECT_NEAR(left_nearer[i].y, right_nearer[mirror].y, 1e-6) << i;
    }
    // The scene is not symmetric in the order of play: the struck stone
    // leaves along a line that depends on which stone it met first, and the
    // stone met first, the nearer, takes the larger push and slides farther.
    EXPECT_GT(std::fabs(left_nearer[1].x - 2.0), 1e-3);
    EXPECT_GT(left_nearer[2].y, left_nearer[3].y + 1.0);
}

// A stone curling into a resting one it touches presses on it for as long as
// it slides. Its bounces would shrink without end; with the floor on the
// parting speed the contact takes a few events and leaves no overlap.
TEST(PhysicsCollisions, PressingContactEndsInFewEvents) {
    ShotStones st;
    st.active[0] = st.active[1] = true;
    const double d = 2 * STONE_RADIUS;
    // Stone 0 creeps along +y beside stone 1 and curls into it (c = +1 turns it toward -x).
    st.curl[0] = 1;
    st.motion[0] = start_motion(0, 2.0 + d, 5.0, 0, 0.03, sigma_for_curl(1));
    st.motion[1] = start_motion(0, 2.0, 5.0, 0, 0, 0.0);
    const ShotOutcome out = play_shot(st, nullptr);
    EXPECT_FALSE(out.stopped_by_guard);
    EXPECT_GE(out.events, 1);
    EXPECT_LE(out.events, 20);
    const StoneState a = rest_of(st, 0), b = rest_of(st, 1);
    EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), d - 1e-8);
    EXPECT_FALSE(moving_at(st.motion[0], out.end_time));
}

namespace {

// Fifteen stones in a triangle of five rows on the tee, `gap` apart (0: touching).
GameState rack_of_fifteen(double gap) {
    GameState s{};
    const double d = 2 * STONE_RADIUS + gap;
    int k = 0;
    for (int row = 0; row < 5; ++row)
        for (int j = 0; j <= row; ++j)
            s.stones[k++] = {float(TEE_X + (j - row / 2.0) * d),
                             float(TEE_Y + 1.0 - row * d * std::sqrt(3.0) / 2)};
    s.shot_index = 15;
    return s;
}

// The least distance between two stones in play.
double closest_pair(const GameState& s) {
    double best = 1e9;
    for (int i = 0; i < 16; ++i)
        for (int j = i + 1; j < 16; ++j) {
            if (!in_play(s.stones[i].x, s.stones[i].y) || !in_play(s.stones[j].x, s.stones[j].y))
                continue;
            best = std::min(best, std::hypot(double(s.stones[i].x) - s.stones[j].x,
                                             double(s.stones[i].y) - s.stones[j].y));
        }
    return best;
}

} // namespace

// A hard hit into a frozen pack: stones pressed together by a pusher keep a
// steady rhythm of small bounces, so no shot comes near the event guard, and
// none leaves two stones overlapping.
TEST(PhysicsCollisions, HardHitIntoATouchingPackEndsWellBeforeTheGuard) {
    for (double gap : {0.0, 1e-3}) {
        SCOPED_TRACE(gap);
        const GameState start = rack_of_fifteen(gap);
        ShotVector shot{};
        create_hit_shot(ShotTarget{2.375f, 5.88f, 0, {}}, 16.0f, &shot);
        Rng rng;
        seed_rng(rng, 1);
        int most_events = 0;
        for (int k = 0; k < 2000; ++k) {
            ShotStones st;
            for (int i = 0; i < 15; ++i) {
                st.active[i] = true;
                st.motion[i] = start_motion(0, start.stones[i].x, start.stones[i].y, 0, 0, 0);
            }
            // The shot with an error across the sheet, as a thrower's is.
            const double vx = shot.x + 0.02 * normal(rng);
            st.active[15] = true;
            st.curl[15] = -1;
            st.motion[15] = start_motion(0, RELEASE_X, RELEASE_Y, vx, shot.y, sigma_for_curl(-1));
            const ShotOutcome out = play_shot(st, nullptr);
            ASSERT_FALSE(out.stopped_by_guard) << k;
            most_events = std::max(most_events, out.events);
            for (int i = 0; i < 16; ++i)
                for (int j = i + 1; j < 16; ++j)
                    if (st.active[i] && st.active[j]) {
                        ASSERT_GE(std::hypot(st.motion[i].x0 - st.motion[j].x0,
                                             st.motion[i].y0 - st.motion[j].y0),
                                  2 * STONE_RADIUS - 1e-6)
                            << k << ": " << i << ", " << j;
                    }
        }
        EXPECT_LT(most_events, 500);
    }
}

// Stones given overlapping are pushed apart along their lines of centres
// before the shot: all on one point, a pair half over each other, a pair with
// a third stone between them along the sheet, and one lying on the release point. The same input
// plays the same way every time.
TEST(PhysicsCollisions, StonesGivenOverlappingArePushedApart) {
    struct Case {
        const char* name;
        std::vector<StonePos> stones;
    };
    const Case cases[] = {
        {"fifteen on one point", std::vector<StonePos>(15, StonePos{2.375f, 4.88f})},
        {"a pair half over each other", {{2.3f, 4.88f}, {2.45f, 4.88f}}},
        {"a pair with a stone between them", {{2.0f, 4.88f}, {3.5f, 4.9f}, {2.1f, 4.95f}}},
        {"on the release point", {{float(RELEASE_X), float(RELEASE_Y)}, {2.375f, 4.88f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState start{};
        for (size_t i = 0; i < c.stones.size(); ++i)
            start.stones[i] = c.stones[i];
        start.shot_index = int(c.stones.size());
        ShotVector shot{};
        create_shot(ShotTarget{2.375f, 4.88f, 1, {}}, &shot);
        for (float spread : {0.0f, 0.145f}) {
            Rng a, b;
            seed_rng(a, 5);
            seed_rng(b, 5);
            GameState s1 = start, s2 = start;
            ASSERT_EQ(simulate(&s1, shot, spread, a, nullptr, 0), 0);
            ASSERT_EQ(simulate(&s2, shot, spread, b, nullptr, 0), 0);
            EXPECT_EQ(std::memcmp(&s1, &s2, sizeof s1), 0);
            EXPECT_GE(closest_pair(s1), 2 * STONE_RADIUS - 2e-6);
        }
    }
    // A pair half over each other and left alone moves apart symmetrically.
    GameState s{};
    s.stones[0] = {2.3f, 4.88f};
    s.stones[1] = {2.45f, 4.88f};
    s.shot_index = 2;
    Rng rng;
    seed_rng(rng, 1);
    ASSERT_EQ(simulate(&s, ShotVector{0, 0, 0, {}}, 0.0f, rng, nullptr, 0), 0);
    EXPECT_NEAR(s.stones[0].x, 2.375 - STONE_RADIUS, 1e-6);
    EXPECT_NEAR(s.stones[1].x, 2.375 + STONE_RADIUS, 1e-6);
    EXPECT_FLOAT_EQ(s.stones[0].y, 4.88f);
}

// The proof before the sweeps that nothing overlaps finds every overlap,
// wherever it lies: a pair a hair closer than touching allows (D - 3 um),
// side by side, one behind the other and on the diagonal, alone and after the
// house of eight, at points all over the sheet that cross every line a grid
// of cells could draw at every offset; and a pair at about that distance in a
// random direction among random stones, swept apart exactly when some pair
// overlaps.
TEST(PhysicsCollisions, OverlapsAreFoundWhereverTheyLie) {
    constexpr double D = 2 * STONE_RADIUS;
    const auto sweeps_of = [](const std::vector<std::pair<double, double>>& stones) {
        ShotStones st;
        for (size_t i = 0; i < stones.size(); ++i) {
            st.active[i] = true;
            st.motion[i] = rest_motion(0.0, stones[i].first, stones[i].second, 0.0);
        }
        return separate_overlaps(st, int(stones.size()) - 1);
    };
    const std::vector<std::pair<double, double>> house = {{2.375, 4.88}, {2.0, 5.3}, {2.9, 4.6},
                                                          {1.6, 4.2},    {3.1, 5.6}, {2.45, 6.2},
                                                          {2.2, 3.9},    {3.5, 4.9}};
    const double gap = D - 3e-6;
    const struct {
        const char* name;
        double dx, dy;
    } pairs[] = {{"side by side", gap, 0.0},
                 {"one behind the other", 0.0, gap},
                 {"on the diagonal", gap / std::sqrt(2.0), gap / std::sqrt(2.0)}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        for (bool after_house : {false, true}) {
            // Up the sheet in steps of 2 mm, and across it in steps of 7.3 mm,
            // wrapping at the side lines.
            const double x_lo = STONE_RADIUS + 1e-3, x_span = SHEET_WIDTH - D - 2 * x_lo;
            for (int i = 0; BACK_LINE_Y + i * 2e-3 + pair.dy < FAR_BACK_LINE_Y; ++i) {
                const double x = x_lo + std::fmod(i * 7.3e-3, x_span), y = BACK_LINE_Y + i * 2e-3;
                std::vector<std::pair<double, double>> stones;
                if (after_house) stones = house;
                stones.push_back({x, y});
                stones.push_back({x + pair.dx, y + pair.dy});
                ASSERT_GT(sweeps_of(stones), 0) << x << ", " << y << ", " << after_house;
            }
        }
    }
    // A pair that counts as touching is left alone.
    EXPECT_EQ(sweeps_of({{2.0, 5.0}, {2.0 + D - 0.5e-6, 5.0}}), 0);

    std::mt19937 gen(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int overlapping = 0;
    for (int k = 0; k < 20000; ++k) {
        const int count = 2 + k % 15;
        // Within a box of 1.5 m, somewhere on the sheet.
        const double x0 = STONE_RADIUS + 1e-3 + unit(gen) * (SHEET_WIDTH - 2 * STONE_RADIUS - 1.6);
        const double y0 = BACK_LINE_Y + unit(gen) * (FAR_BACK_LINE_Y - BACK_LINE_Y - 1.6);
        std::vector<std::pair<double, double>> stones;
        for (int i = 0; i < count; ++i)
            stones.push_back({x0 + 0.05 + 1.4 * unit(gen), y0 + 0.05 + 1.4 * unit(gen)});
        // One stone put about D from another, on either side of overlapping.
        const int a = int(unit(gen) * count), b = (a + 1 + int(unit(gen) * (count - 1))) % count;
        const double angle = 6.283185307179586 * unit(gen), d = D - 1e-6 + (unit(gen) - 0.5) * 4e-6;
        stones[b] = {stones[a].first + d * std::cos(angle), stones[a].second + d * std::sin(angle)};
        bool any = false;
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) {
                const double dx = stones[j].first - stones[i].first;
                const double dy = stones[j].second - stones[i].second;
                any = any || dx * dx + dy * dy < (D - 1e-6) * (D - 1e-6);
            }
        overlapping += any;
        ASSERT_EQ(sweeps_of(stones) > 0, any) << k;
    }
    EXPECT_GT(overlapping, 5000);
    EXPECT_LT(overlapping, 19000);
}

// Hard hits into packs, where many contacts fall at the same instant and the
// nearest pair's coming first decides their order, end where they ended when
// the recorded value was taken (the determinism signature has no packs). A
// change here is a change of the physics.
TEST(PhysicsCollisions, HardHitsIntoPacksPlayAsRecorded) {
    ShotVector shot{};
    create_hit_shot(ShotTarget{2.375f, 5.88f, 0, {}}, 16.0f, &shot);
    Rng rng;
    seed_rng(rng, 7);
    uint64_t h = 0xCBF29CE484222325ULL;
    auto mix = [&](int64_t value) {
        for (int b = 0; b < 8; ++b) {
            h ^= (static_cast<uint64_t>(value) >> (8 * b)) & 0xFF;
            h *= 0x100000001B3ULL;
        }
    };
    for (double gap : {0.0, 1e-3})
        for (int k = 0; k < 40; ++k) {
            GameState s = rack_of_fifteen(gap);
            ASSERT_EQ(simulate(&s, shot, 0.145f, rng, nullptr, 0), 0);
            for (const StonePos& stone : s.stones) {
                mix(std::llround(static_cast<double>(stone.x) * 1e6));
                mix(std::llround(static_cast<double>(stone.y) * 1e6));
            }
        }
    EXPECT_EQ(h, 0xB0D77A7A62DCC29EULL) << std::hex << h;
}
