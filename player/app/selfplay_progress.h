// The progress of a run of curling-selfplay-data on standard error: on a
// terminal one line rewritten in place, in a pipe or a file a plain line
// now and then, so that a log keeps a record without filling up.
#pragma once

#include <cstdint>
#include <string>

// "1440/16000 positions, 96 a second, 2:46 left". `expected` may be an
// estimate that the run passes (extra ends); the time left is then 0:00.
std::string format_selfplay_progress(uint64_t done, uint64_t expected, double seconds);

struct ProgressPrinter {
    bool terminal = false;   // rewrite one line in place
    double period = 10.0;    // seconds between lines
    double next = 0.0;       // when the next line is due, in seconds since the start
    bool line_shown = false; // a terminal line stands that the next output must clear
};

// The printer for standard error as it is: a line twice a second on a
// terminal, else one every ten seconds.
ProgressPrinter stderr_progress_printer();

// Shows the progress if a line is due at `seconds`.
void show_selfplay_progress(ProgressPrinter& printer, uint64_t done, uint64_t expected,
                            double seconds);

// Clears a terminal's progress line, so that a message can follow.
void clear_selfplay_progress(ProgressPrinter& printer);
