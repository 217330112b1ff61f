// One player program as a child process: started with pipes on its three
// standard streams, in a process group of its own (so a terminal's Ctrl-C
// reaches only the referee, and ending the group ends anything the player
// started), and ended and reaped with certainty.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace referee {

struct PlayerProcess {
    pid_t pid = -1;  // also the process group id
    int in_fd = -1;  // the player's standard input, non-blocking
    int out_fd = -1; // the player's standard output, non-blocking
    int err_fd = -1; // the player's standard error, non-blocking
    bool asked_to_end = false;
    bool reaped = false;
    int wait_status = 0; // valid once `reaped`
};

struct StartResult {
    bool started = false;
    std::string error; // why not, e.g. "./nope: No such file or directory"
};

// Starts `words` (program and arguments; the program looked up in PATH when it
// has no slash) with CURLING_SIM_SEED=`sim_seed` added to the referee's
// environment. Safe to call from several threads at once.
StartResult start_player(const std::vector<std::string>& words, uint64_t sim_seed,
                         PlayerProcess& out);

// Whether the process has ended, without reaping it (so its process group id
// stays reserved until `end_player`). Fills `wait_status` when it has.
bool player_has_exited(const PlayerProcess& p, int* wait_status);

// Closes the player's input and sends SIGTERM to its group, once.
void ask_player_to_end(PlayerProcess& p);

// Ends the player: closes its input, sends SIGTERM to its group, and after
// `grace_ms` SIGKILL to whatever is left of the group; then reaps it and
// closes its pipes. Does nothing for a player never started; safe to repeat.
void end_player(PlayerProcess& p, int grace_ms);

// "exited with status 3", "killed by signal 11 (Segmentation fault)".
std::string describe_wait_status(int wait_status);

} // namespace referee
