// How the referee speaks to its user outside the game's own output: every
// message on standard error starts with the program's name, and a failed
// write of standard output is itself a failure.
#pragma once

#include <string>

namespace referee {

// "curling-match: " + `message` and a line feed on standard error, control
// characters in it shown as escapes (see console_text).
void report_error(const std::string& message);

// Flushes standard output; false with a message when anything written to it
// was lost (a full disk, a closed pipe), so the exit status can say so.
bool finish_standard_output();

} // namespace referee
