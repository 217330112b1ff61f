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
    api.SetSimulationSeed = entry_point<SetSimulationSeedFn>(api.handle, "SetSimulationSeed");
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

bool load_simulator_copy(const SimulatorApi& loaded, unsigned index, SimulatorCopy& copy) {
    copy = SimulatorCopy{};
    char source[4096];
    if (!library_file(loaded.handle, source, sizeof source)) return false;
    copy.api.handle = load_library_in_memory(source, copy.memory_file);
    if (copy.api.handle) {
        if (bind(copy.api)) return true;
        unload_simulator_copy(copy);
        return false;
    }
    char folder[4096];
    if (!make_private_folder(folder, sizeof folder)) return false;
    std::error_code ec;
    const fs::path target =
        fs::path(folder) / ("CurlingSimulator-" + std::to_string(index) + ".dll");
    fs::copy_file(source, target, ec);
    if (ec) {
        fs::remove(target, ec);
        fs::remove(folder, ec);
        return false;
    }
    copy.file = target.string();
    copy.api.handle = load_library_file(copy.file.c_str());
    if (!copy.api.handle || !bind(copy.api)) {
        unload_simulator_copy(copy);
        return false;
    }
    // Where the system lets a loaded file go (POSIX), nothing is left even
    // if the process is killed from here on; elsewhere the unload removes it.
    if (fs::remove(target, ec)) {
        fs::remove(folder, ec);
        copy.file.clear();
    }
    return true;
}

void unload_simulator_copy(SimulatorCopy& copy) {
    unload_library(copy.api.handle);
    close_memory_file(copy.memory_file);
    const std::string file = copy.file;
    copy = SimulatorCopy{};
    if (file.empty()) return;
    // The copy, then the private folder it was made in.
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file).parent_path(), ec);
}
