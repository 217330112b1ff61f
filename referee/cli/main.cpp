// curling-match: plays one game between two player programs and prints the
// scoreboard and the result, or a match of many games and its results table.
#include "referee/cli/match_command.h"
#include "referee/cli/options.h"
#include "referee/game/game_record_json.h"
#include "referee/game/play_game.h"
#include "referee/match/match_record.h"
#include "referee/report/html_svg_files.h"
#include "referee/report/scoreboard.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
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
bool prepare_log_dir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "curling-match: --log %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) {
        std::fprintf(stderr, "curling-match: --log %s: not a writable folder\n", dir.c_str());
        return false;
    }
    return true;
}

uint64_t fresh_seed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

} // namespace

int main(int argc, char** argv) {
    referee::MatchOptions options;
    referee::ParsedOptions parsed = referee::parse_options(argc, argv, options);
    if (!parsed.run) {
        std::fputs(parsed.text.c_str(), parsed.exit_code == 0 ? stdout : stderr);
        return parsed.exit_code;
    }
    if (!options.log_dir.empty() && !prepare_log_dir(options.log_dir)) return 2;
    bool match = options.games > 1 || options.resume;
    // Opened before the game, so a bad path costs no game.
    FILE* record_file = nullptr;
    if (!match && !options.record_path.empty()) {
        record_file = std::fopen(options.record_path.c_str(), "ae");
        if (!record_file) {
            std::fprintf(stderr, "curling-match: --record %s: %s\n", options.record_path.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }
    referee::PictureTargets pictures{options.html_path, options.svg_dir};
    std::string picture_error;
    if (!referee::prepare_picture_targets(pictures, picture_error)) {
        std::fprintf(stderr, "curling-match: %s\n", picture_error.c_str());
        return 2;
    }
    if (!install_interrupt_handlers()) {
        std::fprintf(stderr, "curling-match: cannot install signal handlers\n");
        return 1;
    }
    if (match) return referee::run_match_command(options, interrupt_pipe[0]);

    referee::GameSetup setup;
    setup.words_a = options.words_a;
    setup.words_b = options.words_b;
    setup.name_a = options.player_a;
    setup.name_b = options.player_b;
    setup.rules = options.rules;
    setup.log_dir = options.log_dir;
    setup.cancel_fd = interrupt_pipe[0];
    setup.keep_traces = !options.html_path.empty(); // the page animates the shots
    uint64_t seed = options.seed ? *options.seed : fresh_seed();

    referee::GameRecord record = referee::play_game(setup, seed);

    if (!options.quiet) {
        std::printf("%s", referee::format_scoreboard(record).c_str());
        std::printf("Seed: %llu\n", static_cast<unsigned long long>(seed));
    }
    std::printf("%s", referee::format_result_line(record).c_str());
    std::fflush(stdout);

    int status = record.result == referee::Result::void_game ? 1 : 0;
    if (!record.log_error.empty()) {
        std::fprintf(stderr, "curling-match: --log: %s (the game's result stands)\n",
                     record.log_error.c_str());
        status = 1;
    }
    std::vector<std::string> written;
    if (!referee::write_game_pictures(record, pictures, 1, 1, written, picture_error)) {
        std::fprintf(stderr, "curling-match: %s\n", picture_error.c_str());
        status = 1;
    }
    if (!options.quiet && !options.html_path.empty() && !written.empty()) {
        std::printf("Replay page: %s\n", written.front().c_str());
    }
    if (!options.quiet && !options.svg_dir.empty()) {
        std::printf("End diagrams: %s\n", options.svg_dir.c_str());
    }
    std::fflush(stdout);
    // The traces were kept for the page only; the record stays as without it.
    for (auto& end : record.ends) {
        for (auto& shot : end.shots)
            shot.trace.clear();
    }
    if (record_file) {
        std::string line = referee::match_record_line(record, 0, seed);
        if (std::fwrite(line.data(), 1, line.size(), record_file) != line.size() ||
            std::fclose(record_file) != 0) {
            std::fprintf(stderr, "curling-match: --record %s: %s\n", options.record_path.c_str(),
                         std::strerror(errno));
            status = 1;
        }
    }
    return status;
}
