/*
 * Formats a match's tallies as plain text and keeps no state of its own. format_match_table builds
 * the results from top to bottom: game counts, a row for each side, how games ended, then the
 * pairs with the Elo, and last the sequential test when there is one. The Elo wording is in
 * format_elo_estimate, apart from the table, so that other output can share it.
 * format_missing_games works from the games themselves instead of a tally and turns the gaps in
 * their indices into ranges.
 */
#include "referee/report/match_table.h"

#include "referee/game/game_record_json.h"
#include "referee/report/console_text.h"
#include "referee/report/formatted.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace referee {

namespace {

// The pairs line and the Elo both come from t.pairs, whose five slots count pairs by A's points in
// them, so slot 3 holds the pairs where A took 1.5 of 2. Scored games without a partner appear in
// the win counts but not here, which is why their number is spelled out.
std::string elo_lines(const MatchTally& t) {
    std::string out;
    int pairs = pair_count(t.pairs);
    out += formatted("Pairs (A's points 0/0.5/1/1.5/2): %d %d %d %d %d, %d pair%s", t.pairs[0],
                     t.pairs[1], t.pairs[2], t.pairs[3], t.pairs[4], pairs, pairs == 1 ? "" : "s");
    if (t.unpaired > 0) {
        out += formatted("; %d scored game%s unpaired (partner void or not played): in the counts "
                         "above, not in the Elo",
                         t.unpaired, t.unpaired == 1 ? "" : "s");
    }
    out += "\n";
    EloEstimate e = estimate_elo(t.pairs);
    if (!e.valid) {
        return out + "Elo A-B: not computed; the Elo, its interval and the LOS come from pairs "
                     "of two scored games only, and there is none\n";
    }
    out += "Elo A-B: " + format_elo_estimate(e);
    // The LOS is printed only with an interval; without one, the closing note gives the number of
    // pairs needed.
    if (e.interval) out += formatted(", LOS %.1f%%", 100.0 * e.los);
    out += formatted(" (A's score %.1f%%, from %d pair%s", 100.0 * e.score, e.pairs,
                     e.pairs == 1 ? "" : "s");
    if (!e.interval)
        out += formatted("; an interval and the LOS need %d at least", MIN_INTERVAL_PAIRS);
    return out + ")\n";
}

std::string sprt_line(const SprtReport& r, int games_counted, int planned_games) {
    const SprtSettings& s = r.settings;
    std::string out = formatted(
        "SPRT elo0 %g elo1 %g alpha %g beta %g: LLR %.3f, bounds [%.3f, %.3f], "
        "%d pairs: ",
        s.elo0, s.elo1, s.alpha, s.beta, r.state.llr, r.state.lower, r.state.upper, r.pairs);
    switch (r.state.decision) {
    case SprtDecision::undecided:
        out += "undecided";
        break;
    case SprtDecision::h0:
        out += formatted("H0 accepted (A-B is elo0 %g, not elo1 %g)", s.elo0, s.elo1);
        break;
    case SprtDecision::h1:
        out += formatted("H1 accepted (A-B is elo1 %g, not elo0 %g)", s.elo1, s.elo0);
        break;
    }
    // The early-decision note appears only when a bound was reached with games left over.
    // stopped_match tells whether the match ended there or the decision merely came before the
    // planned number.
    if (r.state.decision != SprtDecision::undecided && games_counted < planned_games) {
        if (r.stopped_match) {
            out += formatted(", match stopped after %d of %d games", games_counted, planned_games);
        } else {
            out += formatted(", decided on %d of %d games: the rest need not be played",
                             games_counted, planned_games);
        }
    }
    return out + "\n";
}

} // namespace

std::string format_elo(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    return formatted("%+.1f", elo);
}

// Picks the wording by what is finite. The order of the tests matters: without an interval the
// bounds are not used at all, and an infinite Elo is handled before the cases where only one bound
// is infinite, so a plain "[low, high]" is reached only when all three numbers are finite.
std::string format_elo_estimate(const EloEstimate& e) {
    bool infinite = std::isinf(e.elo);
    if (!e.interval) {
        if (infinite)
            return formatted("%c took every point, too few pairs for a bound",
                             e.elo > 0 ? 'A' : 'B');
        return format_elo(e.elo) + ", too few pairs for an interval";
    }
    // One side took every point: the Elo is beyond the curve, its bound is not.
    if (infinite)
        return e.elo > 0 ? "above " + format_elo(e.low) + " at 95%"
                         : "below " + format_elo(e.high) + " at 95%";
    if (std::isinf(e.high)) return format_elo(e.elo) + ", 95% above " + format_elo(e.low);
    if (std::isinf(e.low)) return format_elo(e.elo) + ", 95% below " + format_elo(e.high);
    return format_elo(e.elo) + ", 95% [" + format_elo(e.low) + ", " + format_elo(e.high) + "]";
}

std::array<std::string, 2> match_player_labels(const std::array<std::string, 2>& commands,
                                               const std::array<std::string, 2>& names) {
    std::array<std::string, 2> out;
    for (int s = 0; s < 2; ++s)
        out[s] = names[s].empty() ? commands[s] : names[s] + " (" + commands[s] + ")";
    return out;
}

std::string format_match_players(const std::array<std::string, 2>& commands,
                                 const std::array<std::string, 2>& names) {
    std::array<std::string, 2> labels = match_player_labels(commands, names);
    // The whole label goes through console_text, so both the name and the command are made fit for
    // a terminal.
    return "A: " + console_text(labels[0]) + "\nB: " + console_text(labels[1]) + "\n";
}

std::string format_match_table(const MatchTally& t, int planned_games,
                               const std::optional<SprtReport>& sprt) {
    // Scored games are what is left of the counted games once the void ones are taken off.
    std::string out = formatted("Games: %d of %d, %d scored, %d void", t.games, planned_games,
                                t.games - t.voids, t.voids);
    if (t.voids > 0) {
        std::string by;
        // Lists only the endings that voided a game, separated by commas; `by` being empty marks
        // the first.
        for (int e = 0; e < ENDINGS; ++e) {
            if (t.void_by[e] == 0) continue;
            by += formatted("%s%s %d", by.empty() ? "" : ", ",
                            ended_by_name(static_cast<EndedBy>(e)), t.void_by[e]);
        }
        out += " (" + by + "), not scored";
    }
    out += "\n";
    out += "Player   Games   Wins Losses  Draws  Points  Scored\n";
    for (int s = 0; s < 2; ++s) {
        const SideTally& side = t.side[s];
        // Games are summed from this side's results, not taken from t.games, which includes void
        // games.
        int games = side.wins + side.losses + side.draws;
        // The points are computed here: 3 wins and 1 draw print as 3.5.
        out += formatted("%c      %7d %6d %6d %6d %7.1f %7lld\n", s == 0 ? 'A' : 'B', games,
                         side.wins, side.losses, side.draws, side.wins + 0.5 * side.draws,
                         static_cast<long long>(side.scored));
    }
    out += "(Points: 1 a win, 0.5 a draw; Scored: points scored in ends)\n";
    out += "Ended by                        A won  B won  Drawn\n";
    out +=
        formatted("%-30s %6d %6d %6d\n", "score", t.score_wins[0], t.score_wins[1], t.score_draws);
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < FAULT_KINDS; ++k) {
            int lost = t.fault_losses[s][k];
            if (lost == 0) continue;
            std::string label = formatted("fault of %c: %s", s == 0 ? 'A' : 'B',
                                          fault_kind_name(static_cast<FaultKind>(k)));
            // A fault loses the game for the side that made it, so the count goes in the other
            // side's column: 2 faults of A show as 0 under "A won" and 2 under "B won". The drawn
            // column has a dash, as these rows count losses only.
            out += formatted("%-30s %6d %6d %6s\n", label.c_str(), s == 0 ? 0 : lost,
                             s == 0 ? lost : 0, "-");
        }
    }
    out += elo_lines(t);
    if (sprt) out += sprt_line(*sprt, t.games, planned_games);
    return out;
}

std::string format_missing_games(const MatchGames& games, int planned) {
    std::vector<std::pair<int, int>> runs; // first and last, from 1
    constexpr size_t SHOWN = 20;
    int missing = 0;
    int next = 0;                          // the first index not yet looked at
    auto add_run = [&](int from, int to) { // indices [from, to)
        if (to <= from) return;
        missing += to - from;
        // One run more than SHOWN may be stored; that extra run is never printed but tells the end
        // of the function to add the dots. `missing` is raised before this test, so the total
        // stays exact however long the list is.
        if (runs.size() <= SHOWN) runs.emplace_back(from + 1, to);
    };
    // The walk needs the indices in ascending order, since it stops at the first one beyond the
    // plan and takes each jump as a gap. With 10 planned and indices 0, 1, 4, 5, 6, 7 present,
    // index 4 meets next = 2 and adds the run 3-4.
    for (const auto& [index, game] : games) {
        if (index >= planned) break;
        add_run(next, index);
        next = index + 1;
    }
    // The games after the last one present form the final gap: in that example next is 8, which
    // adds 9-10 and makes 4 missing. With no games at all this one run covers the whole plan.
    add_run(next, planned);
    if (missing == 0) return {};
    std::string out = "Missing: " + std::to_string(missing) + " of " + std::to_string(planned) +
                      " game" + (planned == 1 ? "" : "s") + ":";
    for (size_t r = 0; r < std::min(runs.size(), SHOWN); ++r) {
        out += r == 0 ? " " : ", ";
        out += std::to_string(runs[r].first);
        if (runs[r].second > runs[r].first) {
            out += '-';
            out += std::to_string(runs[r].second);
        }
    }
    if (runs.size() > SHOWN) out += ", ...";
    return out + "\n";
}

} // namespace referee
