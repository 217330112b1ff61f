#include "model/sheet_geometry.h"

// The float locals keep every intermediate in single precision; the build
// forbids contraction into fused multiply-adds, so boundary cases decide the
// same way on every platform.
float dist2_to_tee(float x, float y) {
    float dx = x - TEE_X;
    float dy = y - TEE_Y;
    float dx2 = dx * dx;
    float dy2 = dy * dy;
    return dx2 + dy2;
}

bool is_in_house(float x, float y) {
    const float house2 = HOUSE_RADIUS * HOUSE_RADIUS;
    return dist2_to_tee(x, y) < house2;
}
