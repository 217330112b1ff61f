/*
 * Writes up to three capped files for a game through raw descriptors. Players' output and protocol
 * lines pass through append, which enforces the cap, and then write_all, which copes with partial
 * writes. A descriptor of -1 marks a file that was not opened, has failed or is closed, and turns
 * later writes to it into no-ops. Opening comes first, because it also sets the start time that
 * protocol lines are measured from.
 */
#include "referee/game/game_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace referee {

namespace {

bool open_truncated(LogFile& file, const std::string& path, std::string& error) {
    file.path = path;
    file.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file.fd < 0) error = path + ": " + std::strerror(errno);
    return file.fd >= 0;
}

// The error code is passed in by value because close may change errno. An earlier failure in the
// log is kept, so a later one does not hide it.
void fail(GameLog& log, LogFile& file, int err) {
    if (log.error.empty()) log.error = file.path + ": " + std::strerror(err);
    close(file.fd);
    file.fd = -1;
}

// Writes all of `bytes`, or stops at the first failure and keeps it.
void write_all(GameLog& log, LogFile& file, std::string_view bytes) {
    while (!bytes.empty() && file.fd >= 0) {
        ssize_t n = write(file.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno and could repeat forever, so it is treated as a
        // full disk and ends the file.
        if (n <= 0) return fail(log, file, n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<size_t>(n));
        file.written += static_cast<size_t>(n);
    }
}

// Appends to a log up to its cap; the write that reaches the cap ends with
// a note that says so.
void append(GameLog& log, LogFile& file, std::string_view bytes) {
    if (file.fd < 0 || file.cut) return;
    // The test keeps the unsigned subtraction from wrapping. With a cap of 100 and 90 bytes
    // written, 10 more fit whole and leave no note; 11 are trimmed to 10 and the note follows,
    // beyond the cap.
    size_t room = log.cap > file.written ? log.cap - file.written : 0;
    if (bytes.size() <= room) return write_all(log, file, bytes);
    write_all(log, file, bytes.substr(0, room));
    file.cut = true;
    write_all(log, file,
              "\n[curling-match: this log was cut here, at its cap of " + std::to_string(log.cap) +
                  " bytes; the rest was discarded]\n");
}

void close_file(GameLog& log, LogFile& file) {
    if (file.fd >= 0 && close(file.fd) != 0 && log.error.empty())
        log.error = file.path + ": " + std::strerror(errno);
    // Cleared even when close fails, so a second call cannot close a descriptor number that has
    // since been reused.
    file.fd = -1;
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
    if (!open_truncated(log.player_stderr[0], base + "A.stderr", error) ||
        !open_truncated(log.player_stderr[1], base + "B.stderr", error) ||
        !open_truncated(log.protocol, base + "protocol.log", error)) {
        close_game_log(log);
        return false;
    }
    return true;
}

void close_game_log(GameLog& log) {
    close_file(log, log.player_stderr[0]);
    close_file(log, log.player_stderr[1]);
    close_file(log, log.protocol);
}

void log_player_stderr(GameLog& log, int side, std::string_view bytes) {
    append(log, log.player_stderr[side], bytes);
}

void log_protocol(GameLog& log, int side, char direction, std::string_view bytes) {
    // append tests this too; testing first spares escaping bytes that would be discarded.
    if (log.protocol.fd < 0 || log.protocol.cut) return;
    std::string line =
        elapsed(log) + ' ' + (side == 0 ? 'A' : 'B') + direction + ' ' + escape_bytes(bytes) + '\n';
    append(log, log.protocol, line);
}

void log_note(GameLog& log, std::string_view text) {
    if (log.protocol.fd < 0 || log.protocol.cut) return;
    append(log, log.protocol, elapsed(log) + " -- " + std::string(text) + '\n');
}

std::string escape_bytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // As unsigned, byte 0xC3 is 195 and prints as \xc3; a signed char would be extended to a
    // negative int first.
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
