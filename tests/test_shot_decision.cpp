/*
 * Runs decide_shot over a table of positions and checks which shot it requests: a draw to a point
 * or a takeout of one stone. Of the three simulator callbacks, two log their targets in file-level
 * vectors and the third leaves the state as it is. The vectors outlive a case, so the loop empties
 * them before each decision.
 */
#include "rules/shot_decision.h"

#include "recording_output.h"

#include "model/sheet_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What the decision asked of the simulator.
std::vector<ShotTarget> draws;
std::vector<ShotTarget> hits;

int record_draw(ShotTarget target, ShotVector* out) {
    draws.push_back(target);
    *out = ShotVector{target.x, target.y, target.spin, {}};
    return 1;
}

// Flips the signs so that the final shot can be told from the bare target: a stone at x 2.375 must
// come out as -2.375.
int record_hit(ShotTarget target, float, ShotVector* out) {
    hits.push_back(target);
    *out = ShotVector{-target.x, -target.y, target.spin, {}};
    return 1;
}

// No stone moves, so no takeout trial succeeds, which fixes both candidates' counts at 0 of 100.
int leave_state(GameState*, ShotVector, float, SimFrame*, int) {
    return 0;
}

// A point exactly at squared distance 1.5 from the tee, and points a single
// step of y nearer and farther.
const float EDGE_X = 2.62649989f;
// The offsets from the tee are about 0.2515 and 1.19864; their squares, 0.06325 and 1.43675, add
// up to 1.5.
const float EDGE_Y = 6.07864428f;
const float INSIDE_Y = std::nextafterf(EDGE_Y, 0.0f);
const float OUTSIDE_Y = std::nextafterf(EDGE_Y, 10.0f);

// Takeout rows leave x, y and spin at 0, since those are compared only for draws.
struct Case {
    const char* name;
    int32_t shot_index;
    std::vector<std::tuple<int, float, float>> stones; // index, x, y; the rest at (0, 0)
    int takeout_stone;                                 // -1: a draw to (x, y, spin)
    float x, y;
    uint8_t spin;
};

// Slots with the parity of shot_index belong to the side to throw, and slot 0 counts even at index
// 0 or below. The nearest stone decides. An own one under 1.5 in squared distance is answered by a
// draw 1.5 further in y, with spin 0 left of the centre line, else 1: (2.0, 4.5) gives (2.0, 6.0),
// spin 0. An opponent's under 1.5 is taken out; a house stone at 1.5 or more gives a draw to the
// tee.
const Case cases[] = {
    {"after a reset", 0, {}, -1, TEE_X, 6.78f, 0},
    {"first stone outside", 1, {}, -1, TEE_X, TEE_Y, 0},
    {"opponent on the tee", 1, {{0, TEE_X, TEE_Y}}, 0, 0, 0, 0},
    {"own stone 0 near the tee", 0, {{0, 2.0f, 4.5f}}, -1, 2.0f, 6.0f, 0},
    {"own stone 0 in the house far out", 0, {{0, TEE_X, 6.78f}}, -1, TEE_X, TEE_Y, 0},
    {"own stone 3 nearest, left",
     5,
     {{0, 1.0f, 9.0f}, {1, 2.0f, 3.5f}, {2, 0.5f, 4.0f}, {3, 2.0f, 4.5f}},
     -1,
     2.0f,
     6.0f,
     0},
    {"own stone right of the centre", 5, {{1, 3.0f, 5.5f}}, -1, 3.0f, 7.0f, 1},
    {"own stone on the centre line", 3, {{1, TEE_X, 5.5f}}, -1, TEE_X, 7.0f, 1},
    {"opponent at d 1.0", 4, {{1, 3.375f, TEE_Y}}, 1, 0, 0, 0},
    {"opponent at d 2.0", 4, {{1, 3.375f, 5.88f}}, -1, TEE_X, TEE_Y, 0},
    {"opponent exactly at 1.5", 2, {{1, EDGE_X, EDGE_Y}}, -1, TEE_X, TEE_Y, 0},
    {"opponent just inside 1.5", 2, {{1, EDGE_X, INSIDE_Y}}, 1, 0, 0, 0},
    {"own exactly at 1.5", 3, {{1, EDGE_X, EDGE_Y}}, -1, EDGE_X, EDGE_Y + 1.5f, 1},
    {"own just outside 1.5", 3, {{1, EDGE_X, OUTSIDE_Y}}, -1, TEE_X, TEE_Y, 0},
    {"on the house edge is outside", 0, {{0, 0.4f, TEE_Y}}, -1, TEE_X, 6.78f, 0},
    {"its mirror image is inside", 0, {{0, 4.35f, TEE_Y}}, -1, TEE_X, TEE_Y, 0},
    {"nearest own stone hides an opponent",
     4,
     {{0, 2.2f, 4.5f}, {1, 2.375f, 4.0f}},
     -1,
     2.2f,
     6.0f,
     0},
    {"a stone on the tee is ignored until delivered",
     2,
     {{0, 1.0f, 9.0f}, {1, 4.0f, 9.0f}, {5, TEE_X, TEE_Y}},
     -1,
     TEE_X,
     TEE_Y,
     0},
    {"negative even: stone 0 is own", -2, {{0, 2.0f, 4.5f}, {1, TEE_X, TEE_Y}}, -1, 2.0f, 6.0f, 0},
    {"negative odd: stone 0 is the opponent's", -1, {{0, 2.0f, 4.5f}}, 0, 0, 0, 0},
    {"negative and outside: opening draw", -1, {{1, TEE_X, TEE_Y}}, -1, TEE_X, 6.78f, 0},
    {"oversized odd: stone 15 is own", 17, {{15, 2.5f, 4.5f}}, -1, 2.5f, 6.0f, 1},
    {"oversized even: stone 15 is the opponent's", 1000, {{15, 2.5f, 4.88f}}, 15, 0, 0, 0},
};

TEST(ShotDecision, FollowsTheRuleTable) {
    SimulatorApi api{};
    api.CreateShot = record_draw;
    api.CreateHitShot = record_hit;
    api.Simulation = leave_state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState state{};
        state.shot_index = c.shot_index;
        // Unlisted stones stay at (0, 0), outside the house at a squared distance of about 29.46.
        for (auto [i, x, y] : c.stones)
            state.stones[i] = StonePos{x, y};
        draws.clear();
        hits.clear();
        ShotVector out{};
        RecordingOutput diagnostics;
        decide_shot(api, state, out, diagnostics);

        if (c.takeout_stone < 0) {
            // ASSERT leaves the test on a miscount, so draws[0] is not read from an empty vector.
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_TRUE(hits.empty());
            EXPECT_EQ(draws[0].x, c.x);
            EXPECT_EQ(draws[0].y, c.y);
            EXPECT_EQ(draws[0].spin, c.spin);
            EXPECT_EQ(diagnostics.diagnostics, "");
            EXPECT_EQ(out.x, c.x); // the library's shot goes out unchanged
            EXPECT_EQ(out.spin, c.spin);
        } else {
            const StonePos stone = state.stones[c.takeout_stone];
            EXPECT_TRUE(draws.empty());
            ASSERT_EQ(hits.size(), 2u);
            EXPECT_EQ(hits[0].x, stone.x);
            EXPECT_EQ(hits[0].y, stone.y);
            // Both candidates score 0, and the tie goes to the first.
            EXPECT_EQ(diagnostics.diagnostics, "shot[0] (0/100)\nshot[1] (0/100)\nbest_num = 0\n");
            EXPECT_EQ(out.x, -stone.x); // the chooser's pick
            EXPECT_EQ(out.y, -stone.y);
        }
    }
}

} // namespace
