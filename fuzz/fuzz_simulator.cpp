// Fuzz target: the simulator's entry points fed arbitrary records, shots,
// spreads and powers, through the C++ interface with a generator seeded from
// the input (so every input replays the same way).
//
// One input plays a short sequence of shots on one record. Afterwards, every
// call must have either returned -1 and left the record as it was, or moved
// shot_index on by one and left every stone that took part in the playing
// area or at (0, 0), with nothing not a number; slots that took no part and
// the other fields keep their bytes. A trace buffer of an arbitrary capacity
// is sometimes given, and allocated to exactly that size. The shot makers and
// the scoring are checked on the way.
#include "curling/physics.h"
#include "curling/sheet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_simulator: %s\n", what);
    std::abort();
}

bool in_playing_area(StonePos p) {
    return physics::in_playing_area(p.x, p.y);
}

bool is_marker(StonePos p) {
    return p.x == 0.0f && p.y == 0.0f;
}

bool same_bytes(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// A coordinate or a float argument: mostly near the sheet, often a value on
// one of its lines or a special value, sometimes any bit pattern at all.
float consume_float(FuzzedDataProvider& in, float lo, float hi) {
    using namespace physics;
    static const float special[] = {0.0f,
                                    -0.0f,
                                    float(STONE_RADIUS),
                                    float(SHEET_WIDTH - STONE_RADIUS),
                                    float(TEE_X),
                                    float(TEE_Y),
                                    float(BACK_LINE_Y - STONE_RADIUS),
                                    float(BACK_LINE_Y),
                                    float(HOG_LINE_Y),
                                    float(HOG_LINE_Y - STONE_RADIUS),
                                    float(RELEASE_Y),
                                    float(2 * STONE_RADIUS),
                                    float(HOUSE_RADIUS),
                                    16.0f,
                                    -1.0f,
                                    1e-30f,
                                    FLT_MIN,
                                    std::numeric_limits<float>::denorm_min(),
                                    1e30f,
                                    FLT_MAX,
                                    -FLT_MAX,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN()};
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return in.ConsumeFloatingPointInRange(lo, hi);
    case 1:
        return in.PickValueInArray(special);
    case 2: {
        const uint32_t bits = in.ConsumeIntegral<uint32_t>();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    default:
        return in.ConsumeFloatingPoint<float>();
    }
}

ShotTarget consume_target(FuzzedDataProvider& in) {
    ShotTarget t{};
    t.x = consume_float(in, -1.0f, 6.0f);
    t.y = consume_float(in, 0.0f, 40.0f);
    t.spin = in.ConsumeIntegral<uint8_t>();
    in.ConsumeData(t.padding, sizeof t.padding);
    return t;
}

// A made shot is whole: finite, the target's spin, zero padding. A target
// that is not finite makes none.
void check_made(int result, ShotTarget target, const ShotVector& made, const ShotVector& before) {
    if (result == 0) {
        if (!same_bytes(&made, &before, sizeof made)) fail("a refused shot wrote its output");
        return;
    }
    if (result != 1) fail("a shot maker returned neither 0 nor 1");
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) fail("made a shot for no target");
    if (!std::isfinite(made.x) || !std::isfinite(made.y)) fail("made a shot that is not finite");
    const uint8_t zero[3] = {};
    if (made.spin != target.spin || !same_bytes(made.padding, zero, 3)) fail("made shot not whole");
}

// A shot to play: a draw or a hit made by CreateShot or CreateHitShot (often
// a hit on a stone of the record, so that stones collide), or any record.
ShotVector consume_shot(FuzzedDataProvider& in, const GameState& state) {
    ShotVector shot;
    std::memset(&shot, 0xA5, sizeof shot); // what a refusal must leave
    const ShotVector before = shot;
    const int kind = in.ConsumeIntegralInRange(0, 3);
    if (kind == 0) {
        const ShotTarget target = consume_target(in);
        const int result = physics::create_shot(target, &shot);
        check_made(result, target, shot, before);
        const bool on_sheet = std::fabs(target.x) < 1e3f && std::fabs(target.y) < 1e3f;
        if (on_sheet && result != 1) fail("refused a draw to a point near the sheet");
    } else if (kind <= 2) {
        ShotTarget target = consume_target(in);
        if (kind == 2) {
            const StonePos& stone = state.stones[in.ConsumeIntegralInRange(0, 15)];
            target.x = stone.x;
            target.y = stone.y;
        }
        const float power = consume_float(in, -1.0f, 40.0f);
        const int result = physics::create_hit_shot(target, power, &shot);
        check_made(result, target, shot, before);
        if (std::isnan(power) && result != 0) fail("made a hit with a power that is no number");
    } else {
        shot.x = consume_float(in, -2.0f, 2.0f);
        shot.y = consume_float(in, -6.0f, 0.5f);
        shot.spin = in.ConsumeIntegral<uint8_t>();
        in.ConsumeData(shot.padding, sizeof shot.padding);
    }
    return shot;
}

GameState consume_state(FuzzedDataProvider& in) {
    GameState s;
    std::memset(&s, 0, sizeof s);
    if (in.ConsumeBool()) {
        // Any record at all.
        in.ConsumeData(&s, sizeof s);
        return s;
    }
    s.shot_index = in.ConsumeIntegralInRange<int32_t>(-1, 17);
    s.current_end = in.ConsumeIntegral<int32_t>();
    s.aux_flag = in.ConsumeIntegral<uint8_t>();
    in.ConsumeData(s.padding, sizeof s.padding);
    for (StonePos& p : s.stones) {
        if (in.ConsumeBool()) continue; // (0, 0): out of play or not delivered
        p.x = consume_float(in, 0.0f, 4.75f);
        p.y = consume_float(in, 2.5f, 12.0f);
    }
    return s;
}

// Plays one shot and checks what it did to the record and the trace.
void play(FuzzedDataProvider& in, physics::Rng& rng, GameState& state) {
    const ShotVector shot = consume_shot(in, state);
    const float spread = in.ConsumeBool() ? 0.145f : consume_float(in, 0.0f, 2.0f);
    const bool traced = in.ConsumeBool();
    const int capacity = traced ? in.ConsumeIntegralInRange(-3, 700) : in.ConsumeIntegral<int>();
    std::unique_ptr<SimFrame[]> trace;
    if (traced) trace.reset(new SimFrame[capacity > 0 ? capacity : 0]);

    const GameState before = state;
    const int frames = physics::simulate(&state, shot, spread, rng, trace.get(), capacity);
    const int slot = before.shot_index;
    const bool playable = slot >= 0 && slot <= 15 && std::isfinite(shot.x) && std::isfinite(shot.y);

    if (frames == -1) {
        if (playable) fail("refused a shot it should have played");
        if (!same_bytes(&state, &before, sizeof state)) fail("a refused shot changed the record");
        return;
    }
    if (!playable) fail("played a shot it should have refused");
    if (frames < 0 || (!traced && frames != 0) || (traced && frames < 1))
        fail("wrong number of frames");
    if (state.shot_index != slot + 1) fail("shot_index did not grow by one");
    // Everything before the stones, but shot_index, keeps its bytes.
    if (!same_bytes(&state.current_end, &before.current_end,
                    offsetof(GameState, stones) - offsetof(GameState, current_end)))
        fail("a field other than the stones changed");
    for (int i = 0; i < 16; ++i) {
        const StonePos p = state.stones[i];
        const StonePos was = before.stones[i];
        const bool took_part = i == slot || (i < slot && physics::in_play(was.x, was.y));
        if (!took_part) {
            if (!same_bytes(&p, &was, sizeof p)) fail("a stone that took no part moved");
        } else if (!is_marker(p) && !in_playing_area(p)) {
            fail("a stone lies outside the playing area"); // NaN included
        }
    }
    if (!traced || capacity <= 0) return;
    const int written = frames < capacity ? frames : capacity;
    for (int k = 0; k < written; ++k) {
        const float t = trace[k].t;
        if (!std::isfinite(t) || t < 0 || (k > 0 && t < trace[k - 1].t))
            fail("trace times not in order");
        for (const StonePos& p : trace[k].stones)
            if (!is_marker(p) && !in_playing_area(p)) fail("a frame shows a stone off the sheet");
    }
    // The last frame is the final state, where that state lies on the sheet.
    if (frames <= capacity)
        for (int i = 0; i < 16; ++i) {
            const StonePos p = state.stones[i];
            const StonePos& shown = trace[frames - 1].stones[i];
            // A marker may be shown as (0, 0) whatever the sign of its zeros.
            const bool same = is_marker(p) ? is_marker(shown) : same_bytes(&shown, &p, sizeof p);
            if ((is_marker(p) || in_playing_area(p)) && !same)
                fail("last frame is not the final state");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    physics::Rng rng;
    physics::seed_rng(rng, in.ConsumeIntegral<uint64_t>());
    GameState state = consume_state(in);
    for (int shot = 0; shot < 8 && in.remaining_bytes() > 0; ++shot) {
        play(in, rng, state);
        const int score = physics::get_score(&state);
        if (score < -8 || score > 8) fail("a score beyond eight stones");
    }
    return 0;
}
