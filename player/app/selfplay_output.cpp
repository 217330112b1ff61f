/*
 * Takes a run's output from a checked path to a finished file, with the names shared through
 * OutputFiles. prepare_output fills in those names and must come first; write_part then stores
 * each worker's floats, and join_parts puts them behind a header and renames the result into
 * place. join_parts leaves the parts on disk even when it succeeds, so removing them takes
 * remove_run_files with `parts` true.
 */
#include "app/selfplay_output.h"

#include "app/selfplay_npy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes all of `size` bytes, past short writes and interruptions; false
// with errno set by the write that failed.
bool write_whole(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Appends the file at `path` to `fd`; false with errno set.
bool copy_into(int fd, const std::string& path) {
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!write_whole(fd, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // close may overwrite errno, which the caller needs for the reason the read or write failed.
    const int saved = errno;
    close(in);
    errno = saved;
    return ok;
}

} // namespace

bool prepare_output(const std::string& out, uint64_t jobs, OutputFiles& files, std::string& error) {
    const fs::path path(out);
    std::error_code ec;
    // A path such as "runs/" has no file name and is refused even if no such folder exists; the
    // message then suggests "runs/data.npy". Passing `ec` keeps the filesystem calls from
    // throwing.
    if (!path.has_filename() || fs::is_directory(path, ec)) {
        error = "--out " + out + ": a folder; name a file in it, such as " +
                (path / "data.npy").lexically_normal().string();
        return false;
    }
    // A bare "data.npy" has no parent path and means the current folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::exists(folder, ec)) {
        error = "--out " + out + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        error = "--out " + out + ": " + folder.string() + " is not a folder";
        return false;
    }
    files.out = out;
    // Kept beside the output because rename cannot move a file to another filesystem.
    files.temporary = out + ".tmp";
    files.parts.clear();
    for (uint64_t k = 0; k < jobs; ++k)
        files.parts.push_back(out + ".part" + std::to_string(k));
    const int fd = open(files.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "--out " + out + ": cannot write " + files.temporary + " (" + std::strerror(errno) +
                ")";
        return false;
    }
    close(fd);
    return true;
}

bool write_part(const std::string& path, const std::vector<float>& floats, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = write_whole(fd, reinterpret_cast<const char*>(floats.data()),
                          floats.size() * sizeof(float));
    int saved = errno;
    // close can report a write error that was held back until then. An earlier failure keeps its
    // own errno.
    if (close(fd) != 0 && ok) ok = false, saved = errno;
    if (!ok) {
        error = path + ": " + std::strerror(saved);
        // A part cut at a row boundary would pass the size check in join_parts, so no partial file
        // may stay.
        unlink(path.c_str());
    }
    return ok;
}

bool join_parts(const OutputFiles& files, uint64_t columns, uint64_t& rows, std::string& error) {
    const uint64_t row_bytes = columns * sizeof(float);
    uint64_t bytes = 0;
    // The header comes first and holds the row count, so all the parts are measured before
    // anything is written. With 10 columns, parts of 400 and 200 bytes give 600 / 40 = 15 rows. An
    // empty part is accepted and adds none.
    for (const std::string& part : files.parts) {
        struct stat st {};
        if (stat(part.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) % row_bytes != 0) {
            error = part + ": missing or not whole rows; " + files.out + " not written";
            unlink(files.temporary.c_str());
            return false;
        }
        bytes += static_cast<uint64_t>(st.st_size);
    }
    rows = bytes / row_bytes;
    const std::string header = npy_header(rows, columns);
    const int fd = open(files.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // Each step runs only if those before it succeeded, so errno still holds the reason of the
    // first failure when it is saved below.
    bool ok = fd >= 0 && write_whole(fd, header.data(), header.size());
    for (size_t k = 0; ok && k < files.parts.size(); ++k)
        ok = copy_into(fd, files.parts[k]);
    // A full disk may show only when the data reach it.
    ok = ok && fsync(fd) == 0;
    int saved = errno;
    if (fd >= 0 && close(fd) != 0 && ok) ok = false, saved = errno;
    // Renamed only after the data are synced and the file closed, so the output name never points
    // to a partly written file. An existing file of that name is replaced in one step.
    if (ok && std::rename(files.temporary.c_str(), files.out.c_str()) != 0)
        ok = false, saved = errno;
    if (ok) return true;
    unlink(files.temporary.c_str());
    error = files.out + ": " + std::strerror(saved) + "; not written, its rows kept in " +
            files.parts.front() +
            (files.parts.size() > 1 ? " to " + files.parts.back() : std::string()) +
            " (float32 rows of " + std::to_string(columns) + " columns, no header)";
    return false;
}

void remove_run_files(const OutputFiles& files, bool parts) {
    // Results of unlink are ignored: a file already renamed or never written is simply not there.
    unlink(files.temporary.c_str());
    if (!parts) return;
    for (const std::string& part : files.parts)
        unlink(part.c_str());
}
