/*
 * Tests a game record for contradictions using its own rules and numbers, without simulating a
 * shot. It walks the ends in order while adding up their points, compares that sum with the stored
 * total, and last derives from the kind of ending which result the record must show. The order
 * matters: the result is worked out from totals already shown to match the ends. The first
 * contradiction met is returned as a phrase for a message, and an empty string means that none was
 * found.
 */
#include "referee/game/game_record_check.h"

#include "referee/game/game_record_json.h"
#include "referee/game/start_position.h"

namespace referee {

std::string impossible_game(const GameRecord& r) {
    EndsToPlay to_play = ends_to_play(r.rules, r.start);
    // Ends are counted from the first of the game, played or not: a game
    // from a start position played those before it.
    size_t first = r.start ? static_cast<size_t>(r.start->end) : 0;
    // A start in end 7, counted from 0, with 3 ends recorded gives 10 played, comparable with the
    // limits of a whole game.
    size_t played = first + r.ends.size();
    size_t regular = static_cast<size_t>(to_play.ends);
    size_t most_ends = regular + static_cast<size_t>(to_play.extra_ends);
    if (r.start) {
        if (std::string unplayable = unplayable_start(r.rules, *r.start); !unplayable.empty())
            return "its start cannot be played: " + unplayable;
    }
    if (played > most_ends) {
        return std::to_string(played) + " ends, where its rules allow " + std::to_string(most_ends);
    }
    int sum[2] = {0, 0};
    // The record's total includes the score brought into the start position, so the sum has to
    // begin there.
    if (r.start) sum[0] = r.start->score[0], sum[1] = r.start->score[1];
    bool all_complete = true;
    for (size_t k = 0; k < r.ends.size(); ++k) {
        const EndRecord& end = r.ends[k];
        size_t e = first + k;
        std::string which = "end " + std::to_string(e + 1);
        if (!end.complete) {
            // Only the last end may be incomplete. Its points are neither checked nor added, so it
            // cannot change the score.
            if (e + 1 < played) return which + " is not complete, yet the game went on";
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
        bool over = e + 1 >= regular && sum[0] != sum[1];
        // With 10 regular ends, 6-5 after the tenth decides the game and an eleventh is refused;
        // 9-0 after the eighth does not, as regular ends remain.
        if (over && e + 1 < played) return "the game was decided after " + which + ", yet went on";
    }
    if (r.total[0] != sum[0] || r.total[1] != sum[1]) {
        return "its score " + std::to_string(r.total[0]) + "-" + std::to_string(r.total[1]) +
               " is not the sum of its ends, " + std::to_string(sum[0]) + "-" +
               std::to_string(sum[1]);
    }
    // Stays void for the endings whose cases below assign nothing: both failed, failed to start,
    // interrupted.
    Result expected = Result::void_game;
    switch (r.ended_by) {
    case EndedBy::score:
        if (!all_complete || played < regular) {
            return "it ended by score after " + std::to_string(played) + " complete ends of " +
                   std::to_string(regular);
        }
        // With 10 ends and 2 extra, 6-6 after 10 or 11 ends is refused; after 12 it is a draw.
        if (sum[0] == sum[1] && played < most_ends) {
            return "it ended tied after " + std::to_string(played) +
                   " ends, with extra ends still to play";
        }
        expected = r.total[0] > r.total[1]   ? Result::a_wins
                   : r.total[1] > r.total[0] ? Result::b_wins
                                             : Result::draw;
        break;
    case EndedBy::fault:
        if (r.faults.size() != 1)
            return "it ended by one fault but lists " + std::to_string(r.faults.size());
        // The side at fault loses whatever the score, even when it was ahead.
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
