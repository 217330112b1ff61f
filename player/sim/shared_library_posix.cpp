#include "sim/shared_library.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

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

// The system's temporary folder: TMPDIR when it is an absolute path.
const char* temporary_folder() {
    const char* tmp = getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

// Writes all of `size` bytes to `fd`; false on an error.
bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the whole file `source` into `fd`; false on an error.
bool copy_into(const char* source, int fd) {
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!write_all(fd, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    return ok;
}

// The process id in a folder name of make_private_folder, or 0 when the
// name has another shape.
pid_t owner_of(const char* name) {
    const size_t prefix = strlen(PRIVATE_FOLDER_PREFIX);
    if (strncmp(name, PRIVATE_FOLDER_PREFIX, prefix) != 0) return 0;
    const char* p = name + prefix;
    long long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && pid < (1ll << 31))
        pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '-' || p[1] == '\0' || pid <= 0 || pid >= (1ll << 31)) return 0;
    return static_cast<pid_t>(pid);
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
    const int n = snprintf(path, size, "%s/%s%ld-XXXXXX", temporary_folder(), PRIVATE_FOLDER_PREFIX,
                           static_cast<long>(getpid()));
    if (n < 0 || static_cast<unsigned>(n) >= size) return false;
    // mkdtemp makes the folder with mode 0700, failing rather than reusing one.
    return mkdtemp(path) != nullptr;
}

void remove_stale_private_folders() {
    const char* tmp = temporary_folder();
    DIR* dir = opendir(tmp);
    if (!dir) return;
    const pid_t self = getpid();
    while (const struct dirent* entry = readdir(dir)) {
        const pid_t owner = owner_of(entry->d_name);
        // kill with no signal only asks whether the process is there; EPERM
        // means it is, under another user.
        if (owner == 0 || owner == self || kill(owner, 0) == 0 || errno != ESRCH) continue;
        // Only a real folder of this user's (never a link someone put there).
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(tmp) / entry->d_name, ec);
    }
    closedir(dir);
}

void* load_library_in_memory(const char* source, int& memory_file) {
    memory_file = -1;
#ifdef __linux__
    const int fd = memfd_create("CurlingSimulator.dll", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (copy_into(source, fd)) {
        char path[64];
        snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
            memory_file = fd;
            return handle;
        }
    }
    close(fd);
#else
    (void)source;
#endif
    return nullptr;
}

void close_memory_file(int memory_file) {
    if (memory_file >= 0) close(memory_file);
}
