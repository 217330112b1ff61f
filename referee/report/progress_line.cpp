#include "referee/report/progress_line.h"

#include "referee/report/match_table.h"

#include <algorithm>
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

std::string format_progress(const ProgressCounts& c, const MatchTally& t) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d/%d games, A %.1f - B %.1f", c.done, c.total,
                  t.side[0].wins + 0.5 * t.side[0].draws, t.side[1].wins + 0.5 * t.side[1].draws);
    std::string out = buf;
    EloEstimate e = estimate_elo(t.pairs);
    if (e.valid) out += ", Elo " + format_elo_estimate(e);
    if (c.played > 0 && c.to_play > c.played) {
        out += ", " + format_duration(c.seconds / c.played * (c.to_play - c.played)) + " left";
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
