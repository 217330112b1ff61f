#include "sim/simulator_api.h"

#include "sim/shared_library.h"

namespace {

// Casting an object pointer to a function pointer is conditionally supported;
// every platform with dynamic loading supports it, and this is its one place.
template <typename Fn> Fn entry_point(void* handle, const char* name) {
    return reinterpret_cast<Fn>(find_symbol(handle, name));
}

} // namespace

bool load_simulator(SimulatorApi& api) {
    api = SimulatorApi{};
    api.handle = load_library(SIMULATOR_FILE_NAME);
    if (!api.handle) return false;
    api.Simulation = entry_point<SimulationFn>(api.handle, "Simulation");
    api.CreateShot = entry_point<CreateShotFn>(api.handle, "CreateShot");
    api.CreateHitShot = entry_point<CreateHitShotFn>(api.handle, "CreateHitShot");
    api.GetScore = entry_point<GetScoreFn>(api.handle, "GetScore");
    // The library stays loaded for the life of the process either way.
    return api.Simulation && api.CreateShot && api.CreateHitShot;
}
