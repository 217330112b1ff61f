#include "referee/game/game_record_check.h"

#include "referee/game/game_record_json.h"

namespace referee {

std::string impossible_game(const GameRecord& r) {
    const GameRules& rules = r.rules;
    size_t most_ends = static_cast<size_t>(rules.ends) + static_cast<size_t>(rules.extra_ends);
    if (r.ends.size() > most_ends) {
        return std::to_string(r.ends.size()) + " ends, where its rules allow " +
               std::to_string(most_ends);
    }
    int sum[2] = {0, 0};
    bool all_complete = true;
    for (size_t e = 0; e < r.ends.size(); ++e) {
        const EndRecord& end = r.ends[e];
        std::string which = "end " + std::to_string(e + 1);
        if (!end.complete) {
            if (e + 1 < r.ends.size()) return which + " is not complete, yet the game went on";
            all_complete = false;
            continue;
        }
        for (int p : end.points) {
            if (p < 0 || p > MAX_END_POINTS) {
                return which + " scored " + std::to_string(p) + ", where an end gives 0 to " +
                       std::to_string(MAX_END_POINTS);
            }
        }
        if (end.points[0] > 0 && end.points[1] > 0) return which + " scored for both sides";
        sum[0] += end.points[0];
        sum[1] += end.points[1];
        // Past the regular ends, a game not tied is over.
        bool over = e + 1 >= static_cast<size_t>(rules.ends) && sum[0] != sum[1];
        if (over && e + 1 < r.ends.size())
            return "the game was decided after " + which + ", yet went on";
    }
    if (r.total[0] != sum[0] || r.total[1] != sum[1]) {
        return "its score " + std::to_string(r.total[0]) + "-" + std::to_string(r.total[1]) +
               " is not the sum of its ends, " + std::to_string(sum[0]) + "-" +
               std::to_string(sum[1]);
    }
    Result expected = Result::void_game;
    switch (r.ended_by) {
    case EndedBy::score:
        if (!all_complete || r.ends.size() < static_cast<size_t>(rules.ends)) {
            return "it ended by score after " + std::to_string(r.ends.size()) +
                   " complete ends of " + std::to_string(rules.ends);
        }
        if (sum[0] == sum[1] && r.ends.size() < most_ends) {
            return "it ended tied after " + std::to_string(r.ends.size()) +
                   " ends, with extra ends still to play";
        }
        expected = r.total[0] > r.total[1]   ? Result::a_wins
                   : r.total[1] > r.total[0] ? Result::b_wins
                                             : Result::draw;
        break;
    case EndedBy::fault:
        if (r.faults.size() != 1)
            return "it ended by one fault but lists " + std::to_string(r.faults.size());
        expected = r.faults[0].side == Side::A ? Result::b_wins : Result::a_wins;
        break;
    case EndedBy::both_failed:
        if (r.faults.size() < 2) return "both players failed, but it lists fewer faults";
        break;
    case EndedBy::failed_to_start:
    case EndedBy::interrupted:
        break;
    }
    if (r.result != expected) {
        return std::string("its result is ") + result_name(r.result) + ", where its ending (" +
               ended_by_name(r.ended_by) + ") and score give " + result_name(expected);
    }
    return {};
}

} // namespace referee
