/*
 * Takes a tournament from parsed options to printed tables and an exit status. The options fill a
 * TournamentSetup, the record file is opened, and on a resume the games it holds are grouped by
 * pairing before run_tournament is called. A pairing's index ties the steps together: it is the
 * tag looked for in the record, the slot in `recorded` and the place in the summary's matches. The
 * seed is settled after the record is read, because a resumed record can supply it. The tallies of
 * the pairings then feed the tables and the counts handed to finish_run.
 */
#include "referee/cli/tournament_command.h"

#include "referee/cli/command_setup.h"
#include "referee/cli/messages.h"
#include "referee/cli/run_end.h"
#include "referee/match/tournament.h"
#include "referee/report/console_output.h"
#include "referee/report/console_text.h"
#include "referee/report/match_table.h"
#include "referee/report/tournament_table.h"

#include <cstdio>

namespace referee {

namespace {

// The games of every pairing that the record at `path` already holds, and
// the record's end repaired; false with a message when it is refused.
bool read_resumed(const MatchOptions& options, const RecordFile& record,
                  const std::vector<std::array<int, 2>>& pairings, std::optional<uint64_t>& seed,
                  std::vector<std::vector<RecordedGame>>& recorded) {
    // One entry per pairing of what these options describe, for the record to be read against. A
    // seed that was not given stays unset here and is taken from the record further down.
    std::vector<MatchIdentity> identities(pairings.size());
    for (size_t p = 0; p < pairings.size(); ++p) {
        MatchIdentity& identity = identities[p];
        PairingTag& tag = identity.tag;
        tag.pairing = static_cast<int>(p);
        tag.pairings = static_cast<int>(pairings.size());
        for (int s = 0; s < 2; ++s) {
            const Entrant& e = options.entrants[static_cast<size_t>(pairings[p][s])];
            identity.players[s] = e.command;
            tag.names[s] = e.name;
        }
        identity.rules = options.rules;
        identity.match_seed = seed;
        identity.shard = options.shard;
        identity.games = options.games;
        identity.games_given = true;
    }
    MatchRecordRead read = read_match_record(options.record_path, identities);
    if (!read.error.empty()) {
        report_error("--resume: " + read.error +
                     "; the record belongs to another tournament: resume it with the options "
                     "and players it was made with, or use another file");
        return false;
    }
    // The file may end inside a line or merely lack its last line feed; either way its end is
    // repaired before more is written to it. In the second case cut_at is negative and no game is
    // lost, so nothing is reported.
    if (read.cut_at >= 0 || read.no_line_break) {
        std::string error = repair_record_end(record, read.cut_at);
        if (!error.empty()) {
            report_error("--resume: cannot repair " + error);
            return false;
        }
        if (read.cut_at >= 0) {
            report_error("--resume: " + options.record_path +
                         ": its last line was cut off; removed, and its game is played again");
        }
    }
    if (!seed) seed = read.match_seed;
    // Gives each pairing a list, empty when the record holds none of its games, so the loop below
    // can index by g.pairing without growing the vector.
    recorded.assign(pairings.size(), {});
    for (RecordedGame& g : read.games)
        recorded[static_cast<size_t>(g.pairing)].push_back(std::move(g));
    return true;
}

} // namespace

int run_tournament_command(const MatchOptions& options, int interrupt_fd) {
    TournamentSetup setup;
    setup.kind = *options.tournament;
    setup.entrants = options.entrants;
    std::vector<std::array<int, 2>> pairings =
        tournament_pairings(setup.kind, static_cast<int>(setup.entrants.size()));
    MatchSetup& match = setup.match;
    match.game = game_setup(options, -1);
    match.games = options.games;
    match.shard = options.shard; // of every pairing
    match.interrupt_fd = interrupt_fd;

    // Settled before the record is opened, so a refusal here (0) leaves the file untouched.
    match.concurrency = concurrency_within_file_limit(options.concurrency);
    if (match.concurrency == 0) return 2;

    RecordFile record;
    if (!open_command_record(options, "tournament", record)) return 2;
    std::optional<uint64_t> seed = options.seed;
    // The record must be open by now, since a resume may repair its end through `record`. This
    // call may also fill in `seed`, so match.seed can be set only afterwards.
    if (options.resume && !read_resumed(options, record, pairings, seed, setup.recorded)) return 2;
    match.seed = seed_or_fresh(seed);
    // The setup holds plain pointers to `record` and `output`, both locals of this function, so
    // they must stay alive until run_tournament has returned.
    if (record.fd >= 0) match.record = &record;

    ConsoleOutput output(console_settings(options));
    match.output = &output;
    if (!options.quiet) {
        std::printf("Tournament (%s) of %zu players, %zu pairings of %d games each, seed %llu: "
                    "each pairing on seeds of its own drawn from it (its record's match_seed)\n",
                    tournament_kind_name(setup.kind), setup.entrants.size(), pairings.size(),
                    options.games, static_cast<unsigned long long>(match.seed));
        if (options.shard.n > 1) {
            std::printf("Shard %d of %d: %d of the games of every pairing, pair %d and every %d "
                        "pairs on (--report on every shard's record gives the tournament's "
                        "results)\n",
                        options.shard.k, options.shard.n, shard_games(options.shard, options.games),
                        options.shard.k, options.shard.n);
        }
        for (size_t i = 0; i < setup.entrants.size(); ++i) {
            std::printf("%zu: %s (%s)\n", i + 1, console_text(setup.entrants[i].name).c_str(),
                        console_text(setup.entrants[i].command).c_str());
        }
        // Redirected output is buffered; without the flush this heading could stay unseen while
        // the games are played.
        std::fflush(stdout);
    }

    TournamentSummary summary = run_tournament(setup);

    // Closing can fail too, and such a failure must make the run exit with 1. An error the run
    // already has is kept, as it came first.
    std::string close_error = close_record_file(record);
    if (!close_error.empty() && summary.error.empty()) summary.error = "--record " + close_error;
    std::vector<std::string> names;
    for (const Entrant& e : setup.entrants)
        names.push_back(e.name);
    std::vector<PairingResult> results;
    int counted = 0, voids = 0;
    // Entry p of the summary belongs to pairings[p]. The bound is the summary's size, so a pairing
    // with no entry there gets no table and adds nothing to the counts.
    for (size_t p = 0; p < summary.matches.size(); ++p) {
        MatchTally tally = tally_match(summary.matches[p].games);
        counted += tally.games;
        voids += tally.voids;
        results.push_back({pairings[p], tally});
        if (!options.quiet) {
            std::printf("\nPairing %zu of %zu: A %s, B %s\n", p + 1, pairings.size(),
                        console_text(names[static_cast<size_t>(pairings[p][0])]).c_str(),
                        console_text(names[static_cast<size_t>(pairings[p][1])]).c_str());
            std::printf("%s", format_match_table(tally, shard_games(options.shard, options.games),
                                                 std::nullopt)
                                  .c_str());
        }
    }
    // Printed under --quiet as well, which drops the heading and the tables of the single
    // pairings.
    std::printf("\n%s", format_tournament_tables(names, results).c_str());
    // The games of this shard alone: with 5 of them per pairing and 6 pairings, 30 are planned.
    int planned = shard_games(options.shard, options.games) * static_cast<int>(pairings.size());
    return finish_run({"tournament", summary.interrupted, counted, voids, planned, summary.error,
                       summary.log_error, output.picture_error()});
}

} // namespace referee
