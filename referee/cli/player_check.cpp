#include "referee/cli/player_check.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace referee {

namespace {

enum class Lookup { missing, folder, not_executable, runnable };

Lookup look_at(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Lookup::missing;
    if (S_ISDIR(st.st_mode)) return Lookup::folder;
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return Lookup::not_executable;
    return Lookup::runnable;
}

// PATH as execvp reads it; unset, the system's default search path.
std::string search_path() {
    if (const char* path = std::getenv("PATH")) return path;
    std::string dirs(confstr(_CS_PATH, nullptr, 0), '\0');
    if (!dirs.empty()) confstr(_CS_PATH, dirs.data(), dirs.size());
    if (!dirs.empty() && dirs.back() == '\0') dirs.pop_back();
    return dirs;
}

} // namespace

std::string program_problem(const std::string& program) {
    if (program.empty()) return "an empty program name";
    if (program.find('/') != std::string::npos) {
        switch (look_at(program)) {
        case Lookup::missing:
            return program + ": no such file";
        case Lookup::folder:
            return program + ": a folder, not a program";
        case Lookup::not_executable:
            return program + ": not an executable file";
        case Lookup::runnable:
            return {};
        }
    }
    // Along PATH the first runnable file wins; what else was seen explains
    // a failure ("ls" found only as a folder is not "not found").
    Lookup seen = Lookup::missing;
    std::string dirs = search_path();
    for (size_t start = 0; start <= dirs.size();) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string dir = dirs.substr(start, colon - start);
        Lookup here = look_at((dir.empty() ? std::string(".") : dir) + "/" + program);
        if (here == Lookup::runnable) return {};
        if (here != Lookup::missing) seen = here;
        start = colon + 1;
    }
    if (seen == Lookup::not_executable) return program + ": found along PATH but not executable";
    if (seen == Lookup::folder) return program + ": found along PATH only as a folder";
    // A program in the current folder is not looked for there, as by a shell.
    if (look_at("./" + program) == Lookup::runnable) {
        return program + ": command not found along PATH; for the one in this folder, say ./" +
               program;
    }
    return program + ": command not found (not a path, and not found along PATH)";
}

} // namespace referee
