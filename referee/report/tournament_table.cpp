#include "referee/report/tournament_table.h"

#include "referee/match/ratings.h"
#include "referee/report/console_text.h"
#include "referee/report/formatted.h"
#include "referee/report/match_table.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace referee {

namespace {

// The longest a name is shown in the tables; longer ones are cut, and
// named in full below them.
constexpr size_t NAME_WIDTH = 24;

// The characters of the UTF-8 text `s`, as a terminal gives each a column
// (wide ones aside): its bytes that do not continue a character.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xc0) != 0x80;
    return n;
}

// `s` padded with spaces to `width` characters, or cut to it.
std::string column(const std::string& s, size_t width) {
    size_t n = 0, cut = 0;
    for (; cut < s.size(); ++cut) {
        bool starts = (static_cast<unsigned char>(s[cut]) & 0xc0) != 0x80;
        if (starts && n++ == width) break;
    }
    return s.substr(0, cut) + std::string(width - std::min(width, characters(s)), ' ');
}

double points_of(const SideTally& side) {
    return side.wins + 0.5 * side.draws;
}

int games_of(const SideTally& side) {
    return side.wins + side.losses + side.draws;
}

} // namespace

std::string format_tournament_tables(const std::vector<std::string>& names,
                                     const std::vector<PairingResult>& pairings) {
    size_t n = names.size();
    // As a terminal may show them; players are told apart by their numbers,
    // which both tables give, however alike their names are once cut.
    std::vector<std::string> shown;
    for (const std::string& name : names)
        shown.push_back(console_text(name));
    size_t width = 4;
    for (const std::string& name : shown)
        width = std::max(width, std::min(characters(name), NAME_WIDTH));
    // points[i][j] and games[i][j]: of i against j; -1 games: never paired.
    std::vector<std::vector<double>> points(n, std::vector<double>(n, 0.0));
    std::vector<std::vector<int>> games(n, std::vector<int>(n, -1));
    std::vector<HeadToHead> results;
    for (const PairingResult& p : pairings) {
        for (int s = 0; s < 2; ++s) {
            auto me = static_cast<size_t>(p.players[s]),
                 them = static_cast<size_t>(p.players[1 - s]);
            games[me][them] = std::max(games[me][them], 0) + games_of(p.tally.side[s]);
            points[me][them] += points_of(p.tally.side[s]);
        }
        results.push_back(
            {p.players[0], p.players[1], points_of(p.tally.side[0]), games_of(p.tally.side[0])});
    }

    std::string out = "Crosstable (points of the row's player against the column's, of games "
                      "scored)\n";
    out += std::string(width + 4, ' ');
    for (size_t j = 0; j < n; ++j)
        out += formatted("%10zu", j + 1);
    out += "\n";
    for (size_t i = 0; i < n; ++i) {
        out += formatted("%2zu  ", i + 1) + column(shown[i], width);
        for (size_t j = 0; j < n; ++j) {
            std::string cell =
                i == j || games[i][j] < 0 ? "-" : formatted("%g/%d", points[i][j], games[i][j]);
            out += formatted("%10s", cell.c_str());
        }
        out += "\n";
    }

    std::vector<PlayerRating> ratings = fit_ratings(static_cast<int>(n), results);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ratings[a].elo > ratings[b].elo; });
    out += "Ratings (Elo by maximum likelihood, mean 0, with 95% intervals)\n";
    out += "Rank    #  " + column("Name", width) +
           "      Elo   95% interval     Games  Points  Score\n";
    for (size_t r = 0; r < n; ++r) {
        size_t i = order[r];
        int played = 0;
        double scored = 0.0;
        for (size_t j = 0; j < n; ++j) {
            if (games[i][j] > 0) played += games[i][j], scored += points[i][j];
        }
        const PlayerRating& rating = ratings[i];
        // Appended piece by piece: "[" + a string trips a false warning of GCC 12.
        std::string interval = "[";
        interval += format_elo(rating.elo - rating.margin);
        interval += ", ";
        interval += format_elo(rating.elo + rating.margin);
        interval += "]";
        std::string score = played > 0 ? formatted("%.1f%%", 100.0 * scored / played) : "-";
        out += formatted("%4zu  %3zu  ", r + 1, i + 1) + column(shown[i], width) +
               formatted(" %8s  %-16s %6d %7.1f %6s\n", format_elo(rating.elo).c_str(),
                         interval.c_str(), played, scored, score.c_str());
    }
    out +=
        formatted("(the ratings pull towards the mean by %g virtual draws a player against it)\n",
                  VIRTUAL_DRAWS);
    std::string cut;
    for (size_t i = 0; i < n; ++i) {
        if (characters(shown[i]) > NAME_WIDTH) cut += formatted("%2zu  ", i + 1) + shown[i] + "\n";
    }
    if (!cut.empty()) out += "Names cut above, in full:\n" + cut;
    return out;
}

} // namespace referee
