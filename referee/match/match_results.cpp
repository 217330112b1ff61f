#include "referee/match/match_results.h"

#include "referee/game/game_record_json.h"

#include <cmath>
#include <cstdio>

namespace referee {

namespace {

// printf into a string; every line of the table is short.
template <typename... Args> std::string text(const char* format, Args... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

const GameOutcome* scored_game(const MatchGames& games, int i) {
    auto it = games.find(i);
    if (it == games.end() || halves_for_a(it->second) < 0) return nullptr;
    return &it->second;
}

std::string elo_lines(const MatchTally& t) {
    std::string out;
    int pairs = pair_count(t.pairs);
    out += text("Pairs (A's points 0/0.5/1/1.5/2): %d %d %d %d %d, %d pair%s", t.pairs[0],
                t.pairs[1], t.pairs[2], t.pairs[3], t.pairs[4], pairs, pairs == 1 ? "" : "s");
    if (t.unpaired > 0) {
        out += text("; %d scored game%s unpaired (partner void or not played): in the counts "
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
    if (e.interval) out += text(", LOS %.1f%%", 100.0 * e.los);
    out += text(" (A's score %.1f%%, from %d pair%s", 100.0 * e.score, e.pairs,
                e.pairs == 1 ? "" : "s");
    if (!e.interval) out += text("; an interval and the LOS need %d at least", MIN_INTERVAL_PAIRS);
    return out + ")\n";
}

std::string sprt_line(const SprtReport& r, int games_counted, int planned_games) {
    const SprtSettings& s = r.settings;
    std::string out =
        text("SPRT elo0 %g elo1 %g alpha %g beta %g: LLR %.3f, bounds [%.3f, %.3f], "
             "%d pairs: ",
             s.elo0, s.elo1, s.alpha, s.beta, r.state.llr, r.state.lower, r.state.upper, r.pairs);
    switch (r.state.decision) {
    case SprtDecision::undecided:
        out += "undecided";
        break;
    case SprtDecision::h0:
        out += text("H0 accepted (A-B is elo0 %g, not elo1 %g)", s.elo0, s.elo1);
        break;
    case SprtDecision::h1:
        out += text("H1 accepted (A-B is elo1 %g, not elo0 %g)", s.elo1, s.elo0);
        break;
    }
    if (r.state.decision != SprtDecision::undecided && games_counted < planned_games) {
        if (r.stopped_match) {
            out += text(", match stopped after %d of %d games", games_counted, planned_games);
        } else {
            out += text(", decided on %d of %d games: the rest need not be played", games_counted,
                        planned_games);
        }
    }
    return out + "\n";
}

} // namespace

GameOutcome outcome_of(const GameRecord& r) {
    GameOutcome out;
    out.result = r.result;
    out.ended_by = r.ended_by;
    for (const Fault& f : r.faults)
        out.faults.emplace_back(f.side, f.kind);
    out.total_a = r.total_a;
    out.total_b = r.total_b;
    return out;
}

int halves_for_a(const GameOutcome& game) {
    switch (game.result) {
    case Result::a_wins:
        return WIN_HALVES;
    case Result::b_wins:
        return LOSS_HALVES;
    case Result::draw:
        return DRAW_HALVES;
    case Result::void_game:
        break;
    }
    return -1;
}

MatchTally tally_match(const MatchGames& games) {
    MatchTally t;
    for (const auto& [i, g] : games) {
        ++t.games;
        int halves = halves_for_a(g);
        if (halves < 0) {
            ++t.voids;
            ++t.void_by[static_cast<int>(g.ended_by)];
            continue;
        }
        t.side[0].scored += g.total_a;
        t.side[1].scored += g.total_b;
        if (halves == DRAW_HALVES) {
            ++t.side[0].draws;
            ++t.side[1].draws;
        } else {
            int winner = halves == WIN_HALVES ? 0 : 1;
            ++t.side[winner].wins;
            ++t.side[1 - winner].losses;
        }
        if (g.ended_by == EndedBy::score) {
            if (halves == DRAW_HALVES) {
                ++t.score_draws;
            } else {
                ++t.score_wins[halves == WIN_HALVES ? 0 : 1];
            }
        } else if (g.ended_by == EndedBy::fault && !g.faults.empty()) {
            auto [side, kind] = g.faults.front();
            ++t.fault_losses[index_of(side)][static_cast<int>(kind)];
        }
        if (const GameOutcome* partner = scored_game(games, i ^ 1)) {
            if (i % 2 == 0) ++t.pairs[halves + halves_for_a(*partner)];
        } else {
            ++t.unpaired;
        }
    }
    return t;
}

int pair_points(const MatchGames& games, int pair) {
    const GameOutcome* first = scored_game(games, 2 * pair);
    const GameOutcome* second = scored_game(games, 2 * pair + 1);
    return first && second ? halves_for_a(*first) + halves_for_a(*second) : -1;
}

std::string format_elo(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    return text("%+.1f", elo);
}

std::string format_elo_estimate(const EloEstimate& e) {
    bool infinite = std::isinf(e.elo);
    if (!e.interval) {
        if (infinite)
            return text("%c took every point, too few pairs for a bound", e.elo > 0 ? 'A' : 'B');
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

std::string format_match_table(const MatchTally& t, int planned_games,
                               const std::optional<SprtReport>& sprt) {
    std::string out = text("Games: %d of %d, %d scored, %d void", t.games, planned_games,
                           t.games - t.voids, t.voids);
    if (t.voids > 0) {
        std::string by;
        for (int e = 0; e < ENDINGS; ++e) {
            if (t.void_by[e] == 0) continue;
            by += text("%s%s %d", by.empty() ? "" : ", ", ended_by_name(static_cast<EndedBy>(e)),
                       t.void_by[e]);
        }
        out += " (" + by + "), not scored";
    }
    out += "\n";
    out += "Player   Games   Wins Losses  Draws  Points  Scored\n";
    for (int s = 0; s < 2; ++s) {
        const SideTally& side = t.side[s];
        int games = side.wins + side.losses + side.draws;
        out += text("%c      %7d %6d %6d %6d %7.1f %7lld\n", s == 0 ? 'A' : 'B', games, side.wins,
                    side.losses, side.draws, side.wins + 0.5 * side.draws,
                    static_cast<long long>(side.scored));
    }
    out += "(Points: 1 a win, 0.5 a draw; Scored: points scored in ends)\n";
    out += "Ended by                        A won  B won  Drawn\n";
    out += text("%-30s %6d %6d %6d\n", "score", t.score_wins[0], t.score_wins[1], t.score_draws);
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < FAULT_KINDS; ++k) {
            int lost = t.fault_losses[s][k];
            if (lost == 0) continue;
            std::string label = text("fault of %c: %s", s == 0 ? 'A' : 'B',
                                     fault_kind_name(static_cast<FaultKind>(k)));
            out += text("%-30s %6d %6d %6s\n", label.c_str(), s == 0 ? 0 : lost, s == 0 ? lost : 0,
                        "-");
        }
    }
    out += elo_lines(t);
    if (sprt) out += sprt_line(*sprt, t.games, planned_games);
    return out;
}

} // namespace referee
