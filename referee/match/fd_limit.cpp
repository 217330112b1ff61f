/*
 * Works out how many descriptors the wanted games need, raises the process's soft limit just that
 * far where the hard limit permits, and otherwise cuts the concurrency to what fits and says so in
 * a note. A raised limit stays in force for the whole process after the call.
 */
#include "referee/match/fd_limit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace referee {

ConcurrencyFit fit_concurrency_to_file_limit(int wanted) {
    ConcurrencyFit out{wanted, {}};
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return out; // nothing known: as asked
    auto need = [](int games) {
        // Widened before the multiplication, so a large count cannot overflow int.
        return static_cast<rlim_t>(FILES_BESIDES_GAMES) +
               static_cast<rlim_t>(games) * FILES_PER_GAME;
    };
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < need(wanted)) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? need(wanted) : std::min(limit.rlim_max, need(wanted));
        // If raising fails, `limit` keeps its old values, so the fit below is counted from what is
        // really in force.
        if (raised.rlim_cur > limit.rlim_cur && setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= need(wanted)) return out;
    // Signed, since a limit under 32 makes the difference negative, and the clamp then gives 0. A
    // limit of 1024 gives (1024 - 32) / 16 = 62 games.
    long long fits =
        (static_cast<long long>(limit.rlim_cur) - FILES_BESIDES_GAMES) / FILES_PER_GAME;
    out.concurrency = static_cast<int>(std::clamp<long long>(fits, 0, wanted));
    std::string limits = "the limit on open files is " + std::to_string(limit.rlim_cur) +
                         " (ulimit -n; the hard limit " +
                         (limit.rlim_max == RLIM_INFINITY ? std::string("unlimited")
                                                          : std::to_string(limit.rlim_max)) +
                         ")";
    if (out.concurrency == 0) {
        out.note = "even one game at once needs about " + std::to_string(need(1)) +
                   " open files, and " + limits;
    } else {
        out.note = "--concurrency " + std::to_string(wanted) + " needs about " +
                   std::to_string(need(wanted)) + " open files, and " + limits + ": playing " +
                   std::to_string(out.concurrency) + " game" + (out.concurrency == 1 ? "" : "s") +
                   " at once";
    }
    return out;
}

} // namespace referee
