// The scoreboard and the result line printed after a game.
#pragma once

#include "referee/game/game_record.h"

#include <array>
#include <string>

namespace referee {

// One row per side, one column per end (extra ends go on numbering), the
// points each side scored in it, a `*` beside the side that had the hammer,
// `-` for an end not played to its score, and the totals at the right; then
// which command each side was, after its name when `names` gives them.
std::string format_scoreboard(const GameRecord& record,
                              const std::array<std::string, 2>& names = {});

// "Result: A wins 6-4", "Result: B wins 9-7" (the winner's points first),
// "Result: draw 5-5",
// "Result: B wins 0-0, A at fault: illegal reply (spin not 0 or 1) "BESTSHOT 1 2 7"",
// "Result: void, interrupted".
std::string format_result_line(const GameRecord& record);

} // namespace referee
