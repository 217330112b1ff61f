#include "sim/shared_library.h"

#include <string.h>
#include <windows.h>

namespace {

// The folder of the running executable with a trailing backslash, in `dir`;
// false when it cannot be found or does not fit.
bool executable_folder(char* dir, DWORD size) {
    DWORD n = GetModuleFileNameA(nullptr, dir, size);
    // A full buffer means the path was cut short.
    if (n == 0 || n >= size) return false;
    char* slash = strrchr(dir, '\\');
    char* other = strrchr(dir, '/');
    if (other > slash) slash = other;
    if (!slash) return false;
    slash[1] = '\0';
    return true;
}

} // namespace

void* load_library(const char* file_name) {
    // Takes the current directory out of the search of this and every later
    // load, including the libraries the simulator itself depends on.
    SetDllDirectoryA("");
    // A broken library is reported on standard error, never in a dialog box
    // that a server's unattended console would wait on for ever.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    char path[MAX_PATH];
    if (executable_folder(path, sizeof path) && strlen(path) + strlen(file_name) < sizeof path) {
        strcat(path, file_name);
        if (HMODULE module = LoadLibraryA(path)) return reinterpret_cast<void*>(module);
    }
    // A path is only ever looked up where it points.
    if (strpbrk(file_name, "\\/:")) return nullptr;
    // The standard search without the current directory: the application's
    // folder, System32 and the folders added for the process.
    HMODULE module = LoadLibraryExA(file_name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryA(file_name); // a system without those flags; SetDllDirectory applies
    return reinterpret_cast<void*>(module);
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void* load_library_file(const char* path) {
    return reinterpret_cast<void*>(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void unload_library(void* library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

bool library_file(void* library, char* path, unsigned size) {
    if (!library) return false;
    const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(library), path, size);
    return n > 0 && n < size;
}

bool make_private_folder(char* path, unsigned size) {
    // The temporary folder is the user's own; CreateDirectory fails on a
    // name that is taken, so the folder is always a new one.
    char tmp[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof tmp, tmp);
    if (n == 0 || n >= sizeof tmp) return false;
    const unsigned long pid = GetCurrentProcessId();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        char candidate[MAX_PATH + 64];
        wsprintfA(candidate, "%scurling-simulator-%lu-%u", tmp, pid, attempt);
        if (strlen(candidate) + 1 > size) return false;
        if (CreateDirectoryA(candidate, nullptr)) {
            strcpy(path, candidate);
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}
