// The search's INFO line: its form, and the stone a hit is named for.
#include "search/info_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

std::string line_of(const GameState& state, const ShotCall& call, double win) {
    char line[256];
    format_info_line(line, sizeof line, state, call, win, 1234, 0.5);
    return line;
}

TEST(InfoLine, ADrawGivesItsTargetAndAHitTheStoneItPlaysOn) {
    GameState state{};
    state.shot_index = 4;
    state.stones[0] = {2.4f, 4.9f};
    state.stones[1] = {2.0f, 6.5f};
    state.stones[2] = {0.0f, 0.0f}; // out of play
    state.stones[5] = {2.1f, 6.5f}; // not delivered yet: no stone of the end
    EXPECT_EQ(line_of(state, {"draw", {2.375f, 4.88f, 1, {}}, 0.0f}, 0.4493),
              "INFO kind draw target 2.375 4.880 weight 0.00 spin 1 win 0.449 nodes 1234 time "
              "0.500\n");
    EXPECT_EQ(line_of(state, {"take-out", {2.05f, 6.45f, 0, {}}, 1.5f}, 1.0),
              "INFO kind take-out target 2.050 6.450 stone 1 weight 1.50 spin 0 win 1.000 nodes "
              "1234 time 0.500\n");
    // Nothing within a stone's width of the target: no stone named.
    EXPECT_EQ(line_of(state, {"peel", {3.0f, 8.0f, 0, {}}, 3.0f}, 0.5).find("stone"),
              std::string::npos);
    // Whatever the numbers, they stay in the line's ranges.
    const std::string wild = line_of(state, {"draw", {-1.0f, 99.0f, 0, {}}, -2.0f}, 7.0);
    EXPECT_NE(wild.find("target 0.000 40.000 weight 0.00 spin 0 win 1.000"), std::string::npos)
        << wild;
}

} // namespace
