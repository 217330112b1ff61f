// The statistics of ends and clocks over a match, its course game by game,
// and the report page drawn from them: counted on a few hand-made games of
// known counts, read back from their record lines, printed, and drawn.
#include "referee/match/match_curve.h"
#include "referee/match/match_plan.h"
#include "referee/match/match_record.h"
#include "referee/match/play_statistics.h"
#include "referee/report/html_match_report.h"
#include "referee/report/play_table.h"
#include "referee/report/svg_chart.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace referee;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t MATCH_SEED = 5;

GameRules match_rules() {
    GameRules rules;
    rules.ends = 3;
    rules.extra_ends = 1;
    return rules;
}

struct HandEnd {
    Side hammer;
    int a, b;
    bool complete = true;
};

struct HandShot {
    Side side;
    double seconds;
};

// Game `index` of the match with the given ends, the times of the last
// end's replies, the clocks, and a result that follows from them.
GameRecord game(int index, std::vector<HandEnd> ends, std::vector<HandShot> shots,
                std::array<double, 2> used, EndedBy ended_by = EndedBy::score) {
    GameRecord r;
    r.players = {"a", "b"};
    r.seed = match_game_seed(MATCH_SEED, index);
    r.rules = match_game_rules(match_rules(), index);
    for (size_t e = 0; e < ends.size(); ++e) {
        EndRecord end;
        end.number = static_cast<int>(e);
        end.hammer = ends[e].hammer;
        end.complete = ends[e].complete;
        end.points = {ends[e].a, ends[e].b};
        r.total[0] += ends[e].a;
        r.total[1] += ends[e].b;
        r.ends.push_back(end);
    }
    // Each end holds its shots in the order of play (sixteen when complete,
    // as the record's reader asks); the hand-made replies' times go to the
    // last end's shots of their side in turn, the others take no time.
    for (size_t e = 0; e < r.ends.size(); ++e) {
        EndRecord& end = r.ends[e];
        const bool last = e + 1 == r.ends.size();
        const size_t count = end.complete ? 16 : last ? shots.size() : 0;
        const Side first = end.hammer == Side::A ? Side::B : Side::A;
        size_t next[2] = {0, 0};
        for (size_t k = 0; k < count; ++k) {
            ShotRecord s;
            s.number = static_cast<int>(k);
            s.side = k % 2 == 0 ? first : end.hammer;
            if (last) {
                size_t& n = next[index_of(s.side)];
                while (n < shots.size() && shots[n].side != s.side)
                    ++n;
                if (n < shots.size()) s.seconds = shots[n++].seconds;
            }
            end.shots.push_back(s);
        }
    }
    r.time_used = used;
    r.ended_by = ended_by;
    if (ended_by == EndedBy::score) {
        r.result = r.total[0] > r.total[1] ? Result::a_wins : Result::b_wins;
    } else if (ended_by == EndedBy::fault) {
        r.faults = {{Side::A, FaultKind::illegal_reply, "", ""}};
        r.result = Result::b_wins;
    } else {
        r.faults = {{Side::A, FaultKind::illegal_reply, "", ""},
                    {Side::B, FaultKind::illegal_reply, "", ""}};
        r.result = Result::void_game;
    }
    return r;
}

// Four games whose counts are worked out by hand below: two played to the
// end, one lost by A's fault in its second end (incomplete, not counted),
// and a void one (nothing of it counted).
std::vector<GameRecord> sample_games() {
    const Side A = Side::A, B = Side::B;
    return {
        game(0, {{B, 0, 2}, {A, 0, 0}, {A, 2, 0}, {A, 0, 1}}, {{A, 1.0}, {A, 2.5}, {B, 4.0}},
             {10, 20}),
        game(1, {{A, 3, 0}, {B, 0, 1}, {A, 1, 0}}, {{A, 3.0}, {B, 1.5}}, {30, 5}),
        game(2, {{B, 0, 1}, {A, 0, 0, false}}, {{B, 0.5}, {A, 6.0}}, {2, 1}, EndedBy::fault),
        game(3, {{A, 4, 0}}, {{A, 50.0}}, {100, 100}, EndedBy::both_failed),
    };
}

MatchGames outcomes(const std::vector<GameRecord>& records) {
    MatchGames out;
    for (size_t i = 0; i < records.size(); ++i)
        out[static_cast<int>(i)] = outcome_of(records[i]);
    return out;
}

fs::path temp_path(const std::string& what) {
    return fs::temp_directory_path() / ("referee_play_" + what + "_" + std::to_string(getpid()));
}

} // namespace

TEST(PlayStatistics, CountsTheEndsAndClocksOfScoredGames) {
    PlayTally t = tally_play(outcomes(sample_games()));
    EXPECT_EQ(t.ends, 8);
    struct Row {
        int ends, blanks, converted, held, stolen;
    };
    const Row want[2] = {{5, 1, 2, 1, 1}, {3, 0, 1, 2, 0}};
    for (int s = 0; s < 2; ++s) {
        const HammerEnds& h = t.hammer[s];
        EXPECT_EQ((std::array{h.ends, h.blanks, h.converted, h.held_to_one, h.stolen}),
                  (std::array{want[s].ends, want[s].blanks, want[s].converted, want[s].held,
                              want[s].stolen}))
            << "side " << s;
    }
    // A's rates: 2 of 4 converted; B, with the hammer, held to one in 2 of
    // 3 and never stolen from; 1 of A's 5 hammer ends blanked.
    PlayRates a = play_rates(t, 0), b = play_rates(t, 1);
    EXPECT_DOUBLE_EQ(a.conversion, 0.5);
    EXPECT_DOUBLE_EQ(a.force, 2.0 / 3);
    EXPECT_DOUBLE_EQ(a.steal, 0.0);
    EXPECT_DOUBLE_EQ(a.blank, 0.2);
    EXPECT_DOUBLE_EQ(b.conversion, 1.0 / 3);
    EXPECT_DOUBLE_EQ(b.force, 0.25);
    EXPECT_DOUBLE_EQ(b.steal, 0.25);
    EXPECT_DOUBLE_EQ(b.blank, 0.0);

    // The end scores from each side's view, keyed by points (- the other's).
    auto histogram = [&](int side, int without) {
        std::map<int, int> out;
        for (int p = -MOST_END_POINTS; p <= MOST_END_POINTS; ++p) {
            if (int n = t.scores[side][without][MOST_END_POINTS + p]; n > 0) out[p] = n;
        }
        return out;
    };
    using H = std::map<int, int>;
    EXPECT_EQ(histogram(0, 0), (H{{-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(histogram(0, 1), (H{{-2, 1}, {-1, 2}}));
    EXPECT_EQ(histogram(1, 0), (H{{1, 2}, {2, 1}}));
    EXPECT_EQ(histogram(1, 1), (H{{-3, 1}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}}));
    EXPECT_EQ(shown_end_scores(t), std::make_pair(-3, 3));

    const ClockUse &ca = t.clock[0], &cb = t.clock[1];
    EXPECT_EQ(ca.games, 3);
    EXPECT_DOUBLE_EQ(ca.used, 42);
    EXPECT_EQ(std::make_pair(ca.most, ca.most_game), std::make_pair(30.0, 1));
    EXPECT_EQ(std::make_pair(ca.longest_reply, ca.longest_game), std::make_pair(6.0, 2));
    EXPECT_EQ(std::make_pair(cb.most, cb.most_game), std::make_pair(20.0, 0));
    EXPECT_EQ(std::make_pair(cb.longest_reply, cb.longest_game), std::make_pair(4.0, 0));

    // Nothing to count: no rate, and the table says there were no ends.
    PlayTally none = tally_play({});
    EXPECT_LT(play_rates(none, 0).conversion, 0);
    EXPECT_EQ(format_play_table(none), "Ends: 0 complete, 0 blank\n");
}

TEST(PlayStatistics, RecordLinesReadBackWhatTheGamesCount) {
    std::vector<GameRecord> records = sample_games();
    fs::path path = temp_path("record.jsonl");
    {
        std::ofstream out(path);
        for (size_t i = 0; i < records.size(); ++i)
            out << match_record_line(records[i], static_cast<int>(i), MATCH_SEED);
    }
    MatchIdentity id{{"a", "b"}, match_rules(), MATCH_SEED, {}, MAX_MATCH_GAMES, false, {}};
    MatchRecordRead read = read_match_record(path.string(), id);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.games.size(), 4u);
    for (const RecordedGame& g : read.games) {
        GameOutcome want = outcome_of(records[static_cast<size_t>(g.index)]);
        ASSERT_EQ(g.outcome.ends.size(), want.ends.size()) << g.index;
        for (size_t e = 0; e < want.ends.size(); ++e) {
            EXPECT_EQ(g.outcome.ends[e].hammer, want.ends[e].hammer);
            EXPECT_EQ(g.outcome.ends[e].points, want.ends[e].points);
        }
        EXPECT_EQ(g.outcome.time_used, want.time_used);
        EXPECT_EQ(g.outcome.longest_reply, want.longest_reply);
    }

    // What the statistics read is held to a game record's form like the rest.
    using json = nlohmann::json;
    for (auto edit : std::vector<void (*)(json&)>{
             [](json& l) { l["ends"][0]["hammer"] = "C"; },
             [](json& l) {
                 l["ends"][0]["shots"] = json::array({{{"side", "A"}}});
             },
             [](json& l) { l["time_used"]["B"] = "ten"; },
         }) {
        json line = json::parse(match_record_line(records[0], 0, MATCH_SEED));
        edit(line);
        std::ofstream(path) << line.dump() << "\n";
        MatchRecordRead bad = read_match_record(path.string(), id);
        EXPECT_NE(bad.error.find("not a game record of this referee"), std::string::npos)
            << bad.error;
    }
    fs::remove(path);
}

TEST(PlayStatistics, TextTableGivesTheCounts) {
    std::string table = format_play_table(tally_play(outcomes(sample_games())));
    for (const char* line : {
             "Ends: 8 complete, 1 blank\n",
             "A                   5      1          2         1       1\n",
             "B                   3      0          1         2       0\n",
             "A            50.0%   66.7%    0.0%   20.0%\n",
             "B            33.3%   25.0%   25.0%    0.0%\n",
             "End score         -3   -2   -1    0   +1   +2   +3\n",
             "A with hammer      0    0    1    1    1    1    1\n",
             "B without          1    1    1    1    1    0    0\n",
             "A            14.0 s      30.0 s game 2      6.00 s game 3\n",
             "B             8.7 s      20.0 s game 1      4.00 s game 1\n",
         }) {
        EXPECT_NE(table.find(line), std::string::npos) << line << "in\n" << table;
    }
}

// What the players said of their shots: counted over the scored games, read
// back alike from the record lines, and printed only when anyone said any.
TEST(PlayStatistics, WhatThePlayersSaidIsHeldAgainstTheirScore) {
    std::vector<GameRecord> records = sample_games();
    EXPECT_EQ(format_play_table(tally_play(outcomes(records))).find("Info"), std::string::npos);
    auto say = [&](int game, int shot, std::optional<double> win, std::optional<uint64_t> nodes) {
        ShotInfo info;
        info.kind = "draw";
        info.win = win;
        info.nodes = nodes;
        records[static_cast<size_t>(game)].ends.back().shots[static_cast<size_t>(shot)].info = info;
    };
    // Shot 1 of each game's last end is A's: B leads off every one of them.
    say(0, 1, 0.75, 100); // B won game 0
    say(1, 1, 0.25, 300); // A won game 1
    say(2, 1, {}, {});    // a call alone, in the game A lost by its fault
    say(3, 1, 1.0, 1);    // a void game: not counted
    const PlayTally t = tally_play(outcomes(records));
    const InfoSaid& a = t.info[0].said;
    // A's shots of the scored games: eight a complete end, and one in the
    // unfinished end of the game lost by a fault.
    EXPECT_EQ((std::array{a.shots, a.said, a.wins, a.works}), (std::array{65, 3, 2, 2}));
    EXPECT_DOUBLE_EQ(a.win_sum, 1.0);
    EXPECT_EQ(t.info[0].games_with_win, 2);
    EXPECT_EQ(t.info[0].halves_with_win, 2);
    EXPECT_EQ(t.info[1].said.said, 0);
    const std::string table = format_play_table(t);
    for (const char* line : {"A             4.6%      50.0%     50.0%            200\n",
                             "B             0.0%          -         -              -\n"})
        EXPECT_NE(table.find(line), std::string::npos) << line << "in\n" << table;

    fs::path path = temp_path("info.jsonl");
    {
        std::ofstream out(path);
        for (size_t i = 0; i < records.size(); ++i)
            out << match_record_line(records[i], static_cast<int>(i), MATCH_SEED);
    }
    MatchIdentity id{{"a", "b"}, match_rules(), MATCH_SEED, {}, MAX_MATCH_GAMES, false, {}};
    MatchRecordRead read = read_match_record(path.string(), id);
    fs::remove(path);
    ASSERT_EQ(read.error, "");
    MatchGames games;
    for (const RecordedGame& g : read.games)
        games[g.index] = g.outcome;
    EXPECT_EQ(format_play_table(tally_play(games)), table);
}

TEST(MatchCurve, PointsAndEloGameByGameEndAsTheTable) {
    MatchGames games = outcomes(sample_games());
    // A lone game past a gap: its pair is not complete.
    games[6] = outcome_of(game(6, {{Side::A, 1, 0}, {Side::B, 1, 0}, {Side::A, 1, 0}}, {}, {}));
    std::vector<CurvePoint> curve = match_curve(games);
    ASSERT_EQ(curve.size(), 5u);
    std::vector<std::array<double, 2>> points;
    for (const CurvePoint& p : curve)
        points.push_back(p.points);
    // B, A, B (a fault), void (no change), A.
    EXPECT_EQ(points, (std::vector<std::array<double, 2>>{{0, 1}, {1, 1}, {1, 2}, {1, 2}, {2, 2}}));
    EXPECT_FALSE(curve[0].elo.valid); // a pair counts once both its games are in
    EXPECT_EQ(curve[1].elo.pairs, 1);
    EXPECT_EQ(curve[3].elo.pairs, 1); // the second pair has a void game
    EXPECT_EQ(curve.back().index, 6);
    EloEstimate table = estimate_elo(tally_match(games).pairs);
    EXPECT_EQ(curve.back().elo.pairs, table.pairs);
    EXPECT_EQ(curve.back().elo.elo, table.elo);
}

TEST(MatchReportPage, DrawsTheStatisticsAndLinksTheGamesThatExist) {
    fs::path dir = temp_path("page");
    fs::create_directories(dir);
    std::ofstream(dir / "replay.html") << "game 1";
    std::ofstream(dir / "replay-3.html") << "game 3";
    MatchGames games = outcomes(sample_games());
    MatchReportInput input{{"<b>a</b>", "b"}, "Match of 4 games", 4, Side::B, &games, {}, {}};
    std::string written, error;
    ASSERT_TRUE(write_match_report(input, (dir / "replay.html").string(), written, error)) << error;
    EXPECT_EQ(written, (dir / "replay-report.html").string());
    std::ifstream in(written);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);

    for (const char* id :
         {"match-table", "hammer-table", "rates-table", "scores-table", "clock-table", "games"})
        EXPECT_NE(page.find("id=\"" + std::string(id) + "\""), std::string::npos) << id;
    for (const char* series :
         {"points-A", "points-B", "elo", "time-A", "time-B", "reply-A", "reply-B"})
        EXPECT_NE(page.find("class=\"series\" data-series=\"" + std::string(series) + "\""),
                  std::string::npos)
            << series;
    // The bars of A's ends with the hammer, -3 to +3.
    size_t bars = page.find("data-series=\"scores-A-hammer\"");
    ASSERT_NE(bars, std::string::npos);
    for (const char* bar :
         {"data-label=\"-1\" data-count=\"1\"", "data-label=\"-3\" data-count=\"0\""})
        EXPECT_NE(page.find(bar, bars), std::string::npos) << bar;
    // The points curve ends where the table does: A 1, B 2.
    EXPECT_NE(page.find("data-series=\"points-B\" points=\""), std::string::npos);
    EXPECT_NE(page.find("data-values=\"1 1 2 2\""), std::string::npos);
    // Links only to the pages there are; markup shown as text; nothing fetched.
    EXPECT_NE(page.find("<a href=\"replay.html\">"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"replay-3.html\">"), std::string::npos);
    EXPECT_EQ(page.find("replay-2.html"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("A: &lt;b&gt;a&lt;/b&gt;"), std::string::npos);
    for (const char* fetch : {"<script", "<link", "src=", "url(", "@import"})
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;

    EXPECT_EQ(link_address("my games/replay #2?.html"), "my%20games/replay%20%232%3F.html");
    // A folder that is a file: the page is not written, and says why.
    EXPECT_FALSE(write_match_report(input, "/dev/null/replay.html", written, error));
    EXPECT_NE(error.find("--html /dev/null/replay-report.html"), std::string::npos) << error;
}

TEST(SvgChart, ValuesOffTheScaleStayOnThePicture) {
    // An Elo that starts infinite, and values that dwarf the range asked for.
    LineChart chart{"t", "game", "Elo", {}, {}, std::make_pair(-200.0, 200.0)};
    chart.lines.push_back({"elo", "elo", "#000", {{1, INFINITY}, {2, -INFINITY}, {3, 1e300}}});
    chart.bands.push_back({"band", "band", "#000", {{2, -INFINITY, INFINITY}, {3, -5, 5}}});
    std::string svg = svg_line_chart(chart);
    size_t at = svg.find("class=\"series\"");
    ASSERT_NE(at, std::string::npos);
    std::string points = svg.substr(svg.find("points=\"", at) + 8);
    points = points.substr(0, points.find('"'));
    EXPECT_EQ(points, "64.00,52.00 384.00,256.00 704.00,52.00");
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_NE(svg.find("data-values=\"inf -inf 1e+300\""), std::string::npos);
    // No values, one value, and ranges no tick fits in: still a picture.
    for (auto values :
         std::vector<std::vector<double>>{{}, {7}, {1e16, 1e16 + 2}, {-1e308, 1e308}}) {
        LineChart c{"t", "x", "y", {}, {}, std::nullopt};
        c.lines.push_back({"v", "v", "#000", {}});
        for (size_t i = 0; i < values.size(); ++i)
            c.lines[0].points.push_back({static_cast<double>(i), values[i]});
        std::string out = svg_line_chart(c);
        EXPECT_EQ(out.find("nan"), std::string::npos) << out;
        EXPECT_NE(out.find("</svg>"), std::string::npos);
    }
    EXPECT_EQ(chart_ticks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(chart_ticks(-150, 150, 4), (std::vector<double>{-100, 0, 100}));
    EXPECT_TRUE(chart_ticks(1, 1, 5).empty());
}
