#include "referee/match/play_statistics.h"

#include <algorithm>
#include <string>

namespace referee {

namespace {

// Counts one complete end for the side with the hammer and in both sides'
// histograms.
void count_end(PlayTally& t, const EndPoints& end) {
    ++t.ends;
    int h = index_of(end.hammer), other = 1 - h;
    HammerEnds& with = t.hammer[h];
    ++with.ends;
    int scored = end.points[h], lost = end.points[other];
    if (scored >= 2) {
        ++with.converted;
    } else if (scored == 1) {
        ++with.held_to_one;
    } else if (lost > 0) {
        ++with.stolen;
    } else {
        ++with.blanks;
    }
    // Scores beyond the reach of an end cannot come from a checked record;
    // clamped all the same, so no slot lies outside the histogram.
    int net = std::clamp(scored - lost, -MOST_END_POINTS, MOST_END_POINTS);
    ++t.scores[h][0][MOST_END_POINTS + net];
    ++t.scores[other][1][MOST_END_POINTS - net];
}

// Adds a game's clock to a side's; the first game sets the most and the
// longest, so a side that used no time still names a game.
void count_clock(ClockUse& c, int index, double used, double longest) {
    ++c.games;
    c.used += used;
    if (c.most_game < 0 || used > c.most) c.most = used, c.most_game = index;
    if (c.longest_game < 0 || longest > c.longest_reply)
        c.longest_reply = longest, c.longest_game = index;
}

// Adds a game's info of a side to its match's.
void count_said(InfoUse& u, const InfoSaid& game, int halves) {
    u.said.shots += game.shots;
    u.said.said += game.said;
    u.said.wins += game.wins;
    u.said.win_sum += game.win_sum;
    u.said.works += game.works;
    u.said.work_sum += game.work_sum;
    if (game.wins > 0) ++u.games_with_win, u.halves_with_win += halves;
}

} // namespace

PlayTally tally_play(const MatchGames& games) {
    PlayTally t;
    for (const auto& [index, game] : games) {
        if (halves_for_a(game) < 0) continue;
        for (const EndPoints& end : game.ends)
            count_end(t, end);
        for (int s = 0; s < 2; ++s) {
            count_clock(t.clock[s], index, game.time_used[s], game.longest_reply[s]);
            count_said(t.info[s], game.info[s],
                       s == 0 ? halves_for_a(game) : WIN_HALVES - halves_for_a(game));
        }
    }
    return t;
}

double share(int part, int whole) {
    return whole > 0 ? static_cast<double>(part) / whole : -1.0;
}

int ends_decided(const HammerEnds& h) {
    return h.ends - h.blanks;
}

PlayRates play_rates(const PlayTally& t, int side) {
    const HammerEnds& own = t.hammer[side];
    const HammerEnds& other = t.hammer[1 - side];
    PlayRates r;
    r.conversion = share(own.converted, ends_decided(own));
    r.force = share(other.held_to_one, ends_decided(other));
    r.steal = share(other.stolen, ends_decided(other));
    r.blank = share(own.blanks, own.ends);
    return r;
}

} // namespace referee
