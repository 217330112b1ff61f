// The referee's side of the wire to the two players of one game: writing
// commands, waiting for replies with deadlines, and all the while reading both
// players' standard error, so that no wait can block on a full pipe. Every
// wait is a poll with a timeout; nothing here reads or writes blocking.
#pragma once

#include "referee/game/game_log.h"
#include "referee/game/player_process.h"
#include "referee/game/reply_reader.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace referee {

using Clock = std::chrono::steady_clock;

struct PlayerLink {
    PlayerProcess process;
    std::string inbox;                  // bytes received and not yet taken as a reply
    size_t inbox_dropped = 0;           // bytes past the inbox's cap, thrown away
    bool out_closed = false;            // end of file on the player's standard output
    bool in_broken = false;             // a write to the player's standard input failed
    bool line_break_may_follow = false; // the last reply was taken without one
    Clock::time_point received;         // when the last bytes reached the inbox
    std::string stderr_tail;            // the last bytes of its standard error
    bool stderr_cut = false;            // more came before the tail
    bool skipping_info = false;         // inside an INFO line too long to keep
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
// Bytes of a player's standard error kept to show in the message of its end.
inline constexpr size_t MAX_STDERR_TAIL = 4096;

enum class WaitResult {
    ok,
    timeout,   // the deadline passed
    closed,    // the player ended, closed its output or its input
    illegal,   // the bytes can never form the reply
    early,     // bytes came before the command that asks for the reply
    cancelled, // `cancel_fd` became readable
};

// Waits up to `timeout` for anything to read, then reads what there is: the
// players' output into their inboxes and their standard error into the log.
void pump(GameLinks& links, Clock::duration timeout);

// One thing a player is to do: read a command (written in one write, since
// the player takes one read as one message), and then, as asked, be seen to
// have read it before anything else is written, or reply to it.
struct Step {
    std::string command;
    bool wait_read = false;
    ReplyScan (*reply)(std::string_view) = nullptr;
    // INFO lines (shot_info.h) may come before the reply; those that came
    // before the command are dropped, not taken for the reply's.
    bool info = false;
};

struct Reply {
    std::string bytes;    // as received: the reply taken, or what was at hand when it failed
    Clock::time_point at; // when the last byte of the reply arrived
};

struct StepsOutcome {
    WaitResult result = WaitResult::ok;
    size_t step = 0; // the step that failed, when one did
    Reply reply;     // of the last step that awaited one
    // The last INFO line before that reply, without its line break; empty
    // for a line too long to keep. Unset when none came.
    std::optional<std::string> info;
};

// Runs each side's steps in order, both sides at once, each side against its
// own deadline, so that a player that stops reading or replying neither stops
// nor delays the other. A side without steps is left alone. A reply is taken
// the moment it is complete; what follows it stays for the next reply.
void run_steps(GameLinks& links, const std::vector<Step> (&steps)[2],
               const Clock::time_point (&deadline)[2], StepsOutcome (&out)[2]);

// Why side `side`'s link failed, for the record: its exit status once it has
// ended, else which stream it closed. Reads what is left of its standard
// error, for `stderr_note`.
std::string describe_closed(GameLinks& links, int side);

// The last lines of side `side`'s standard error (what a crashing program
// says of its crash), bounded, and where the rest is; or that it wrote none.
std::string stderr_note(const GameLinks& links, int side);

// What came of a reply that did not come in time: how many bytes, and when
// none did, that the player may have written its reply without flushing it.
std::string silence_note(size_t bytes);

} // namespace referee
