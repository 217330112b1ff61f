// The value network's C++ inference against the training script's export:
// the exact bits that its NumPy model of the C++ arithmetic computes, and
// PyTorch's own outputs to 1e-5, on held-out positions.
#include "eval/value_net.h"
#include "value_net_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

GameState case_state(const ValueNetCase& c) {
    GameState s{};
    s.shot_index = c.shot;
    for (int i = 0; i < 16; ++i) {
        s.stones[i].x = c.stones[2 * i];
        s.stones[i].y = c.stones[2 * i + 1];
    }
    return s;
}

TEST(ValueNet, GivesTheExportedOutputsBitForBitAndPyTorchsTo1e5) {
    for (int k = 0; k < VALUE_NET_CASES; ++k) {
        const ValueNetCase& c = VALUE_NET_CASE_TABLE[k];
        const EndScoreDistribution d = value_net_evaluate(case_state(c));
        double sum = 0.0;
        for (int j = 0; j < VALUE_NET_CLASSES; ++j) {
            EXPECT_EQ(std::memcmp(&d.p[j], &c.exact[j], sizeof(double)), 0)
                << "case " << k << " result " << j << ": " << d.p[j] << " against " << c.exact[j];
            EXPECT_NEAR(d.p[j], c.torch[j], 1e-5) << "case " << k << " result " << j;
            sum += d.p[j];
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
}

// The slot order of the stones must not matter: two stones of one side
// swapped between their slots, and the sheet's undelivered slots holding
// anything, give the same inputs.
TEST(ValueNet, InputsDoNotDependOnSlotsOrOnUndeliveredStones) {
    GameState a{};
    a.shot_index = 6;
    const StonePos at[6] = {{2.3f, 4.7f}, {2.6f, 5.2f}, {1.9f, 7.0f},
                            {2.4f, 4.0f}, {0.0f, 0.0f}, {3.1f, 5.5f}};
    for (int i = 0; i < 6; ++i)
        a.stones[i] = at[i];
    GameState b = a;
    std::swap(b.stones[1], b.stones[5]); // both the hammer's
    std::swap(b.stones[0], b.stones[2]); // both the other side's
    b.stones[9] = {2.375f, 4.88f};       // not delivered yet
    float fa[VALUE_NET_INPUTS], fb[VALUE_NET_INPUTS];
    value_net_features(a, fa);
    value_net_features(b, fb);
    EXPECT_EQ(std::memcmp(fa, fb, sizeof fa), 0);
    // The hammer's nearest stone (slot 1) leads its group, then slots 3 and 5.
    EXPECT_EQ(fa[0], 2.6f - 2.375f);
    EXPECT_EQ(fa[4 + 1], 4.0f - 4.88f);
    EXPECT_EQ(fa[8 + 3], 1.0f);
    EXPECT_EQ(fa[12 + 3], 0.0f);
    // The other side's slot 4 is out of play: two stones, slot 0 first.
    EXPECT_EQ(fa[32 + 1], 4.7f - 4.88f);
    EXPECT_EQ(fa[32 + 4 + 3], 1.0f);
    EXPECT_EQ(fa[32 + 8 + 3], 0.0f);
    EXPECT_EQ(fa[64 + 6], 1.0f);
}

} // namespace
