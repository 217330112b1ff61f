// The strategy's view of the sheet: the sheet's own lines rounded to single
// precision, and distances from the tee computed in it.
#include "model/sheet_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The constants are the sheet's, and still the very floats the strategy has
// always compared with.
static_assert(TEE_X == 2.375f && TEE_Y == 4.88f && HOUSE_RADIUS == 1.975f);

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

} // namespace
