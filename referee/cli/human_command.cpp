#include "referee/cli/human_command.h"

#include "referee/cli/command_setup.h"
#include "referee/cli/messages.h"
#include "referee/human/human_seat.h"
#include "referee/match/position_suite.h"

#include <cstdio>

namespace referee {

int run_with_human_seat(MatchOptions options, int interrupt_fd,
                        const std::function<int(const MatchOptions&)>& play) {
    SeatSettings settings;
    settings.side = *options.human;
    settings.shot_time = options.human_time;
    settings.games = options.games;
    if (!options.positions_path.empty() && !options.games_given) {
        // The page counts the games as the match will; a file that cannot be
        // read is the match's to report.
        std::string unused;
        settings.games =
            match_games(options, read_position_suite(options.positions_path, options.rules,
                                                     options.positions_end_only, unused)
                                     .size());
    }
    settings.port = options.human_port;
    settings.cancel_fd = interrupt_fd;
    HumanSeat seat;
    std::string error;
    if (!open_human_seat(settings, seat, error)) {
        report_error("--human: " + error);
        return 2;
    }
    // On standard output even with --quiet: without it the person cannot play.
    std::printf("You play %c. Open this address in a browser on this machine (the game starts "
                "when it is open):\n  %s\n",
                letter(settings.side), seat_address(seat).c_str());
    std::fflush(stdout);
    options.seat = seat_link(seat);
    int status = play(options);
    close_human_seat(seat);
    return status;
}

} // namespace referee
