/*
 * Turns the parsed options into what the commands run on: a game setup, a game count, console
 * settings, a seed and an open record. The functions keep no state between calls. Failures come
 * back in two ways: players_can_run fills the caller's string for it to print, while the
 * file-limit and record functions print the message themselves, so their caller only has to stop.
 */
#include "referee/cli/command_setup.h"

#include "referee/cli/messages.h"
#include "referee/cli/player_check.h"
#include "referee/match/fd_limit.h"

#include <algorithm>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace referee {

bool players_can_run(const MatchOptions& options, std::string& error) {
    for (const Entrant& e : options.entrants) {
        // An empty command is passed on as an empty program name, since front() on an empty vector
        // is undefined.
        std::string problem = program_problem(e.words.empty() ? std::string() : e.words.front());
        if (!problem.empty()) {
            error = "player " + e.name + ": " + problem;
            return false;
        }
    }
    // A tournament's players are its entrants, checked above; the two seats below belong to a game
    // or a match.
    if (options.tournament) return true;
    for (int s = 0; s < 2; ++s) {
        if (options.human && index_of(*options.human) == s) continue; // the person's seat
        const std::vector<std::string>& words = options.words[s];
        std::string problem = program_problem(words.empty() ? std::string() : words.front());
        if (!problem.empty()) {
            error = std::string(s == 0 ? "PLAYER_A" : "PLAYER_B") + ": " + problem;
            return false;
        }
    }
    return true;
}

GameSetup game_setup(const MatchOptions& options, int cancel_fd) {
    GameSetup setup;
    setup.words = options.words;
    setup.names = options.players;
    setup.rules = options.rules;
    setup.log_dir = options.log_dir;
    setup.cancel_fd = cancel_fd;
    setup.keep_traces = !options.html_path.empty(); // the page animates the shots
    // The seat link is set only once the seat's server is open, so both are tested.
    if (options.human && options.seat) {
        setup.seats[index_of(*options.human)] = options.seat;
        setup.keep_traces = true; // the seat's page animates them too
    }
    return setup;
}

int match_games(const MatchOptions& options, size_t positions) {
    if (options.games_given || positions == 0) return options.games;
    // The minimum is taken as size_t, before narrowing to int: 3 positions ask for 6 games, and a
    // huge count is capped first.
    return static_cast<int>(std::min(2 * positions, static_cast<size_t>(MAX_MATCH_GAMES)));
}

PictureTargets picture_targets(const MatchOptions& options) {
    return {options.html_path, options.svg_dir};
}

ConsoleSettings console_settings(const MatchOptions& options) {
    bool watched = isatty(1) != 0;
    ConsoleSettings console;
    console.out = stdout;
    console.game_lines = !options.quiet && (options.verbose || !watched);
    console.started_lines = options.verbose;
    // Zero on a terminal or with quiet; otherwise the interval asked for.
    console.interval = options.quiet || watched ? 0 : options.interval;
    // Standard error is tested apart from standard output, so redirecting the results to a file
    // keeps the progress line.
    console.progress_line = isatty(2) != 0;
    console.pictures = picture_targets(options);
    return console;
}

bool holds_anything(const std::string& path) {
    struct stat st;
    // A path that stat cannot reach counts as empty.
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

uint64_t seed_or_fresh(const std::optional<uint64_t>& given) {
    if (given) return *given;
    std::random_device device;
    // Two 32-bit draws fill the 64 bits; the cast comes first because shifting a 32-bit value by
    // 32 is undefined.
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

int concurrency_within_file_limit(int asked) {
    ConcurrencyFit fit = fit_concurrency_to_file_limit(asked);
    if (fit.concurrency == 0) {
        report_error(fit.note + "; raise it (ulimit -n) to play");
        return 0;
    }
    // A note beside a nonzero fit is only reported, and play goes on at that number.
    if (!fit.note.empty()) report_error(fit.note);
    return fit.concurrency;
}

bool open_command_record(const MatchOptions& options, const std::string& what, RecordFile& record) {
    if (options.record_path.empty()) return true;
    if (!options.resume && holds_anything(options.record_path)) {
        report_error("--record " + options.record_path +
                     " already holds games: --resume continues the " + what +
                     " in it, or name another file");
        return false;
    }
    record = open_record_file(options.record_path);
    if (record.fd < 0) {
        report_error("--record " + record.error);
        return false;
    }
    return true;
}

} // namespace referee
