// The ranking of delivered stones by their distance from the tee.
#include "rules/stone_ranking.h"

#include "model/game_state.h"
#include "model/sheet_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

// A state with the listed stones (index, x, y) and the given shot_index.
GameState state_with(int32_t shot_index, std::vector<std::tuple<int, float, float>> stones) {
    GameState state{};
    state.shot_index = shot_index;
    for (auto [i, x, y] : stones)
        state.stones[i] = StonePos{x, y};
    return state;
}

std::vector<int32_t> ranking(const GameState& state) {
    int32_t rank[16];
    rank_stones(rank, state);
    return std::vector<int32_t>(rank, rank + 16);
}

std::vector<int32_t> with_tail(std::vector<int32_t> head) {
    for (int32_t i = static_cast<int32_t>(head.size()); i < 16; ++i)
        head.push_back(i);
    return head;
}

TEST(StoneRanking, OrdersDeliveredStonesOnly) {
    const std::vector<int32_t> identity = with_tail({});
    // Nothing to rank: the identity whatever the positions.
    for (int32_t shot_index : {-5, 0, 1})
        EXPECT_EQ(ranking(state_with(shot_index, {{0, 9.f, 9.f}, {1, 2.375f, 4.88f}})), identity);

    EXPECT_EQ(ranking(state_with(3, {{0, 2.f, 4.f}, {1, 1.f, 1.f}, {2, 2.375f, 4.9f}})),
              with_tail({2, 0, 1}));
    // Equal distances keep ascending index order.
    EXPECT_EQ(ranking(state_with(3, {{0, 2.f, 4.88f}, {1, 1.f, 1.f}, {2, 2.75f, 4.88f}})),
              with_tail({0, 2, 1}));
    // Stone 5 is not delivered and stays in place, even on the tee.
    EXPECT_EQ(ranking(state_with(2, {{0, 1.f, 1.f}, {1, 2.f, 4.f}, {5, 2.375f, 4.88f}})),
              with_tail({1, 0}));
    EXPECT_EQ(ranking(state_with(2, {{0, 2.f, 4.88f}, {1, 2.75f, 4.88f}})), with_tail({0, 1}));
}

TEST(StoneRanking, AllSixteenAndNoFurtherForLargeShotIndex) {
    // Stone i lies i centimetres from the tee, but in reverse order of index.
    GameState state{};
    for (int i = 0; i < 16; ++i)
        state.stones[i] = StonePos{TEE_X + 0.01f * static_cast<float>(16 - i), TEE_Y};
    std::vector<int32_t> reversed;
    for (int i = 15; i >= 0; --i)
        reversed.push_back(i);
    for (int32_t shot_index : {16, 17, 1000, std::numeric_limits<int32_t>::max()}) {
        state.shot_index = shot_index;
        EXPECT_EQ(ranking(state), reversed) << shot_index;
    }
}

TEST(StoneRanking, DistanceThatIsNotANumberStopsThePass) {
    GameState state = state_with(3, {{0, 2.f, 4.f}, {1, std::nanf(""), 0.f}, {2, 2.375f, 4.88f}});
    // Stone 2 cannot pass stone 1 (no comparison with NaN swaps).
    EXPECT_EQ(ranking(state), with_tail({0, 1, 2}));
}

} // namespace
