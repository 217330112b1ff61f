// The scoreboard and the result line as printed after a game: golden texts
// of a game with an extra end and an end cut short, and the result line of
// every way a game can end.
#include "referee/report/scoreboard.h"

#include <gtest/gtest.h>

using namespace referee;

namespace {

// Ends are numbered from 0 in the record and from 1 on the scoreboard, so number 0 is printed
// under "1". Points are given A first, then B.
EndRecord end_of(int number, Side hammer, int a, int b, bool complete = true) {
    EndRecord e;
    e.number = number;
    e.hammer = hammer;
    e.points = {a, b};
    e.complete = complete;
    return e;
}

// Three regular ends and one extra end, B winning it with the hammer.
GameRecord extra_end_game() {
    GameRecord r;
    r.players = {"./new-player --fast", "./old-player"};
    // Three regular ends against the four recorded below are what make the fourth an extra end,
    // counted as "after 1 extra end".
    r.rules.ends = 3;
    r.ends = {end_of(0, Side::B, 1, 0), end_of(1, Side::A, 0, 2), end_of(2, Side::B, 1, 0),
              end_of(3, Side::A, 0, 1)};
    // Set by hand to the sums of the ends above: 1+0+1+0 for A and 0+2+0+1 for B.
    r.total = {2, 3};
    r.result = Result::b_wins;
    r.ended_by = EndedBy::score;
    return r;
}

} // namespace

TEST(Scoreboard, GoldenTextOfAGameWithAnExtraEnd) {
    EXPECT_EQ(format_scoreboard(extra_end_game()),
              "End    1   2   3   4 | Total\n"
              "A     1   0*  1   0* |     2\n"
              "B     0*  2   0*  1  |     3\n"
              "* hammer   A: ./new-player --fast   B: ./old-player\n");
    EXPECT_EQ(format_result_line(extra_end_game()), "Result: B wins 3-2 after 1 extra end\n");
}

TEST(Scoreboard, EndsNotPlayedAreBlankAndAnEndCutShortIsADash) {
    GameRecord r;
    r.players = {"./first", "./second"};
    // Four ends are planned and two recorded, yet the board keeps all four columns and leaves the
    // last two blank.
    r.rules.ends = 4;
    // The second end is not complete, so its 0 points appear as a dash in both rows; the hammer's
    // star is still shown beside A's.
    r.ends = {end_of(0, Side::B, 0, 3), end_of(1, Side::A, 0, 0, false)};
    r.total[1] = 3;
    r.result = Result::b_wins;
    r.ended_by = EndedBy::fault;
    // The result line gives the kind of fault in words, then the detail in brackets, then the
    // offending reply in quotes.
    r.faults = {{Side::A, FaultKind::illegal_reply, "spin not 0 or 1", "BESTSHOT 1 2 7"}};
    EXPECT_EQ(format_scoreboard(r), "End    1   2   3   4 | Total\n"
                                    "A     0   -*         |     0\n"
                                    "B     3*  -          |     3\n"
                                    "* hammer   A: ./first   B: ./second\n");
    EXPECT_EQ(format_result_line(r), "Result: B wins 3-0, A at fault: illegal reply (spin not 0 "
                                     "or 1) \"BESTSHOT 1 2 7\"\n");
}

TEST(Scoreboard, ResultLineOfEveryEnding) {
    // Sets just the fields each ending needs. No ends are recorded, so none of these lines
    // mentions extra ends.
    auto line = [](Result result, EndedBy by, int a, int b, std::vector<Fault> faults = {}) {
        GameRecord r;
        r.result = result;
        r.ended_by = by;
        r.total = {a, b};
        r.faults = std::move(faults);
        return format_result_line(r);
    };
    // With detail and reply both empty, the brackets and the quotes are left out altogether.
    Fault a_late{Side::A, FaultKind::shot_time_limit, "", ""};
    Fault b_gone{Side::B, FaultKind::process_ended, "exit status 3", ""};
    EXPECT_EQ(line(Result::a_wins, EndedBy::score, 7, 4), "Result: A wins 7-4\n");
    // The totals are held A first, but the line puts the winner's score first: 7 and 9 become 9-7.
    EXPECT_EQ(line(Result::b_wins, EndedBy::score, 7, 9), "Result: B wins 9-7\n");
    EXPECT_EQ(line(Result::draw, EndedBy::score, 5, 5), "Result: draw 5-5\n");
    // A fault decides the game whatever the score, so the winner can have fewer points; B's 3
    // still comes before A's 6.
    EXPECT_EQ(line(Result::b_wins, EndedBy::fault, 6, 3, {a_late}),
              "Result: B wins 3-6, A at fault: shot time limit passed\n");
    EXPECT_EQ(line(Result::void_game, EndedBy::both_failed, 0, 0, {a_late, b_gone}),
              "Result: void, both at fault: A shot time limit passed; B process ended (exit "
              "status 3)\n");
    // A void game's line carries no score, even though A led 1-0 here.
    EXPECT_EQ(line(Result::void_game, EndedBy::interrupted, 1, 0), "Result: void, interrupted\n");
}
