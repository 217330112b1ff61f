/*
 * Turns a PlayTally into the text of three blocks: ends and hammer, clocks, and what players said
 * of their shots. Each block is built by its own function, and the clock and info blocks come back
 * empty when they have nothing to report, so format_play_table can simply join them. The small
 * formatters for shares, seconds and end scores are public so that other output can show the same
 * numbers in the same form. A dash stands for a value that does not exist, as opposed to a zero.
 */
#include "referee/report/play_table.h"

#include <algorithm>
#include <cstdio>

namespace referee {

namespace {

// printf into a string; every line of the table is short.
template <typename... Args> std::string text(const char* format, Args... args) {
    // snprintf cuts anything beyond 255 characters, so a longer line would lose its line break.
    // The arguments go through C varargs, which is why strings are passed with c_str().
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// 'A' or 'B' for a side's index.
char letter_of(int side) {
    return side == 0 ? 'A' : 'B';
}

// "200.1 s game 7", or "-" before any game.
std::string at_game(double seconds, int decimals, int index) {
    // A negative index means that no game has set this maximum yet.
    if (index < 0) return "-";
    return format_seconds(seconds, decimals) + " game " + std::to_string(index + 1);
}

// The ends with the hammer, the rates and the end scores.
std::string hammer_lines(const PlayTally& t) {
    // The blanks are kept under the side that had the hammer, so the sum of both sides is the
    // match's total.
    int blanks = t.hammer[0].blanks + t.hammer[1].blanks;
    std::string out = text("Ends: %d complete, %d blank\n", t.ends, blanks);
    // Without a complete end the rates and the histogram would have nothing to show, so the block
    // stops after its first line.
    if (t.ends == 0) return out;
    out += "With the hammer  Ends  Blank  Scored 2+  Scored 1  Stolen\n";
    for (int s = 0; s < 2; ++s) {
        const HammerEnds& h = t.hammer[s];
        out += text("%c               %5d %6d %10d %9d %7d\n", letter_of(s), h.ends, h.blanks,
                    h.converted, h.held_to_one, h.stolen);
    }
    out += "Player  Conversion   Force   Steal   Blank\n";
    for (int s = 0; s < 2; ++s) {
        PlayRates r = play_rates(t, s);
        out += text("%c       %10s %7s %7s %7s\n", letter_of(s), format_share(r.conversion).c_str(),
                    format_share(r.force).c_str(), format_share(r.steal).c_str(),
                    format_share(r.blank).c_str());
    }
    out += "(Conversion: 2 or more with the hammer; Force: the other side, with the hammer, held "
           "to 1;\n Steal: scored without the hammer; each of the ends not blanked. Blank: of the "
           "ends with the hammer)\n";
    // The same range sets the header and the rows, so the columns line up and scores outside it
    // take no room.
    auto [low, high] = shown_end_scores(t);
    out += "End score      ";
    for (int p = low; p <= high; ++p)
        out += text("%5s", format_end_score(p).c_str());
    out += "\n";
    for (int s = 0; s < 2; ++s) {
        for (int h = 0; h < 2; ++h) {
            out += text("%c %-13s", letter_of(s), h == 0 ? "with hammer" : "without");
            // The histogram is shifted so that negative scores have a slot: index MOST_END_POINTS
            // is a score of 0, and -2 is two places before it.
            for (int p = low; p <= high; ++p)
                out += text("%5d", t.scores[s][h][MOST_END_POINTS + p]);
            out += "\n";
        }
    }
    return out + "(End score: the player's points in the end; - the other side's)\n";
}

// A line a side of its clock; none before any game was counted.
std::string clock_lines(const PlayTally& t) {
    // Only A's count is tested, yet the loop divides by each side's own, so both clocks must be
    // counted for the same games.
    if (t.clock[0].games == 0) return {};
    std::string out = "Clock   Used a game     Most in a game      Longest reply\n";
    for (int s = 0; s < 2; ++s) {
        const ClockUse& c = t.clock[s];
        out += text("%c       %11s %18s %18s\n", letter_of(s),
                    format_seconds(c.used / c.games, 1).c_str(),
                    at_game(c.most, 1, c.most_game).c_str(),
                    at_game(c.longest_reply, 2, c.longest_game).c_str());
    }
    return out;
}

// What the players said of their shots, against how they scored; none when
// neither said anything, so a match of plain players reads as it always has.
std::string info_lines(const PlayTally& t) {
    // One side with something said is enough to print both rows; the silent side then gets dashes
    // where it has no data.
    if (t.info[0].said.said == 0 && t.info[1].said.said == 0) return {};
    std::string out = "Info    Shots said   Win said     Score   Nodes a shot\n";
    for (int s = 0; s < 2; ++s) {
        const InfoUse& u = t.info[s];
        const InfoSaid& i = u.said;
        std::string win = i.wins ? format_share(i.win_sum / i.wins) : "-";
        // The score is counted in half points, hence the 2.0: 3 halves in 2 games give 3 / 4,
        // shown as 75.0%. Only games in which the player gave a win estimate count, so the two
        // columns can be compared.
        std::string score =
            u.games_with_win ? format_share(u.halves_with_win / (2.0 * u.games_with_win)) : "-";
        std::string work = i.works ? text("%.0f", i.work_sum / i.works) : "-";
        out += text("%c       %10s %10s %9s %14s\n", letter_of(s),
                    format_share(share(i.said, i.shots)).c_str(), win.c_str(), score.c_str(),
                    work.c_str());
    }
    return out + "(Info: what a player said of its own shots. Shots said: of its shots; Win "
                 "said: its mean\n estimate of its win; Score: its score in the games it said "
                 "one in, to hold it against)\n";
}

} // namespace

std::string format_share(double share) {
    if (share < 0) return "-";
    return text("%.1f%%", 100.0 * share);
}

std::string format_seconds(double seconds, int decimals) {
    return text("%.*f s", decimals, seconds);
}

std::pair<int, int> shown_end_scores(const PlayTally& t) {
    // Starting both ends at 0 keeps 0 in the range: scores of +1 and +3 alone give {0, 3}, and
    // empty histograms give {0, 0}.
    int low = 0, high = 0;
    for (const auto& side : t.scores) {
        for (const EndHistogram& h : side) {
            for (int p = -MOST_END_POINTS; p <= MOST_END_POINTS; ++p) {
                if (h[MOST_END_POINTS + p] == 0) continue;
                low = std::min(low, p);
                high = std::max(high, p);
            }
        }
    }
    return {low, high};
}

std::string format_end_score(int points) {
    // Zero is handled apart because "%+d" would print it as "+0".
    return points == 0 ? "0" : text("%+d", points);
}

std::string format_play_table(const PlayTally& t) {
    return hammer_lines(t) + clock_lines(t) + info_lines(t);
}

} // namespace referee
