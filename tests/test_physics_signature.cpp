// The determinism signature: any change to the physics shows here, and the
// same number must come out of every platform and optimisation level.
#include <gtest/gtest.h>

#include "curling/signature.h"

TEST(PhysicsSignature, MatchesTheRecordedValue) {
    EXPECT_EQ(physics::signature_shot_count(), 128);
    EXPECT_EQ(physics::determinism_signature(), 0x01603AA288D70962ULL);
}
