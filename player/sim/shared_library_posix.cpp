#include "sim/shared_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

// The folder of the running executable with a trailing slash, in `dir`;
// false when it cannot be found or does not fit.
bool executable_folder(char* dir, size_t size) {
    ssize_t n = readlink("/proc/self/exe", dir, size - 1);
    if (n <= 0 || static_cast<size_t>(n) >= size - 1) return false;
    dir[n] = '\0';
    char* slash = strrchr(dir, '/');
    if (!slash) return false;
    slash[1] = '\0';
    return true;
}

} // namespace

void* load_library(const char* file_name) {
    char path[PATH_MAX];
    if (executable_folder(path, sizeof path) && strlen(path) + strlen(file_name) < sizeof path) {
        strcat(path, file_name);
        if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    // A bare name (no slash) makes dlopen use the standard search, which does
    // not include the working directory.
    if (strchr(file_name, '/')) return nullptr;
    return dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
}

void* find_symbol(void* library, const char* name) {
    return dlsym(library, name);
}

void* load_library_file(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void unload_library(void* library) {
    if (library) dlclose(library);
}

bool library_file(void* library, char* path, unsigned size) {
    struct link_map* map = nullptr;
    if (!library || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return false;
    if (strlen(map->l_name) + 1 > size || map->l_name[0] == '\0') return false;
    strcpy(path, map->l_name);
    return true;
}

bool make_private_folder(char* path, unsigned size) {
    const char* tmp = getenv("TMPDIR");
    if (!tmp || tmp[0] != '/') tmp = "/tmp";
    const char* name = "/curling-simulator-XXXXXX";
    if (strlen(tmp) + strlen(name) + 1 > size) return false;
    strcpy(path, tmp);
    strcat(path, name);
    // mkdtemp makes the folder with mode 0700, failing rather than reusing one.
    return mkdtemp(path) != nullptr;
}
