// A fine-step integration of the same model, written independently of the
// library's closed form and event search: RK4 in small steps, every contact
// and line crossing located by bisection to 1 us. The library must agree with
// it to 1 mm for every stone over a table of shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "curling/physics.h"
#include "curling/sheet.h"
#include "motion_law.h"

using namespace physics;

namespace {

// Plays a shot in fixed time steps and compares the outcome with simulate. In reference_play,
// advance_all moves a copy of the stones, any_event looks for an exit or a contact, and resolve
// applies it at the instant found; this repeats until all_still. The final slots then follow the
// library's convention, where (0, 0) means out of play. A second test checks that the shots in the
// table really produce the outcomes they are named for.
constexpr double STEP = 2e-4;     // s
// Halving a 2e-4 s step eight times gives about 0.8 us, which is under this limit. At a closing
// speed of 5 m/s, 1 us is only 5 um of overlap.
constexpr double TIME_TOL = 1e-6; // s, contact times
constexpr double R = STONE_RADIUS;

struct RefStone {
    double x, y, vx, vy;
    // Sign of the sideways pull; 0 makes the stone run straight.
    int curl;
    // collided stays set after a stone has left play, because the final slots depend on it.
    bool active, collided;
};

// The equation of motion: dw/dt = -a w^ + c eps a n^.
void derivative(const RefStone& s, double& ax, double& ay) {
    const double v = std::hypot(s.vx, s.vy);
    // A resting stone has no direction, and dividing by its speed would give NaN.
    if (v == 0) {
        ax = ay = 0;
        return;
    }
    const double ux = s.vx / v, uy = s.vy / v;
    // The pull has the same size at any speed; only its direction follows the velocity. For a
    // stone moving toward -y, u = (0, -1), so curl 1 gives ax = +DECELERATION * CURL_RATIO and ay
    // = +DECELERATION: it slows and bends toward +x.
    ax = DECELERATION * (-ux - s.curl * CURL_RATIO * uy);
    ay = DECELERATION * (-uy + s.curl * CURL_RATIO * ux);
}

// Advances one stone by h; a stone that would stop within the step stops,
// sliding its last v^2 / 2a straight on.
RefStone advance(RefStone s, double h) {
    const double v = std::hypot(s.vx, s.vy);
    if (!s.active || v == 0) return s;
    // Without this branch the integrator would step through zero speed and the velocity would
    // jitter around it. Setting it to exactly 0 is what lets all_still end the play.
    if (v <= DECELERATION * h) {
        const double d = v * v / (2 * DECELERATION);
        return {s.x + s.vx / v * d, s.y + s.vy / v * d, 0, 0, s.curl, true, s.collided};
    }
    // The state is x, y, vx, vy, so the first two derivatives are simply the velocity. The
    // position in t is left stale because derivative reads only velocity and curl.
    auto f = [&](const double* q, double* dq) {
        RefStone t = s;
        t.vx = q[2];
        t.vy = q[3];
        dq[0] = q[2];
        dq[1] = q[3];
        derivative(t, dq[2], dq[3]);
    };
    double q[4] = {s.x, s.y, s.vx, s.vy}, k1[4], k2[4], k3[4], k4[4], tmp[4];
    f(q, k1);
    for (int i = 0; i < 4; ++i)
        tmp[i] = q[i] + h / 2 * k1[i];
    f(tmp, k2);
    for (int i = 0; i < 4; ++i)
        tmp[i] = q[i] + h / 2 * k2[i];
    f(tmp, k3);
    for (int i = 0; i < 4; ++i)
        tmp[i] = q[i] + h * k3[i];
    f(tmp, k4);
    for (int i = 0; i < 4; ++i)
        q[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    return {q[0], q[1], q[2], q[3], s.curl, true, s.collided};
}

bool leaves(const RefStone& s) {
    return s.active && !in_playing_area(s.x, s.y);
}

bool overlapping_and_closing(const RefStone& a, const RefStone& b) {
    if (!a.active || !b.active) return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy < 4 * R * R && (a.vx - b.vx) * dx + (a.vy - b.vy) * dy > 0;
}

bool any_event(const std::vector<RefStone>& st) {
    for (size_t i = 0; i < st.size(); ++i) {
        if (leaves(st[i])) return true;
        for (size_t j = i + 1; j < st.size(); ++j)
            if (overlapping_and_closing(st[i], st[j])) return true;
    }
    return false;
}

// Takes the stones by value, so the bisection can try many step lengths from the same starting
// state.
std::vector<RefStone> advance_all(std::vector<RefStone> st, double h) {
    for (RefStone& s : st)
        s = advance(s, h);
    return st;
}

// Resolves what happens at this instant: stones leave, then closing pairs
// collide one at a time, nearest first.
void resolve(std::vector<RefStone>& st) {
    for (RefStone& s : st)
        if (leaves(s)) s.active = false;
    // One hit can set up the next, as in a frozen line, so the pairs are searched again after each
    // collision until none is closing. Stones that left above are inactive and can no longer be
    // hit.
    for (;;) {
        int bi = -1, bj = -1;
        double best = 1e9;
        for (size_t i = 0; i < st.size(); ++i)
            for (size_t j = i + 1; j < st.size(); ++j)
                if (overlapping_and_closing(st[i], st[j])) {
                    const double d = std::hypot(st[j].x - st[i].x, st[j].y - st[i].y);
                    if (d < best) best = d, bi = int(i), bj = int(j);
                }
        if (bi < 0) return;
        RefStone &a = st[bi], &b = st[bj];
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        const double nx = (b.x - a.x) / d, ny = (b.y - a.y) / d;
        const double u = (a.vx - b.vx) * nx + (a.vy - b.vy) * ny;
        // A stone struck at rest runs straight, while a moving one keeps its curl. This must be
        // read before the impulse changes the velocities.
        if (a.vx == 0 && a.vy == 0) a.curl = 0;
        if (b.vx == 0 && b.vy == 0) b.curl = 0;
        // They part at RESTITUTION times the closing speed, and never slower
        // than MIN_PARTING_SPEED.
        const double impulse = (u + std::max(RESTITUTION * u, MIN_PARTING_SPEED)) / 2;
        // Equal and opposite changes keep the total momentum of equal masses. If a hits a resting
        // b at u = 1 and they are to part at p, the impulse is (1 + p) / 2: a keeps (1 - p) / 2
        // and b gets (1 + p) / 2, a difference of p.
        a.vx -= impulse * nx;
        a.vy -= impulse * ny;
        b.vx += impulse * nx;
        b.vy += impulse * ny;
        a.collided = b.collided = true;
    }
}

bool all_still(const std::vector<RefStone>& st) {
    for (const RefStone& s : st)
        if (s.active && (s.vx != 0 || s.vy != 0)) return false;
    return true;
}

// Plays a shot as the reference sees it; returns the sixteen final slots.
GameState reference_play(const GameState& start, ShotVector shot) {
    std::vector<RefStone> st(16, RefStone{0, 0, 0, 0, 0, false, false});
    const int slot = start.shot_index;
    for (int i = 0; i < slot; ++i) {
        const StonePos p = start.stones[i];
        // Stones lying outside the playing area stay inactive, so they can neither be hit nor
        // move.
        if (in_playing_area(p.x, p.y)) st[i] = {p.x, p.y, 0, 0, 0, true, false};
    }
    st[slot] = {RELEASE_X, RELEASE_Y, shot.x, shot.y, curl_sign(shot.spin), true, false};
    // The guard allows at most 2000 s of simulated time, so a shot that never settles cannot hang
    // the test.
    for (int guard = 0; !all_still(st) && guard < 10000000; ++guard) {
        std::vector<RefStone> next = advance_all(st, STEP);
        if (any_event(next)) {
            double lo = 0, hi = STEP; // no event after lo, an event by hi
            while (hi - lo > TIME_TOL) {
                const double mid = (lo + hi) / 2;
                (any_event(advance_all(st, mid)) ? hi : lo) = mid;
            }
            // Moves to hi, not lo, because the event is only present at hi and resolve would find
            // nothing at lo. The rest of the step is dropped; the next pass takes a full step from
            // here.
            next = advance_all(st, hi);
            resolve(next);
        }
        st = next;
    }
    GameState out = start;
    for (int i = 0; i <= slot; ++i) {
        const bool took_part = i == slot || st[i].active || st[i].collided || leaves(st[i]) ||
                               in_playing_area(start.stones[i].x, start.stones[i].y);
        // A slot that was not in play keeps whatever the starting state held.
        if (!took_part) continue;
        StonePos p{0, 0};
        if (st[i].active) p = {float(st[i].x), float(st[i].y)};
        // Play runs toward smaller y, so a delivered stone whose trailing edge has not cleared the
        // hog line is removed, unless it touched another stone.
        if (i == slot && !st[i].collided && st[i].y + R >= HOG_LINE_Y) p = {0, 0};
        out.stones[i] = p;
    }
    out.shot_index = slot + 1;
    return out;
}

// The listed stones fill slots 0 upward and the delivered stone takes the next slot, so a case can
// list at most 15.
struct ShotCase {
    std::string name;
    std::vector<StonePos> stones;
    float tx, ty;
    uint8_t spin;
    float power; // 0: a draw
};

GameState with_stones(const std::vector<StonePos>& stones) {
    GameState s{};
    for (size_t i = 0; i < stones.size(); ++i)
        s.stones[i] = stones[i];
    s.shot_index = int(stones.size());
    return s;
}

// Must stay above CASES, which copies it during static initialisation in order of definition.
const std::vector<StonePos> HOUSE_OF_EIGHT = {{2.375f, 4.88f}, {2.0f, 5.3f}, {2.9f, 4.6f},
                                              {1.6f, 4.2f},    {3.1f, 5.6f}, {2.45f, 6.2f},
                                              {2.2f, 3.9f},    {3.5f, 4.9f}};

// The second test picks rows by index, so new shots belong at the end.
const ShotCase CASES[] = {
    {"draw to the tee, spin 0", {}, 2.375f, 4.88f, 0, 0},
    {"draw to the tee, spin 1", {}, 2.375f, 4.88f, 1, 0},
    {"guard", {{2.375f, 4.88f}}, 2.3f, 8.6f, 1, 0},
    {"take-out on the tee", {{2.375f, 4.88f}}, 2.375f, 4.88f, 0, 16},
    {"take-out, spin 1", {{2.1f, 5.4f}, {2.6f, 8.0f}}, 2.1f, 5.4f, 1, 16},
    {"raise into the house", {{2.4f, 8.0f}}, 2.4f, 8.0f, 0, 3.5f},
    {"double take-out", {{2.2f, 5.0f}, {2.58f, 5.0f}}, 2.39f, 5.0f, 0, 16},
    {"take-out in a house of eight", HOUSE_OF_EIGHT, 2.375f, 4.88f, 0, 16},
    {"soft hit in a house of eight", HOUSE_OF_EIGHT, 2.45f, 6.2f, 1, 1.5f},
    {"leaves by the side", {}, -0.6f, 6.0f, 0, 0},
    {"struck stone leaves by the side", {{0.5f, 6.0f}}, 0.6f, 6.0f, 1, 10},
    {"through the back line", {}, 2.375f, 4.88f, 1, 16},
    {"short of the hog line", {}, 2.375f, 14.0f, 0, 0},
    {"frozen pair", {{2.375f, 5.17f}, {2.375f, 4.88f}}, 2.375f, 5.17f, 0, 4},
    {"struck up the sheet", {{2.3f, 38.0f}}, 2.3f, 38.0f, 1, 6},
    {"back up the sheet beside the far tee", {{2.375f, 39.627f}}, 2.375f, 40.0f, 0, 1.0f},
    {"frozen line of five",
     {{2.375f, 5.17f}, {2.375f, 4.88f}, {2.375f, 4.59f}, {2.375f, 4.30f}, {2.375f, 4.01f}},
     2.375f,
     5.17f,
     0,
     6},
};

} // namespace

TEST(PhysicsReference, LibraryAgreesWithFineStepIntegrationToOneMillimetre) {
    Rng rng;
    seed_rng(rng, 3);
    for (const ShotCase& c : CASES) {
        SCOPED_TRACE(c.name);
        ShotVector shot{};
        ASSERT_EQ(create_hit_shot({c.tx, c.ty, c.spin, {}}, c.power, &shot), 1);
        GameState lib = with_stones(c.stones);
        // The reference must run first, since simulate overwrites lib in place.
        const GameState ref = reference_play(lib, shot);
        ASSERT_EQ(simulate(&lib, shot, 0.0f, rng, nullptr, 0), 0);
        EXPECT_EQ(lib.shot_index, ref.shot_index);
        for (int i = 0; i < 16; ++i) {
            const bool lib_out = lib.stones[i].x == 0 && lib.stones[i].y == 0;
            const bool ref_out = ref.stones[i].x == 0 && ref.stones[i].y == 0;
            EXPECT_EQ(lib_out, ref_out) << "stone " << i;
            EXPECT_NEAR(lib.stones[i].x, ref.stones[i].x, 1e-3) << "stone " << i;
            EXPECT_NEAR(lib.stones[i].y, ref.stones[i].y, 1e-3) << "stone " << i;
        }
    }
}

// The outcomes the table is meant to cover really happen.
TEST(PhysicsReference, TableShotsDoWhatTheirNamesSay) {
    Rng rng;
    seed_rng(rng, 3);
    auto play = [&](const ShotCase& c) {
        ShotVector shot{};
        create_hit_shot({c.tx, c.ty, c.spin, {}}, c.power, &shot);
        GameState s = with_stones(c.stones);
        simulate(&s, shot, 0.0f, rng, nullptr, 0);
        return s;
    };
    auto out = [](StonePos p) { return p.x == 0 && p.y == 0; };
    EXPECT_TRUE(out(play(CASES[3]).stones[0]));  // take-out
    EXPECT_LT(play(CASES[5]).stones[0].y, 6.8f); // raised into the house
    const GameState dbl = play(CASES[6]);
    EXPECT_TRUE(out(dbl.stones[0]) && out(dbl.stones[1])); // double
    // With no stones listed, slot 0 is the delivered stone here and in rows 11 and 12; in row 10
    // it is the struck one.
    EXPECT_TRUE(out(play(CASES[9]).stones[0]));            // side
    EXPECT_TRUE(out(play(CASES[10]).stones[0]));           // struck stone off the side
    EXPECT_TRUE(out(play(CASES[11]).stones[0]));           // back line
    EXPECT_TRUE(out(play(CASES[12]).stones[0]));           // hog line
    EXPECT_TRUE(out(play(CASES[14]).stones[0]));           // past the far back line
    const GameState far = play(CASES[15]);
    // It starts at y = 39.627, so passing 39.7 shows it was pushed at least 7 cm.
    EXPECT_GT(far.stones[0].y, 39.7f); // pushed toward the far back line, and kept
    EXPECT_FALSE(out(far.stones[0]));
}
