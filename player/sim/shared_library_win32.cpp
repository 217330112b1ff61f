#include "sim/shared_library.h"

#include <string.h>
#include <windows.h>

#include <filesystem>
#include <system_error>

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

// The process id in a folder name of make_private_folder, or 0 when the
// name has another shape.
unsigned long owner_of(const char* name) {
    const size_t prefix = strlen(PRIVATE_FOLDER_PREFIX);
    if (strncmp(name, PRIVATE_FOLDER_PREFIX, prefix) != 0) return 0;
    const char* p = name + prefix;
    unsigned long long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && pid <= 0xffffffffull)
        pid = pid * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == digits || *p != '-' || p[1] == '\0' || pid == 0 || pid > 0xffffffffull) return 0;
    return static_cast<unsigned long>(pid);
}

// Whether the process `pid` has ended. One that cannot be opened for want
// of rights is taken to be running.
bool process_ended(unsigned long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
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

void remove_stale_private_folders() {
    char tmp[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof tmp, tmp);
    if (n == 0 || n >= sizeof tmp) return;
    char pattern[MAX_PATH + 32];
    wsprintfA(pattern, "%s%s*", tmp, PRIVATE_FOLDER_PREFIX);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    const unsigned long self = GetCurrentProcessId();
    do {
        // Only a real folder (never a link someone put there).
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const unsigned long owner = owner_of(found.cFileName);
        if (owner == 0 || owner == self || !process_ended(owner)) continue;
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(tmp) / found.cFileName, ec);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void* load_library_in_memory(const char*, int& memory_file) {
    // A loaded module must keep its file; the copy goes to a private folder.
    memory_file = -1;
    return nullptr;
}

void close_memory_file(int) {}
