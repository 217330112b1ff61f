#include "referee/cli/match_command.h"

#include "referee/match/match.h"
#include "referee/match/match_results.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace referee {

namespace {

uint64_t fresh_seed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

bool holds_anything(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

} // namespace

int run_match_command(const MatchOptions& options, int interrupt_fd) {
    MatchSetup setup;
    setup.game.words_a = options.words_a;
    setup.game.words_b = options.words_b;
    setup.game.name_a = options.player_a;
    setup.game.name_b = options.player_b;
    setup.game.rules = options.rules;
    setup.game.log_dir = options.log_dir;
    setup.games = options.games;
    setup.concurrency = options.concurrency;
    setup.sprt = options.sprt;
    setup.record_path = options.record_path;
    setup.interrupt_fd = interrupt_fd;
    setup.progress = isatty(2) != 0;
    setup.pictures = {options.html_path, options.svg_dir};
    if (!options.quiet) setup.out = stdout;

    std::optional<uint64_t> seed = options.seed;
    if (options.resume) {
        MatchRecordRead read = read_match_record(
            options.record_path, {options.player_a, options.player_b, options.rules, seed});
        if (!read.error.empty()) {
            std::fprintf(stderr,
                         "curling-match: --resume: %s\nThe record belongs to another match: "
                         "resume it with the options it was made with, or use another file.\n",
                         read.error.c_str());
            return 2;
        }
        if (!seed) seed = read.match_seed;
        int beyond = 0;
        for (const RecordedGame& g : read.games)
            beyond += g.index >= options.games;
        if (beyond > 0) {
            std::fprintf(stderr,
                         "curling-match: the record holds %d game%s beyond --games %d, "
                         "not counted\n",
                         beyond, beyond == 1 ? "" : "s", options.games);
        }
        setup.recorded = std::move(read.games);
    } else if (!options.record_path.empty() && holds_anything(options.record_path)) {
        std::fprintf(stderr,
                     "curling-match: --record %s already holds games: --resume continues the "
                     "match in it, or name another file\n",
                     options.record_path.c_str());
        return 2;
    }
    setup.seed = seed ? *seed : fresh_seed();

    FILE* record_file = nullptr;
    if (!options.record_path.empty()) {
        record_file = std::fopen(options.record_path.c_str(), "ae");
        if (!record_file) {
            std::fprintf(stderr, "curling-match: --record %s: %s\n", options.record_path.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }
    setup.record_file = record_file;
    if (!options.quiet) {
        unsigned long long first = setup.seed;
        std::printf("Match of %d games, seed %llu: games 1 and 2 on seed %llu, 3 and 4 on %llu, "
                    "...\n",
                    options.games, first, first, first + 1);
        std::fflush(stdout);
    }

    MatchSummary summary = run_match(setup);

    if (record_file && std::fclose(record_file) != 0 && summary.error.empty()) {
        summary.error = "--record " + options.record_path + ": " + std::strerror(errno);
    }
    MatchTally tally = tally_match(summary.games);
    std::printf("A: %s\nB: %s\n", options.player_a.c_str(), options.player_b.c_str());
    std::printf("%s", format_match_table(tally, options.games, summary.sprt).c_str());
    if (summary.interrupted) {
        std::printf("Interrupted: %d of %d games counted; --resume plays the rest\n", tally.games,
                    options.games);
    }
    std::fflush(stdout);
    if (!summary.error.empty()) {
        std::fprintf(stderr, "curling-match: %s; match stopped\n", summary.error.c_str());
        return 1;
    }
    if (!summary.log_error.empty()) {
        std::fprintf(stderr, "curling-match: --log: %s (the results stand)\n",
                     summary.log_error.c_str());
    }
    if (!summary.picture_error.empty()) {
        std::fprintf(stderr, "curling-match: %s\n", summary.picture_error.c_str());
        return 1;
    }
    if (summary.interrupted || !summary.log_error.empty()) return 1;
    bool none_scored = tally.games > 0 && tally.voids == tally.games;
    return none_scored ? 1 : 0;
}

} // namespace referee
