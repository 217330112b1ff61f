// The built CurlingSimulator.dll loaded as the player loads it, by dlopen, for
// the tests of its exported C layer and their helper program, and the seeded
// shots both of them play.
#pragma once

#include "curling/curling_simulator.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace test_library {

struct Library {
    void* handle = nullptr;
    decltype(&Simulation) simulation = nullptr;
    decltype(&CreateShot) create_shot = nullptr;
    decltype(&CreateHitShot) create_hit_shot = nullptr;
    decltype(&GetScore) get_score = nullptr;
    decltype(&SetSimulationSeed) set_seed = nullptr;

    // Whether the library was loaded with all five entry points.
    bool complete() const {
        return handle && simulation && create_shot && create_hit_shot && get_score && set_seed;
    }
};

// Loads the library at `path`; a null handle when it cannot be (dlerror()
// says why), a null entry point for each one it lacks.
inline Library load_library(const char* path) {
    Library l;
    l.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) return l;
    l.simulation = reinterpret_cast<decltype(&Simulation)>(dlsym(l.handle, "Simulation"));
    l.create_shot = reinterpret_cast<decltype(&CreateShot)>(dlsym(l.handle, "CreateShot"));
    l.create_hit_shot =
        reinterpret_cast<decltype(&CreateHitShot)>(dlsym(l.handle, "CreateHitShot"));
    l.get_score = reinterpret_cast<decltype(&GetScore)>(dlsym(l.handle, "GetScore"));
    l.set_seed =
        reinterpret_cast<decltype(&SetSimulationSeed)>(dlsym(l.handle, "SetSimulationSeed"));
    return l;
}

// Five seeded draws to the tee on an empty sheet, with the usual random
// error; one "SHOT x y" line of each rest point, in hexadecimal floating
// point. The helper process and the test that checks it both play these.
inline std::string seeded_shots(const Library& lib) {
    ShotVector shot{};
    lib.create_shot({2.375f, 4.88f, 1, {}}, &shot);
    std::string out;
    for (int i = 0; i < 5; ++i) {
        GameState s{};
        lib.simulation(&s, shot, 0.145f, nullptr, -1);
        char line[64];
        std::snprintf(line, sizeof line, "SHOT %a %a\n", s.stones[0].x, s.stones[0].y);
        out += line;
    }
    return out;
}

} // namespace test_library
