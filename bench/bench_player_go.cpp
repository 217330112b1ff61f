// Time from writing GO on a take-out position to the player's reply, with the
// real simulator library: two hit shots and 200 simulated trials.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

// An opponent stone next to the tee (stone 0, with shot 5 to play), among
// four other stones in and around the house.
const char* const TAKEOUT_POSITION =
    "POSITION 2.4 4.9 2.0 6.5 3.0 4.2 1.8 5.2 2.6 3.6 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "SETSTATE 5 0 10 1\n";

struct PlayerProcess {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

// Starts the player with its diagnostics discarded and a fixed seed.
bool start_player(PlayerProcess& player) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    setenv("CURLING_SIM_SEED", "1", 1);
    char* argv[] = {const_cast<char*>(PLAYER_EXE), nullptr};
    int failed = posix_spawn(&player.pid, PLAYER_EXE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    player.in = in[1];
    player.out = out[0];
    return failed == 0;
}

void stop_player(PlayerProcess& player) {
    close(player.in);
    close(player.out);
    if (player.pid > 0) waitpid(player.pid, nullptr, 0);
}

bool send_text(const PlayerProcess& player, const char* text) {
    size_t length = std::strlen(text);
    return write(player.in, text, length) == static_cast<ssize_t>(length);
}

// The reply comes in one write with no line end: "BESTSHOT x y spin".
bool read_reply(const PlayerProcess& player, std::string& reply) {
    char buffer[256];
    ssize_t n = read(player.out, buffer, sizeof buffer);
    if (n <= 0) return false;
    reply.assign(buffer, static_cast<size_t>(n));
    return reply.rfind("BESTSHOT ", 0) == 0;
}

void BM_PlayerGoTakeout(benchmark::State& state) {
    if (!std::filesystem::exists(SIMULATOR_LIBRARY)) {
        state.SkipWithError("no CurlingSimulator.dll beside curling-player; build the simulator "
                            "library first");
        return;
    }
    signal(SIGPIPE, SIG_IGN);
    PlayerProcess player;
    if (!start_player(player) || !send_text(player, TAKEOUT_POSITION)) {
        state.SkipWithError("could not start curling-player");
        stop_player(player);
        return;
    }
    std::string reply;
    for (auto _ : state) {
        if (!send_text(player, "GO\n") || !read_reply(player, reply)) {
            state.SkipWithError(("no reply to GO: " + reply).c_str());
            break;
        }
    }
    state.SetLabel(reply);
    stop_player(player);
}
BENCHMARK(BM_PlayerGoTakeout)->Unit(benchmark::kMillisecond);

} // namespace
