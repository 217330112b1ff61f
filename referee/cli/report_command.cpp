#include "referee/cli/report_command.h"

#include "referee/cli/messages.h"
#include "referee/match/match_results.h"
#include "referee/match/record_merge.h"
#include "referee/report/match_table.h"

#include <cstdio>

namespace referee {

int run_report_command(const MatchOptions& options) {
    std::optional<int> planned;
    if (options.games_given) planned = options.games;
    MergedRecords merged = merge_match_records(options.report_paths, planned);
    if (!merged.error.empty()) {
        report_error("--report: " + merged.error);
        return 2;
    }
    for (const std::string& note : merged.notes)
        report_error("--report: " + note);
    MatchTally tally = tally_match(merged.games);
    std::optional<SprtReport> test;
    if (options.sprt) {
        // On every complete pair so far, wherever it lies in the match.
        test = SprtReport{*options.sprt, sprt(tally.pairs, *options.sprt), pair_count(tally.pairs),
                          false};
    }
    if (!options.quiet && merged.identity.match_seed) {
        std::printf("Report of a match of %d games, seed %llu, from %zu record%s\n", merged.planned,
                    static_cast<unsigned long long>(*merged.identity.match_seed),
                    options.report_paths.size(), options.report_paths.size() == 1 ? "" : "s");
    }
    std::printf("A: %s\nB: %s\n", merged.identity.players[0].c_str(),
                merged.identity.players[1].c_str());
    std::printf("%s", format_match_table(tally, merged.planned, test).c_str());
    std::printf("%s", format_missing_games(merged.games, merged.planned).c_str());
    std::fflush(stdout);
    bool decided = test && test->state.decision != SprtDecision::undecided;
    return tally.games == merged.planned || decided ? 0 : 1;
}

} // namespace referee
