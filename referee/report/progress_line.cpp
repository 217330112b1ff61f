#include "referee/report/progress_line.h"

#include "referee/report/console_text.h"
#include "referee/report/formatted.h"
#include "referee/report/match_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace referee {

namespace {

void write_all(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(2, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return; // a terminal gone away: the progress line is not worth more
        done += static_cast<size_t>(n);
    }
}

// The longest a name is shown on the line, in characters: the line is to
// stay on one row of a terminal, where it is rewritten in place.
constexpr size_t NAME_CHARACTERS = 12;

// `name` safe for a terminal, cut to NAME_CHARACTERS with an ellipsis, never
// inside a UTF-8 character.
std::string short_name(const std::string& name) {
    std::string shown = console_text(name);
    size_t characters = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if ((static_cast<unsigned char>(shown[i]) & 0xc0) == 0x80) continue;
        if (++characters == NAME_CHARACTERS && i + 1 < shown.size()) {
            size_t next = i + 1;
            while (next < shown.size() && (static_cast<unsigned char>(shown[next]) & 0xc0) == 0x80)
                ++next;
            if (next < shown.size()) return shown.substr(0, i) + "\u2026";
        }
    }
    return shown;
}

} // namespace

std::string format_duration(double seconds) {
    long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600) {
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    }
    return buf;
}

std::string format_progress(const ProgressCounts& c, const MatchTally& t, const PairingTag& tag) {
    bool tournament = tag.pairing >= 0;
    std::array<std::string, 2> sides = {"A", "B"};
    std::string out;
    if (tournament) {
        sides = {short_name(tag.names[0]), short_name(tag.names[1])};
        out = formatted("Pairing %d of %d, ", tag.pairing + 1, tag.pairings);
    }
    out += formatted("%d/%d games, ", c.done, c.total) + sides[0] +
           formatted(" %.1f - ", t.side[0].wins + 0.5 * t.side[0].draws) + sides[1] +
           formatted(" %.1f", t.side[1].wins + 0.5 * t.side[1].draws);
    EloEstimate e = estimate_elo(t.pairs);
    if (e.valid) out += ", Elo " + format_elo_estimate(e);
    int played = tournament ? c.run_played : c.played;
    int to_play = tournament ? c.run_to_play : c.to_play;
    double seconds = tournament ? c.run_seconds : c.seconds;
    if (played > 0 && to_play > played) {
        std::string left = format_duration(seconds / played * (to_play - played)) + " left";
        out += (tournament ? ", tournament " : ", ") + left;
    }
    return out;
}

void show_progress(const std::string& line) {
    write_all("\r" + line + "\033[K");
}

void finish_progress(const std::string& line) {
    write_all("\r" + line + "\033[K\n");
}

void clear_progress() {
    write_all("\r\033[K");
}

} // namespace referee
