// The last lines of a match or a tournament, after its tables, and its exit
// status: written once for both commands, so that they end alike.
#pragma once

#include <string>

namespace referee {

struct RunEnd {
    const char* what = "match"; // "match", "tournament": for the message of a stopped run
    bool interrupted = false;
    int counted = 0; // games counted, void ones included
    int voids = 0;
    int planned = 0;
    std::string error;         // what stopped the run (the record's close included)
    std::string log_error;     // a --log that failed, the results standing
    std::string picture_error; // a picture that could not be written
};

// Says that the run was interrupted and what went wrong, on standard error
// for the errors; the exit status: 1 when it was stopped, interrupted, a log
// or a picture failed, or every game counted was void, else 0.
int finish_run(const RunEnd& end);

} // namespace referee
