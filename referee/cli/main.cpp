// curling-match: plays one game between two player programs and prints the
// scoreboard and the result, or a match of many games and its results table.
#include "referee/cli/command_setup.h"
#include "referee/cli/draw_command.h"
#include "referee/cli/game_command.h"
#include "referee/cli/human_command.h"
#include "referee/cli/match_command.h"
#include "referee/cli/messages.h"
#include "referee/cli/options.h"
#include "referee/cli/report_command.h"
#include "referee/cli/tournament_command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Written by the signal handler, watched by every wait of the game: an
// interrupted game ends its players before the referee exits.
int interrupt_pipe[2] = {-1, -1};

void on_interrupt(int) {
    char byte = 1;
    ssize_t ignored = write(interrupt_pipe[1], &byte, 1);
    (void)ignored;
}

bool install_interrupt_handlers() {
    if (pipe2(interrupt_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    // A closed terminal ends the referee as Ctrl-C does, its players with it.
    return sigaction(SIGINT, &sa, nullptr) == 0 && sigaction(SIGTERM, &sa, nullptr) == 0 &&
           sigaction(SIGHUP, &sa, nullptr) == 0;
}

// The log folder, made when missing; false with a message when unusable.
bool prepare_log_dir(const std::string& dir, std::string& error) {
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "--log " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) {
        error = "--log " + dir + ": not a writable folder";
        return false;
    }
    return true;
}

// Everything that can be checked before the first game, so that bad
// arguments cost no game: 0 to go on, else the exit status.
int check_before_playing(const referee::MatchOptions& options) {
    std::string error;
    bool ok = referee::players_can_run(options, error) &&
              (options.log_dir.empty() || prepare_log_dir(options.log_dir, error)) &&
              referee::prepare_picture_targets(referee::picture_targets(options), error);
    if (ok) return 0;
    referee::report_error(error);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    referee::MatchOptions options;
    referee::ParsedOptions parsed = referee::parse_options(argc, argv, options);
    if (!parsed.run) {
        if (parsed.exit_code != 0) {
            referee::report_error(parsed.text);
            return parsed.exit_code;
        }
        std::fputs(parsed.text.c_str(), stdout);
        return referee::finish_standard_output() ? 0 : 1;
    }
    if (!options.draw_path.empty()) {
        int status = referee::run_draw_command(options);
        return referee::finish_standard_output() || status != 0 ? status : 1;
    }
    if (!options.report_paths.empty()) {
        int status = referee::run_report_command(options);
        return referee::finish_standard_output() || status != 0 ? status : 1;
    }
    if (int status = check_before_playing(options); status != 0) return status;
    if (!install_interrupt_handlers()) {
        referee::report_error("cannot install signal handlers");
        return 1;
    }
    bool match = options.games > 1 || options.resume || options.shard.n > 1 ||
                 !options.positions_path.empty();
    auto play = [&](const referee::MatchOptions& o) {
        return o.tournament ? referee::run_tournament_command(o, interrupt_pipe[0])
               : match      ? referee::run_match_command(o, interrupt_pipe[0])
                            : referee::run_game_command(o, interrupt_pipe[0]);
    };
    int status = options.human ? referee::run_with_human_seat(options, interrupt_pipe[0], play)
                               : play(options);
    if (!referee::finish_standard_output() && status == 0) status = 1;
    return status;
}
