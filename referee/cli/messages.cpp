#include "referee/cli/messages.h"

#include "referee/report/console_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace referee {

void report_error(const std::string& message) {
    // Names, paths and replies from outside, shown safely on a terminal.
    std::string line = "curling-match: " + console_text(message) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

bool finish_standard_output() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    // An earlier flush may have failed and left only the error flag behind.
    report_error(std::string("standard output could not be written") +
                 (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
    return false;
}

} // namespace referee
