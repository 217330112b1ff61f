// The log files of one game: each player's standard error, and the raw
// protocol of both directions with the time of each message. Without a log
// folder every write here is a no-op, and the players' standard error is
// read and thrown away, so it can never fill its pipe and block a player.
// Each file is capped, with a note where it was cut; a file that cannot be
// written is closed and the failure kept, for the referee to report, while
// the game goes on.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace referee {

// Bytes a log file may hold before it is cut.
inline constexpr size_t MAX_LOG_BYTES = 10 * 1024 * 1024;

struct LogFile {
    int fd = -1;
    std::string path;
    size_t written = 0;
    bool cut = false; // reached the cap: the rest is discarded
};

struct GameLog {
    LogFile player_stderr[2]; // per side, A then B
    LogFile protocol;
    size_t cap = MAX_LOG_BYTES;
    std::string error; // the first write that failed, "path: reason"
    std::chrono::steady_clock::time_point start;
};

// Opens `<dir>/<tag>A.stderr`, `<tag>B.stderr` and `<tag>protocol.log`,
// truncating them; `dir` empty opens nothing. The tag keeps the files of
// games that share a folder apart. Returns false with `error` set when a file
// cannot be opened.
bool open_game_log(GameLog& log, const std::string& dir, const std::string& tag,
                   std::string& error);

// Closes whatever is open, keeping a failure to close in `error`; safe to
// repeat.
void close_game_log(GameLog& log);

// Appends bytes a player wrote to its standard error.
void log_player_stderr(GameLog& log, int side, std::string_view bytes);

// One protocol line: the time since the game started, the side, the
// direction ('<' sent to the player, '>' received from it) and the bytes,
// with line ends and other control bytes shown as escapes.
void log_protocol(GameLog& log, int side, char direction, std::string_view bytes);

// A note of the referee's own in the protocol log (a fault, the end of a game).
void log_note(GameLog& log, std::string_view text);

// The bytes with backslash, control bytes and bytes above 126 written as
// escapes (\n, \r, \t, \\, \xNN), so that any reply prints on one line.
std::string escape_bytes(std::string_view bytes);

} // namespace referee
