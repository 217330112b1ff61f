// Helper program of the C layer's tests: loads the library named by its one
// argument, as a fresh process does (so the generator is seeded from
// CURLING_SIM_SEED or the system), and prints the rest points of a few draws
// to the tee, one "SHOT x y" line each, in hexadecimal floating point.
// Exit status 2 when the library cannot be used.
#include "simulator_dlopen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: physics_seed_child LIBRARY\n");
        return 2;
    }
    const test_library::Library lib = test_library::load_library(argv[1]);
    if (!lib.complete()) {
        std::fprintf(stderr, "physics_seed_child: cannot use %s\n", argv[1]);
        return 2;
    }
    std::fputs(test_library::seeded_shots(lib).c_str(), stdout);
    return 0;
}
