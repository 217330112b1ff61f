// The event search's first pass over the box test: it must pass every pair
// of boxes that the exact test passes, whatever the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "box_mask.h"
#include "curling/rng.h"

using namespace physics;

namespace {

struct Box {
    double lo_x, hi_x, lo_y, hi_y;
};

// The exact test, as the event search makes it.
bool exact_meet(const Box& a, const Box& b) {
    return a.lo_x <= b.hi_x && b.lo_x <= a.hi_x && a.lo_y <= b.hi_y && b.lo_y <= a.hi_y;
}

// Checks every ordered pair of the boxes, sixteen slots at a time.
void expect_superset(const std::vector<Box>& boxes) {
    for (size_t base = 0; base < boxes.size(); base += 16) {
        BoxMask mask;
        const size_t n = std::min<size_t>(16, boxes.size() - base);
        for (size_t i = 0; i < n; ++i) {
            const Box& b = boxes[base + i];
            mask.set(static_cast<int>(i), b.lo_x, b.hi_x, b.lo_y, b.hi_y);
        }
        for (size_t s = 0; s < n; ++s) {
            const unsigned bits = mask.meeting(static_cast<int>(s));
            for (size_t k = 0; k < n; ++k) {
                if (!exact_meet(boxes[base + s], boxes[base + k])) continue;
                EXPECT_TRUE(bits >> k & 1)
                    << "slot " << s << " against " << k << ", group " << base / 16;
            }
        }
    }
}

} // namespace

// Boxes that just touch, on every side, inside the byte range and at its
// ends, huge and infinite, and in the empty form of a stone out of play.
TEST(PhysicsBoxMask, PassesEveryPairThatMeets) {
    const double inf = std::numeric_limits<double>::infinity();
    const double big = 1e300, w = 0.29;
    std::vector<Box> boxes;
    // Sides that meet exactly, about the middle of the sheet, its edges and
    // the ends of the byte's range (x about 2.375 -+ 2.56, y about 9.3 -+ 6.4).
    for (double x : {2.375, 0.0, 4.75, -0.19, 4.94, 1e-7, 2.3750001}) {
        for (double y : {4.88, 2.9, 11.3, 15.7, 2.89999, 40.0}) {
            boxes.push_back({x, x + w, y, y + w});
            boxes.push_back({x - w, x, y, y + w}); // x sides meet
            boxes.push_back({x, x + w, y - w, y}); // y sides meet
            boxes.push_back({x - w, x, y - w, y}); // corners meet
        }
    }
    // Far beyond the byte's range, huge and infinite, and reaching across it.
    for (const Box& b : std::vector<Box>{{-inf, inf, -inf, inf},
                                         {-big, big, -big, big},
                                         {1e6, 1e6 + w, 3.0, 3.0 + w},
                                         {-1e6 - w, -1e6, 3.0, 3.0 + w},
                                         {2.0, 2.0 + w, 1e20, inf},
                                         {2.0, 2.0 + w, -inf, -1e20},
                                         {-inf, 1.0, 5.0, 5.0 + w},
                                         {1.0, inf, 5.0, 5.0 + w},
                                         {2.0, 3e38, 4.0, 3.5e38},
                                         {-3.5e38, 2.0, -3e38, 4.0}})
        boxes.push_back(b);
    boxes.push_back({big, -big, big, -big}); // empty: meets nothing
    // Random boxes in a house-sized area, some of them points, with whole
    // groups of sixteen checked against one another.
    Rng rng;
    seed_rng(rng, 11);
    for (int n = 0; n < 16 * 400; ++n) {
        const double x = 2.375 + 0.6 * normal(rng), y = 5.0 + 2.0 * normal(rng);
        const double hx = n % 3 == 0 ? 0.0 : std::fabs(0.3 * normal(rng));
        const double hy = n % 3 == 0 ? 0.0 : std::fabs(1.0 * normal(rng));
        boxes.push_back({x - hx, x + hx, y - hy, y + hy});
    }
    expect_superset(boxes);
}

#if defined(__SSE2__)
// Boxes on the sheet a few centimetres apart do not pass: the first pass
// does leave work out.
TEST(PhysicsBoxMask, RejectsBoxesApartOnTheSheet) {
    BoxMask mask;
    mask.set(0, 1.0, 1.3, 4.0, 4.3);
    mask.set(1, 1.35, 1.65, 4.0, 4.3); // 5 cm to the side
    mask.set(2, 1.0, 1.3, 4.45, 4.75); // 15 cm further along
    mask.set(3, 1.1, 1.2, 4.1, 4.2);   // inside the first
    mask.clear(4);
    EXPECT_EQ(mask.meeting(0) & 0x1F, 0x9u);
    EXPECT_EQ(mask.meeting(1) & 0x1F, 0x2u);
    EXPECT_EQ(mask.meeting(2) & 0x1F, 0x4u);
}
#endif
