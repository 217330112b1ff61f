/*
 * Formats the progress of a run and writes it to standard error at a limited rate. A
 * ProgressPrinter from stderr_progress_printer carries the state between calls:
 * show_selfplay_progress can be called as often as wanted and prints only when a line is due, and
 * clear_selfplay_progress must come before other output on a terminal.
 */
#include "app/selfplay_progress.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

// Best effort: a terminal or reader gone away is no reason to stop the run.
void write_stderr(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(2, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// "0:42", "1:02:03".
std::string format_duration(double seconds) {
    // Rounded before it is split, so 59.6 seconds gives "1:00" and not "0:60".
    const long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

} // namespace

std::string format_selfplay_progress(uint64_t done, uint64_t expected, double seconds) {
    // Keeps expected - done below from wrapping round as unsigned. For 1440 of 16000 after 15
    // seconds the rate is 96, and 14560 / 96 rounds to 152 seconds, "2:32".
    expected = std::max(expected, done);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%" PRIu64 "/%" PRIu64 " positions", done, expected);
    std::string line = buf;
    // No rate, and so no time left, before the first position.
    if (done == 0 || !(seconds > 0.0)) return line;
    const double rate = static_cast<double>(done) / seconds;
    std::snprintf(buf, sizeof buf, ", %.0f a second, ", rate);
    return line + buf + format_duration(static_cast<double>(expected - done) / rate) + " left";
}

ProgressPrinter stderr_progress_printer() {
    ProgressPrinter p;
    p.terminal = isatty(2) != 0;
    p.period = p.terminal ? 0.5 : 10.0;
    p.next = p.period;
    return p;
}

void show_selfplay_progress(ProgressPrinter& printer, uint64_t done, uint64_t expected,
                            double seconds) {
    if (seconds < printer.next) return;
    // Counted from now, not from the missed due time, so a long gap is followed by one line and
    // not a burst.
    printer.next = seconds + printer.period;
    const std::string line = format_selfplay_progress(done, expected, seconds);
    if (printer.terminal) {
        // The erase code follows the text, so a shorter line leaves no tail of the longer one
        // before it.
        write_stderr("\r" + line + "\033[K");
        printer.line_shown = true;
    } else {
        write_stderr(line + "\n");
    }
}

void clear_selfplay_progress(ProgressPrinter& printer) {
    // Set only on a terminal, so a log never receives the erase code.
    if (!printer.line_shown) return;
    write_stderr("\r\033[K");
    printer.line_shown = false;
}
