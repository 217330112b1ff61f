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
    file = target.string();
    copy.handle = load_library_file(file.c_str());
    if (!copy.handle || !bind(copy)) {
        unload_simulator_copy(copy, file);
        return false;
    }
    // Where the system lets a loaded file go (POSIX), nothing is left even
    // if the process is killed; elsewhere the unload removes it.
    if (fs::remove(target, ec)) {
        fs::remove(folder, ec);
        file.clear();
    }
    return true;
}

void unload_simulator_copy(SimulatorApi& copy, const std::string& file) {
    unload_library(copy.handle);
    copy = SimulatorApi{};
    if (file.empty()) return;
    // The copy, then the private folder it was made in.
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file).parent_path(), ec);
}
