#include "model/game_state.h"
#include "strategy/sheet_geometry.h"
#include "strategy/stone_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

namespace {

TEST(SheetGeometry, SquaredDistanceInSinglePrecision) {
    EXPECT_EQ(dist2_to_tee(2.375f, 4.88f), 0.0f);
    EXPECT_EQ(dist2_to_tee(0.0f, 0.0f), 29.4550266f);
    EXPECT_EQ(dist2_to_tee(2.375f, 6.78f), 3.6100004f);
    EXPECT_EQ(dist2_to_tee(2.0f, 4.5f), 0.28502509f);
    EXPECT_EQ(dist2_to_tee(3.0f, 5.5f), 0.77502489f);
}

TEST(SheetGeometry, HouseEdgeIsOutside) {
    struct Case {
        float x, y;
        bool in_house;
    };
    const Case cases[] = {
        {2.375f, 4.88f, true},         {0.0f, 0.0f, false}, {2.375f, 6.78f, true},
        {0.4f, 4.88f, false}, // exactly on the edge: 0.4 - 2.375 rounds to -1.975
        {4.35f, 4.88f, true}, // its mirror image falls just inside
        {std::nanf(""), 4.88f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(is_in_house(c.x, c.y), c.in_house);
    }
    EXPECT_EQ(dist2_to_tee(0.4f, 4.88f), HOUSE_RADIUS * HOUSE_RADIUS);
}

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

TEST(GameStateRecord, ResetZeroesFieldsAndLeavesPadding) {
    GameState state;
    std::memset(&state, 0x5a, sizeof state);
    reset_game_state(state);
    EXPECT_EQ(state.shot_index, 0);
    EXPECT_EQ(state.current_end, 0);
    EXPECT_EQ(regular_ends(state), 0);
    EXPECT_EQ(state.aux_flag, 0); // the byte itself, not only "no hammer"
    for (int32_t score : state.end_scores)
        EXPECT_EQ(score, 0);
    for (const StonePos& stone : state.stones)
        EXPECT_TRUE(stone.x == 0.0f && stone.y == 0.0f);
    for (uint8_t pad : state.padding)
        EXPECT_EQ(pad, 0x5a);
}

} // namespace
