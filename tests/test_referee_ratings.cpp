// A tournament's plan and ratings: the pairings of a round robin and of a
// gauntlet, and ratings by maximum likelihood that recover a known
// difference, stay finite for a player who won everything, order players as
// their results do and narrow as games come in.
#include "referee/match/ratings.h"
#include "referee/match/tournament.h"
#include "referee/report/console_text.h"
#include "referee/report/tournament_table.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace referee;

TEST(Tournament, PairingsOfRoundRobinAndGauntlet) {
    using Pairs = std::vector<std::array<int, 2>>;
    EXPECT_EQ(tournament_pairings(TournamentKind::round_robin, 4),
              (Pairs{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(tournament_pairings(TournamentKind::gauntlet, 4), (Pairs{{0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(tournament_pairings(TournamentKind::round_robin, 2), (Pairs{{0, 1}}));
}

TEST(Ratings, MaximumLikelihoodWithIntervals) {
    // 75 % over 1000 games is 190.8 Elo on the logistic curve; the virtual
    // draws pull it in by a hair.
    std::vector<PlayerRating> two = fit_ratings(2, {{0, 1, 750.0, 1000}});
    EXPECT_NEAR(two[0].elo - two[1].elo, 190.8, 1.5);
    EXPECT_NEAR(two[0].elo, -two[1].elo, 1e-9);
    EXPECT_NEAR(two[0].margin, two[1].margin, 1e-9);
    // Of two players, each one's interval about their mean is half that of
    // their difference: a few tens of Elo over 1000 games, wider on fewer.
    EXPECT_GT(two[0].margin, 5.0);
    EXPECT_LT(two[0].margin, 20.0);
    std::vector<PlayerRating> fewer = fit_ratings(2, {{0, 1, 75.0, 100}});
    EXPECT_GT(fewer[0].margin, 2.5 * two[0].margin);

    // Every game won: finite, and far above.
    std::vector<PlayerRating> sweep = fit_ratings(2, {{0, 1, 10.0, 10}});
    EXPECT_TRUE(std::isfinite(sweep[0].elo));
    EXPECT_GT(sweep[0].elo, 100.0);

    // Three players who beat each other in order, 0 over 1 over 2.
    std::vector<PlayerRating> three =
        fit_ratings(3, {{0, 1, 14.0, 20}, {1, 2, 14.0, 20}, {0, 2, 17.0, 20}});
    EXPECT_GT(three[0].elo, three[1].elo);
    EXPECT_GT(three[1].elo, three[2].elo);
    EXPECT_NEAR(three[0].elo + three[1].elo + three[2].elo, 0.0, 1e-6);

    // No games: everyone at the mean.
    for (const PlayerRating& r : fit_ratings(3, {}))
        EXPECT_EQ(r.elo, 0.0);
}

TEST(Ratings, TablesNameThePlayers) {
    MatchTally won;
    won.side[0].wins = 3;
    won.side[0].losses = 1;
    won.side[1].wins = 1;
    won.side[1].losses = 3;
    std::string tables =
        format_tournament_tables({"alpha", "beta", "gamma"}, {{{0, 1}, won}, {{0, 2}, won}});
    EXPECT_NE(tables.find(" 1  alpha         -       3/4       3/4\n"), std::string::npos)
        << tables;
    EXPECT_NE(tables.find(" 3  gamma       1/4         -         -\n"), std::string::npos)
        << tables;
    EXPECT_NE(tables.find("\n   1    1  alpha "), std::string::npos) << tables;
    EXPECT_NE(tables.find("      8     6.0  75.0%"), std::string::npos) << tables;
}

// Names alike in their first 24 characters stay apart by their numbers in
// both tables and are given in full below; a control character in a name
// reaches the terminal as an escape, UTF-8 as it is.
TEST(Ratings, CutAndUnprintableNamesStayDistinctAndSafe) {
    MatchTally won;
    won.side[0].wins = 2;
    won.side[1].losses = 2;
    std::string tables = format_tournament_tables(
        {"search-think-0.25-threads-4", "search-think-0.25-threads-1", "red\x1b[31m\nÅsa"},
        {{{0, 1}, won}, {{0, 2}, won}, {{1, 2}, won}});
    EXPECT_EQ(tables.find('\x1b'), std::string::npos) << tables;
    EXPECT_EQ(tables.find("\nÅsa"), std::string::npos) << tables;
    EXPECT_NE(tables.find(" 3  red\\x1b[31m\\nÅsa "), std::string::npos) << tables;
    EXPECT_NE(tables.find(" 1  search-think-0.25-thread  "), std::string::npos) << tables;
    EXPECT_NE(tables.find(" 2  search-think-0.25-thread  "), std::string::npos) << tables;
    // Player 1 won both its games, player 2 one of two: ranked first and second.
    EXPECT_NE(tables.find("\n   1    1  search-think-0.25-thread "), std::string::npos) << tables;
    EXPECT_NE(tables.find("\n   2    2  search-think-0.25-thread "), std::string::npos) << tables;
    EXPECT_NE(tables.find("in full:\n 1  search-think-0.25-threads-4\n"
                          " 2  search-think-0.25-threads-1\n"),
              std::string::npos)
        << tables;
}

// What a terminal is given of a name: controls and bytes that are not UTF-8
// as escapes, characters as they are.
TEST(ConsoleText, EscapesWhatATerminalWouldObey) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain name-1", "plain name-1"},
        {"tab\there\r\n", "tab\\there\\r\\n"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"Åsa \xe2\x82\xac", "Åsa \xe2\x82\xac"}, // UTF-8, the euro sign
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},                                                 // C1: a terminal's CSI
        {"\xff\xc3", "\\xff\\xc3"},                                     // no UTF-8, or cut short
        {"\xed\xa0\x80\xe0\x80\xaf", "\\xed\\xa0\\x80\\xe0\\x80\\xaf"}, // surrogate, overlong
    };
    for (const Case& c : cases)
        EXPECT_EQ(console_text(c.in), c.out) << c.in;
}
