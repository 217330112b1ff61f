#include "search/time_manager.h"

#include <algorithm>

namespace {

// The referee's default limit on one shot, used when no TIME line says.
constexpr double DEFAULT_SHOT_LIMIT = 60.0;
// Held back from the game's time: a share for the links' own delays (the
// referee's clock runs from its first command to the end of the reply) and
// a little per shot for the process's start of work and its reply.
constexpr double GAME_RESERVE_SHARE = 0.05;
constexpr double PER_SHOT_RESERVE = 0.03;
// The shortest think: a reply must still come out of a nearly spent clock.
constexpr double MIN_SECONDS = 0.002;

} // namespace

ClockView clock_view(double told_left, double told_shot, double game_seconds, double spent) {
    if (told_left >= 0.0) {
        const double shot = told_shot >= 0.0 ? told_shot : DEFAULT_SHOT_LIMIT;
        return ClockView{told_left, std::min(shot, told_left)};
    }
    const double left = std::max(0.0, game_seconds - spent);
    return ClockView{left, std::min(DEFAULT_SHOT_LIMIT, left)};
}

double shot_seconds(const ClockView& clock, double wish, double own_shots_left) {
    const double shots = std::max(1.0, own_shots_left);
    const double usable =
        std::max(0.0, clock.game_left * (1.0 - GAME_RESERVE_SHARE) - PER_SHOT_RESERVE * shots);
    const double share = usable / shots;
    // A quarter of the shot's own limit is kept for the links and the reply.
    const double shot_cap = clock.shot_limit * 0.75 - PER_SHOT_RESERVE;
    double seconds =
        wish > 0.0 ? std::min(wish * 0.95, share) : std::min(2.0 * share, 0.5 * usable);
    seconds = std::min(seconds, shot_cap);
    return std::max(MIN_SECONDS, seconds);
}
