// One player program as a child process: started with pipes on its three
// standard streams, and ended and reaped with certainty, with everything it
// started. Between the referee and the player stands a keeper, a forked copy
// of the referee that is the child subreaper of the player's whole tree: a
// descendant that leaves the player's process group or session, or whose
// parent dies, stays the keeper's to end. The keeper ends the tree when the
// player ends, when the referee asks, or when the referee is gone (it is
// told by its control pipe reaching end of file, however the referee ended),
// and then exits as the player did. Player and keeper are each in a process
// group of their own, so a terminal's Ctrl-C reaches only the referee.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace referee {

struct PlayerProcess {
    pid_t pid = -1;      // the keeper, whose end and exit status are the player's
    int in_fd = -1;      // the player's standard input, non-blocking
    int out_fd = -1;     // the player's standard output, non-blocking
    int err_fd = -1;     // the player's standard error, non-blocking
    int control_fd = -1; // closing it asks the keeper to end the player
    int grace_ms = 500;
    bool asked_to_end = false;
    bool reaped = false;
    int wait_status = 0; // valid once `reaped`
    // Served by the referee itself (a person's seat) rather than a child:
    // no process to signal or reap, alive for as long as its pipes are.
    bool local = false;
};

struct StartResult {
    bool started = false;
    std::string error; // why not, e.g. "./nope: No such file or directory"
};

// Starts `words` (program and arguments; the program looked up in PATH when it
// has no slash) with CURLING_SIM_SEED=`sim_seed` added to the referee's
// environment. `grace_ms` is how long a player asked to end has between
// SIGTERM and SIGKILL. Safe to call from several threads at once.
StartResult start_player(const std::vector<std::string>& words, uint64_t sim_seed,
                         PlayerProcess& out, int grace_ms = 500);

// Whether the process has ended, without reaping it (so its process group id
// stays reserved until `end_player`). Fills `wait_status` when it has.
bool player_has_exited(const PlayerProcess& p, int* wait_status);

// Closes the player's input and asks its keeper to end it: SIGTERM to the
// player's group and to every orphan of its tree, then after the grace
// period SIGKILL to everything left of the tree.
void ask_player_to_end(PlayerProcess& p);

// Ends the player as `ask_player_to_end` does and waits for its keeper to
// have ended all of the tree; then reaps the keeper and closes the pipes.
// Does nothing for a player never started; safe to repeat.
void end_player(PlayerProcess& p);

// "exited with status 3", "killed by signal 11 (Segmentation fault)".
std::string describe_wait_status(int wait_status);

} // namespace referee
