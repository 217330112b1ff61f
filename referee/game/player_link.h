// The referee's side of the wire to the two players of one game: writing
// commands, waiting for replies with deadlines, and all the while reading both
// players' standard error, so that no wait can block on a full pipe. Every
// wait is a poll with a timeout; nothing here reads or writes blocking.
#pragma once

#include "referee/game/game_log.h"
#include "referee/game/player_process.h"
#include "referee/game/reply_reader.h"

#include <chrono>
#include <string>
#include <string_view>

namespace referee {

using Clock = std::chrono::steady_clock;

struct PlayerLink {
    PlayerProcess process;
    std::string inbox;          // bytes received and not yet taken as a reply
    size_t inbox_dropped = 0;   // bytes past the inbox's cap, thrown away
    bool out_closed = false;    // end of file on the player's standard output
    bool in_broken = false;     // a write to the player's standard input failed
    Clock::time_point received; // when the last bytes reached the inbox
};

// The two players of a game, A (0) and B (1), and what ends a wait early.
struct GameLinks {
    PlayerLink side[2];
    GameLog* log = nullptr;
    int cancel_fd = -1; // readable when the game is to stop (the referee is interrupted)
    bool cancelled = false;
};

// Bytes of a player's output kept beyond the reply's own cap, for the record.
inline constexpr size_t MAX_INBOX_BYTES = 4096;

// How long the referee waits after a well-formed reply for more bytes, before
// it takes the reply as complete.
inline constexpr std::chrono::milliseconds REPLY_SETTLE{2};

enum class WaitResult {
    ok,
    timeout,   // the deadline passed
    closed,    // the player ended, closed its output or its input
    illegal,   // the bytes can never form the reply
    cancelled, // `cancel_fd` became readable
};

// Waits up to `timeout` for anything to read, then reads what there is: the
// players' output into their inboxes and their standard error into the log.
void pump(GameLinks& links, Clock::duration timeout);

// Writes one command line to a player in one write. With `wait_read` it then
// waits until the player has read it: the player takes one read as one
// message, so two commands must never sit in its pipe together.
WaitResult send_command(GameLinks& links, int side, std::string_view line,
                        Clock::time_point deadline, bool wait_read);

struct Reply {
    WaitResult result = WaitResult::ok;
    std::string bytes;    // as received, also on failure
    Clock::time_point at; // when the last byte of the reply arrived
};

// Waits until the player's output forms a whole reply as judged by
// `classify`, with nothing more following at once, or until it cannot, or
// until `deadline`. The reply's bytes are taken out of the inbox.
Reply wait_reply(GameLinks& links, int side, ReplyState (*classify)(std::string_view),
                 Clock::time_point deadline);

// Why a player's link failed, for the record: its exit status once it has
// ended, else which stream it closed.
std::string describe_closed(const PlayerLink& link);

} // namespace referee
