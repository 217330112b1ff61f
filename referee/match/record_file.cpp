/*
 * Opens, locks, repairs, appends to and closes a match's record through one descriptor.
 * open_record_file must succeed before the repair or an append; failures come back as text, with
 * an empty string for success.
 */
#include "referee/match/record_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace referee {

RecordFile open_record_file(const std::string& path) {
    RecordFile out;
    out.path = path;
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        out.error = path + ": " + std::strerror(errno);
        return out;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, because close() may overwrite errno.
        int e = errno;
        close(fd);
        out.error = e == EWOULDBLOCK
                        ? path + ": in use by another referee (the record is locked); wait for "
                                 "it to end, or use another file"
                        : path + ": cannot lock: " + std::strerror(e);
        return out;
    }
    // Set only once the lock is held, so a failed open leaves fd at -1 and close_record_file then
    // does nothing.
    out.fd = fd;
    return out;
}

std::string repair_record_end(const RecordFile& file, long long size) {
    if (size >= 0) {
        if (ftruncate(file.fd, static_cast<off_t>(size)) != 0) {
            return file.path + ": " + std::strerror(errno);
        }
        return {};
    }
    return append_record_line(file, "\n");
}

std::string append_record_line(const RecordFile& file, const std::string& line) {
    // The size before the write is the point to cut back to; it holds as long as other writers
    // respect the lock.
    struct stat st;
    if (fstat(file.fd, &st) != 0) return file.path + ": " + std::strerror(errno);
    // One write, normally; a short one is followed by another for the rest,
    // which fails with the reason (a full disk, a file size limit).
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = write(file.fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done == line.size()) return {};
    // The message is built before ftruncate, which may replace errno with its own reason.
    std::string error = file.path + ": " + std::strerror(errno);
    if (done > 0 && ftruncate(file.fd, st.st_size) != 0) {
        error += "; and the part written could not be taken back (" +
                 std::string(std::strerror(errno)) + "): --resume repairs it";
    }
    return error;
}

std::string close_record_file(RecordFile& file) {
    if (file.fd < 0) return {};
    int fd = file.fd;
    // Cleared before close(), so a second call is harmless even if this one fails.
    file.fd = -1;
    if (close(fd) != 0) return file.path + ": " + std::strerror(errno);
    return {};
}

} // namespace referee
