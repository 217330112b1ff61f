#include "sim/simulator_api.h"

#include "sim/shared_library.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Casting an object pointer to a function pointer is conditionally supported;
// every platform with dynamic loading supports it, and this is its one place.
template <typename Fn> Fn entry_point(void* handle, const char* name) {
    return reinterpret_cast<Fn>(find_symbol(handle, name));
}

// Finds the entry points of a loaded library.
bool bind(SimulatorApi& api) {
    api.Simulation = entry_point<SimulationFn>(api.handle, "Simulation");
    api.CreateShot = entry_point<CreateShotFn>(api.handle, "CreateShot");
    api.CreateHitShot = entry_point<CreateHitShotFn>(api.handle, "CreateHitShot");
    api.GetScore = entry_point<GetScoreFn>(api.handle, "GetScore");
    return api.Simulation && api.CreateShot && api.CreateHitShot;
}

} // namespace

bool load_simulator(SimulatorApi& api) {
    api = SimulatorApi{};
    api.handle = load_library(SIMULATOR_FILE_NAME);
    if (!api.handle) return false;
    // The library stays loaded for the life of the process either way.
    return bind(api);
}

bool load_simulator_at(const char* path, SimulatorApi& api) {
    api = SimulatorApi{};
    api.handle = load_library_file(path);
    return api.handle && bind(api);
}

bool load_simulator_copy(const SimulatorApi& loaded, unsigned index, SimulatorApi& copy,
                         std::string& file) {
    copy = SimulatorApi{};
    file.clear();
    char source[4096];
    if (!library_file(loaded.handle, source, sizeof source)) return false;
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec);
    if (ec) return false;
    const fs::path target = dir / ("curling-simulator-" + std::to_string(process_id()) + "-" +
                                   std::to_string(index) + ".dll");
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(target, ec);
        return false;
    }
    file = target.string();
    copy.handle = load_library_file(file.c_str());
    if (!copy.handle || !bind(copy)) {
        unload_simulator_copy(copy, file);
        return false;
    }
    // Where the system lets a loaded file go (POSIX), nothing is left even
    // if the process is killed; elsewhere the unload removes it.
    if (fs::remove(target, ec)) file.clear();
    return true;
}

void unload_simulator_copy(SimulatorApi& copy, const std::string& file) {
    unload_library(copy.handle);
    copy = SimulatorApi{};
    std::error_code ec;
    if (!file.empty()) fs::remove(file, ec);
}
