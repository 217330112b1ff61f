/*
 * Plays a fixed grid of shots and folds each resulting shot index and all stone coordinates into
 * one 64-bit hash, so a change in the simulated results shows up as a different number. One
 * generator, seeded once, runs through the whole grid, so the loop order and the random draws each
 * shot takes are part of the result.
 */
#include "curling/signature.h"

#include <cmath>

#include "curling/physics.h"
#include "curling/sheet.h"

namespace physics {

namespace {

constexpr int POSITION_COUNT = 4;
constexpr int TARGET_COUNT = 4;
constexpr int SPINS = 2;
// Read together with SPREADS by variant: 0 is a draw without error, 1 a draw with spread 0.145, 2
// and 3 are hits of power 5 and 16 with that spread.
constexpr float POWERS[] = {0.0f, 0.0f, 5.0f, 16.0f};
constexpr float SPREADS[] = {0.0f, 0.145f, 0.145f, 0.145f};
constexpr int VARIANTS = 4;
constexpr uint64_t SIGNATURE_SEED = 20260101;

// Fixed positions: an empty sheet, a house of eight, guards in front of a
// house stone, and two stones frozen together on the tee line.
GameState position(int which) {
    GameState s{};
    const StonePos house[8] = {{2.375f, 4.88f}, {2.0f, 5.3f},  {2.9f, 4.6f}, {1.6f, 4.2f},
                               {3.1f, 5.6f},    {2.45f, 6.2f}, {2.2f, 3.9f}, {3.5f, 4.9f}};
    if (which == 1) {
        for (int i = 0; i < 8; ++i)
            s.stones[i] = house[i];
        // Equals the number of stones placed, so the delivered stone takes the next free slot.
        s.shot_index = 8;
    } else if (which == 2) {
        s.stones[0] = {2.375f, 5.0f};
        s.stones[1] = {2.3f, 8.5f};
        s.stones[2] = {2.7f, 9.0f};
        s.shot_index = 3;
    } else if (which == 3) {
        s.stones[0] = {2.23f, 4.88f};
        s.stones[1] = {2.52f, 4.88f};
        s.shot_index = 2;
    }
    return s;
}

ShotTarget target(int which, uint8_t spin) {
    const StonePos points[TARGET_COUNT] = {
        {2.375f, 4.88f}, {2.0f, 5.3f}, {2.6f, 8.8f}, {3.3f, 4.2f}};
    return ShotTarget{points[which].x, points[which].y, spin, {0, 0, 0}};
}

// FNV-1a over eight bytes, taken lowest first by shifting, so the machine's byte order does not
// matter.
void mix(uint64_t& h, int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    for (int b = 0; b < 8; ++b) {
        h ^= (v >> (8 * b)) & 0xFF;
        h *= 0x100000001B3ULL;
    }
}

} // namespace

int signature_shot_count() {
    return POSITION_COUNT * TARGET_COUNT * SPINS * VARIANTS;
}

uint64_t determinism_signature() {
    Rng rng;
    seed_rng(rng, SIGNATURE_SEED);
    uint64_t h = 0xCBF29CE484222325ULL;
    for (int p = 0; p < POSITION_COUNT; ++p)
        for (int t = 0; t < TARGET_COUNT; ++t)
            for (uint8_t spin = 0; spin < SPINS; ++spin)
                for (int v = 0; v < VARIANTS; ++v) {
                    GameState s = position(p);
                    ShotVector shot{};
                    create_hit_shot(target(t, spin), POWERS[v], &shot);
                    simulate(&s, shot, SPREADS[v], rng, nullptr, 0);
                    mix(h, s.shot_index);
                    for (const StonePos& stone : s.stones) {
                        // Hashes whole millionths: 2.375 gives 2375000. Widening first keeps the
                        // product in double precision.
                        mix(h, std::llround(static_cast<double>(stone.x) * 1e6));
                        mix(h, std::llround(static_cast<double>(stone.y) * 1e6));
                    }
                }
    return h;
}

} // namespace physics
