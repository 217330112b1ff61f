#include "referee/game/game_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace referee {

namespace {

int open_truncated(const std::string& path, std::string& error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) error = path + ": " + std::strerror(errno);
    return fd;
}

// Writes all of `bytes`; a log that cannot be written must not stop a game,
// so errors only stop the write.
void write_all(int fd, std::string_view bytes) {
    if (fd < 0) return;
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

std::string elapsed(const GameLog& log) {
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - log.start).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10.6f", s);
    return buf;
}

} // namespace

bool open_game_log(GameLog& log, const std::string& dir, const std::string& tag,
                   std::string& error) {
    log.start = std::chrono::steady_clock::now();
    if (dir.empty()) return true;
    std::string base = dir + "/" + tag;
    log.stderr_fd[0] = open_truncated(base + "A.stderr", error);
    if (log.stderr_fd[0] >= 0) log.stderr_fd[1] = open_truncated(base + "B.stderr", error);
    if (log.stderr_fd[1] >= 0) log.protocol_fd = open_truncated(base + "protocol.log", error);
    if (log.protocol_fd < 0) {
        close_game_log(log);
        return false;
    }
    return true;
}

void close_game_log(GameLog& log) {
    close_fd(log.stderr_fd[0]);
    close_fd(log.stderr_fd[1]);
    close_fd(log.protocol_fd);
}

void log_player_stderr(GameLog& log, int side, std::string_view bytes) {
    write_all(log.stderr_fd[side], bytes);
}

void log_protocol(GameLog& log, int side, char direction, std::string_view bytes) {
    if (log.protocol_fd < 0) return;
    std::string line =
        elapsed(log) + ' ' + (side == 0 ? 'A' : 'B') + direction + ' ' + escape_bytes(bytes) + '\n';
    write_all(log.protocol_fd, line);
}

void log_note(GameLog& log, std::string_view text) {
    if (log.protocol_fd < 0) return;
    write_all(log.protocol_fd, elapsed(log) + " -- " + std::string(text) + '\n');
}

std::string escape_bytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 32 || c > 126) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

} // namespace referee
