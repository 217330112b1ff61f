#include "referee/match/tournament.h"

namespace referee {

const char* tournament_kind_name(TournamentKind kind) {
    return kind == TournamentKind::gauntlet ? "gauntlet" : "round-robin";
}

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

TournamentSummary run_tournament(const TournamentSetup& setup) {
    TournamentSummary out;
    out.pairings = tournament_pairings(setup.kind, static_cast<int>(setup.entrants.size()));
    for (size_t p = 0; p < out.pairings.size(); ++p) {
        MatchSetup match = setup.match;
        for (int s = 0; s < 2; ++s) {
            const Entrant& e = setup.entrants[static_cast<size_t>(out.pairings[p][s])];
            match.game.words[s] = e.words;
            match.game.names[s] = e.command;
            match.tag.names[s] = e.name;
        }
        match.tag.pairing = static_cast<int>(p);
        match.tag.pairings = static_cast<int>(out.pairings.size());
        if (p < setup.recorded.size()) match.recorded = setup.recorded[p];
        out.matches.push_back(run_match(match));
        const MatchSummary& m = out.matches.back();
        if (out.log_error.empty()) out.log_error = m.log_error;
        if (!m.error.empty()) out.error = m.error;
        if (m.interrupted) out.interrupted = true;
        if (out.interrupted || !out.error.empty()) break;
    }
    return out;
}

} // namespace referee
