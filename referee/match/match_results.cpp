/*
 * Reduces finished games to outcomes and counts a match from them. outcome_of boils one game
 * record down, handing each shot to count_info; tally_match and pair_points then work on the
 * index-keyed map of such outcomes. Both rest on halves_for_a, whose -1 marks a void game and must
 * be tested before the value is added or used as an index.
 */
#include "referee/match/match_results.h"

#include <algorithm>

namespace referee {

namespace {

// Null for an index not in the map as well as for a void game, so callers treat both alike. The
// pointer is into `games` and lasts only as long as that entry.
const GameOutcome* scored_game(const MatchGames& games, int i) {
    auto it = games.find(i);
    if (it == games.end() || halves_for_a(it->second) < 0) return nullptr;
    return &it->second;
}

} // namespace

GameOutcome outcome_of(const GameRecord& r) {
    GameOutcome out;
    out.result = r.result;
    out.ended_by = r.ended_by;
    for (const Fault& f : r.faults)
        out.faults.emplace_back(f.side, f.kind);
    out.total = r.total;
    for (const EndRecord& e : r.ends) {
        if (e.complete) out.ends.push_back({e.hammer, e.points});
        // Shots of an incomplete end still count towards the longest reply and the info, though
        // the end itself is not kept.
        for (const ShotRecord& s : e.shots) {
            double& longest = out.longest_reply[index_of(s.side)];
            longest = std::max(longest, s.seconds);
            count_info(out, s.side, s.info ? &*s.info : nullptr);
        }
    }
    out.time_used = r.time_used;
    // A game from a start position scored only the ends it played.
    if (r.start) {
        // With a start score of 3 and a recorded total of 5, the side keeps 2.
        for (int s = 0; s < 2; ++s)
            out.total[s] -= r.start->score[s];
    }
    return out;
}

void count_info(GameOutcome& outcome, Side side, const ShotInfo* info) {
    InfoSaid& said = outcome.info[index_of(side)];
    ++said.shots;
    if (!info) return;
    ++said.said;
    // Win and nodes may each be absent, so each sum has its own count to divide by.
    if (info->win) ++said.wins, said.win_sum += *info->win;
    if (info->nodes) ++said.works, said.work_sum += static_cast<double>(*info->nodes);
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
        for (int s = 0; s < 2; ++s)
            t.side[s].scored += g.total[s];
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
        // i ^ 1 swaps the games of a pair: 6 gives 7, and 7 gives 6. Only the even game enters the
        // pair, or it would count twice.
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

} // namespace referee
