// bench_physics_shots: plays one benchmark scene N times and nothing else,
// for counting instructions a shot with callgrind, which repeats exactly
// where the machine's times do not:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null bench_physics_shots takeout 1000
// and the same with 0 shots; the difference over N is the cost of one shot.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_physics_scenes.h"
#include "curling/physics.h"

using namespace bench_scenes;

int main(int argc, char** argv) {
    const char* scenes = "draw, draw-no-error, takeout, takeout-spin1, touching, apart, one-point";
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_physics_shots SCENE SHOTS\nscenes: %s\n", scenes);
        return 2;
    }
    const char* name = argv[1];
    char* end = nullptr;
    const long shots = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || shots < 0) {
        std::fprintf(stderr, "bench_physics_shots: SHOTS must be a count, not '%s'\n", argv[2]);
        return 2;
    }
    GameState start{};
    ShotVector shot{};
    float spread = SPREAD;
    const auto is = [&](const char* s) { return std::strcmp(name, s) == 0; };
    if (is("draw") || is("draw-no-error")) {
        physics::create_shot(tee_target(0), &shot);
        if (is("draw-no-error")) spread = 0.0f;
    } else if (is("takeout") || is("takeout-spin1")) {
        start = house_of_eight();
        physics::create_hit_shot(tee_target(is("takeout") ? 0 : 1), TAKEOUT_POWER, &shot);
    } else if (is("touching") || is("apart") || is("one-point")) {
        start = is("touching") ? packed_fifteen(0.0)
                : is("apart")  ? packed_fifteen(1e-3)
                               : fifteen_on_one_point();
        physics::create_hit_shot(PACK_POINT, TAKEOUT_POWER, &shot);
    } else {
        std::fprintf(stderr, "bench_physics_shots: no scene '%s'; scenes: %s\n", name, scenes);
        return 2;
    }
    physics::Rng rng;
    physics::seed_rng(rng, 1);
    double sink = 0; // the results, printed so that no shot is optimised away
    for (long i = 0; i < shots; ++i) {
        GameState s = start;
        physics::simulate(&s, shot, spread, rng, nullptr, 0);
        sink += s.stones[0].x + s.stones[start.shot_index].y;
    }
    std::printf("%ld shots, checksum %.6f\n", shots, sink);
    return 0;
}
