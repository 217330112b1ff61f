// The log files of one game: each player's standard error, and the raw
// protocol of both directions with the time of each message. Without a log
// folder every write here is a no-op, and the players' standard error is
// read and thrown away, so it can never fill its pipe and block a player.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace referee {

struct GameLog {
    int stderr_fd[2] = {-1, -1}; // per side, A then B
    int protocol_fd = -1;
    std::chrono::steady_clock::time_point start;
};

// Opens `<dir>/<tag>A.stderr`, `<tag>B.stderr` and `<tag>protocol.log`,
// truncating them; `dir` empty opens nothing. The tag keeps the files of
// games that share a folder apart. Returns false with `error` set when a file
// cannot be opened.
bool open_game_log(GameLog& log, const std::string& dir, const std::string& tag,
                   std::string& error);

// Closes whatever is open; safe to repeat.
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
