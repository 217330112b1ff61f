/*
 * Lays out a tournament's pairings, plays them one after another through run_match, and judges
 * whether pairings read back from records could have come from such a layout. Both directions rest
 * on tournament_pairings: a pairing's place in its list is the number that goes into the tag,
 * picks the seed and selects the recorded games to resume. Changing that order would therefore
 * make existing records fail the check or resume under the wrong players.
 */
#include "referee/match/tournament.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <set>

namespace referee {

const char* tournament_kind_name(TournamentKind kind) {
    return kind == TournamentKind::gauntlet ? "gauntlet" : "round-robin";
}

// For 4 entrants a round robin gives 0-1, 0-2, 0-3, 1-2, 1-3, 2-3 and a gauntlet the first three
// alone. Fewer than 2 entrants give no pairing.
std::vector<std::array<int, 2>> tournament_pairings(TournamentKind kind, int entrants) {
    std::vector<std::array<int, 2>> out;
    for (int i = 0; i < entrants; ++i) {
        for (int j = i + 1; j < entrants; ++j) {
            if (kind == TournamentKind::gauntlet && i > 0) break;
            out.push_back({i, j});
        }
    }
    return out;
}

namespace {

// The first pairing (from 0) at which the recorded pairings stop fitting
// `layout`, the players numbered as the layout has them; -1 when all fit.
int misfit_at(const std::vector<MatchIdentity>& pairings,
              const std::vector<std::array<int, 2>>& layout) {
    if (layout.size() != pairings.size()) return 0;
    // Two maps, so that the match of names to numbers is checked both ways. With layout 0-1, 0-2,
    // 1-2 and the pairings A-B, A-C, B-D, D is a new name but number 2 is already C's, so the
    // result is 2.
    std::map<std::string, int> number;
    std::map<int, std::string> name;
    for (size_t p = 0; p < pairings.size(); ++p) {
        const PairingTag& tag = pairings[p].tag;
        if (tag.pairing < 0) continue;
        for (int s = 0; s < 2; ++s) {
            int want = layout[p][static_cast<size_t>(s)];
            const std::string& given = tag.names[static_cast<size_t>(s)];
            // Numbered as first met; each number one name, each name one number.
            if (number.emplace(given, want).first->second != want ||
                name.emplace(want, given).first->second != given)
                return static_cast<int>(p);
        }
    }
    return -1;
}

} // namespace

std::string impossible_pairings(const std::vector<MatchIdentity>& pairings) {
    std::map<std::string, size_t> command_of; // a name's first pairing
    std::map<std::pair<std::string, std::string>, size_t> pair_of;
    for (size_t p = 0; p < pairings.size(); ++p) {
        const MatchIdentity& id = pairings[p];
        if (id.tag.pairing < 0) continue;
        std::string where = id.source + ": pairing " + std::to_string(p + 1);
        const auto& names = id.tag.names;
        if (names[0] == names[1]) return where + " pairs " + names[0] + " with itself";
        for (size_t s = 0; s < 2; ++s) {
            // emplace keeps the first pairing that showed the name, so every later use is compared
            // with that one; its side there may differ, hence the lookup by name.
            auto [it, added] = command_of.emplace(names[s], p);
            const MatchIdentity& first = pairings[it->second];
            const std::string& before = first.players[names[s] == first.tag.names[0] ? 0 : 1];
            if (!added && before != id.players[s]) {
                return where + " has " + names[s] + " play " + id.players[s] + ", where " +
                       first.source + " has it play " + before + ": one name for two players";
            }
        }
        // Ordering the two names makes A-B and B-A the same key, so a repeat with the sides
        // exchanged is found too.
        auto [it, added] = pair_of.emplace(std::minmax(names[0], names[1]), p);
        if (!added) {
            return where + " pairs " + names[0] + " and " + names[1] + " again, as pairing " +
                   std::to_string(it->second + 1) + " does (" + pairings[it->second].source + ")";
        }
    }
    // A round robin of n players has n(n-1)/2 pairings, a gauntlet n-1.
    int count = static_cast<int>(pairings.size());
    int last_fit = -1; // the furthest any layout fits, for the message
    // Several layouts can have the same number of pairings: 3 are a round robin of 3 or a gauntlet
    // of 4. One that fits is enough; if none does, the one that fits longest gives the pairing to
    // name.
    for (int n = 2; n <= MAX_TOURNAMENT_PLAYERS; ++n) {
        for (TournamentKind kind : {TournamentKind::round_robin, TournamentKind::gauntlet}) {
            int size = kind == TournamentKind::round_robin ? n * (n - 1) / 2 : n - 1;
            if (size != count) continue;
            int misfit = misfit_at(pairings, tournament_pairings(kind, n));
            if (misfit < 0) return {};
            last_fit = std::max(last_fit, misfit);
        }
    }
    if (last_fit < 0) return "no tournament has " + std::to_string(count) + " pairings";
    // misfit_at passes over slots not recorded, so the pairing named here has a source and names
    // to show.
    const MatchIdentity& id = pairings[static_cast<size_t>(last_fit)];
    return id.source + ": pairing " + std::to_string(last_fit + 1) + ", " + id.tag.names[0] +
           " against " + id.tag.names[1] + ", fits no round robin or gauntlet of " +
           std::to_string(count) + " pairings: a player the others do not have, or out of place";
}

TournamentSummary run_tournament(const TournamentSetup& setup) {
    TournamentSummary out;
    out.pairings = tournament_pairings(setup.kind, static_cast<int>(setup.entrants.size()));
    // What each pairing has to play in this run: its games in the shard,
    // less those the record being resumed holds.
    std::vector<int> to_play(out.pairings.size());
    for (size_t p = 0; p < out.pairings.size(); ++p) {
        // A set, so that a game listed twice is taken off the work once; games outside this shard
        // or past the planned number do not count as done.
        std::set<int> held;
        if (p < setup.recorded.size()) {
            for (const RecordedGame& g : setup.recorded[p])
                if (g.index < setup.match.games && shard_holds(setup.match.shard, g.index))
                    held.insert(g.index);
        }
        to_play[p] =
            shard_games(setup.match.shard, setup.match.games) - static_cast<int>(held.size());
    }
    RunAround around;
    around.start = std::chrono::steady_clock::now();
    around.to_play_after = std::accumulate(to_play.begin(), to_play.end(), 0);
    for (size_t p = 0; p < out.pairings.size(); ++p) {
        // Taken off before the match starts, so the figure covers only later pairings: with 10, 10
        // and 4 to play, the first match is told 14, the second 4, the last 0.
        around.to_play_after -= to_play[p];
        // A fresh copy for each pairing, so that players, tag and recorded games of one do not
        // carry over to the next.
        MatchSetup match = setup.match;
        for (int s = 0; s < 2; ++s) {
            const Entrant& e = setup.entrants[static_cast<size_t>(out.pairings[p][s])];
            match.game.words[s] = e.words;
            match.game.names[s] = e.command;
            match.tag.names[s] = e.name;
        }
        match.tag.pairing = static_cast<int>(p);
        match.tag.pairings = static_cast<int>(out.pairings.size());
        match.tag.seed = setup.match.seed;
        // The match gets a seed of its own, while the tag keeps the tournament's, which is the
        // same for every pairing.
        match.seed = pairing_match_seed(setup.match.seed, static_cast<int>(p));
        if (p < setup.recorded.size()) match.recorded = setup.recorded[p];
        match.around = around;
        out.matches.push_back(run_match(match));
        const MatchSummary& m = out.matches.back();
        around.played_before += m.played;
        // A log that failed is noted and play goes on; an error or an interrupt ends the loop, and
        // `matches` is then shorter than `pairings` unless it was the last one.
        if (out.log_error.empty()) out.log_error = m.log_error;
        if (!m.error.empty()) out.error = m.error;
        if (m.interrupted) out.interrupted = true;
        if (out.interrupted || !out.error.empty()) break;
    }
    return out;
}

} // namespace referee
