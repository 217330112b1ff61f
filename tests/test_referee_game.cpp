// Whole games between scripted players: a well-behaved game, each way a
// player can misbehave, and the referee's own ways to stop a game. After
// every game no process of it may be left running.
#include "record_clock.h"
#include "referee/game/game_record_json.h"
#include "referee/game/game_record_read.h"
#include "referee/game/play_game.h"
#include "referee_test_support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace referee;
using namespace referee_test;

namespace {

namespace fs = std::filesystem;

// Games between copies of the scripted player, which note their process ids
// in a file of the test's own.
struct RefereeGame : testing::Test {
    fs::path pids = temp_path("pids");
    void SetUp() override {
        fs::remove(pids);
        setenv("REFEREE_TEST_PID_FILE", pids.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("REFEREE_TEST_PID_FILE");
        fs::remove(pids);
    }

    static GameSetup setup(const std::string& mode_a, const std::string& mode_b, int ends = 2) {
        GameSetup s;
        s.words = {{{SCRIPTED_PLAYER, mode_a}, {SCRIPTED_PLAYER, mode_b}}};
        s.names = {"scripted " + mode_a, "scripted " + mode_b};
        s.rules.ends = ends;
        s.rules.startup_limit = 1.0;
        s.rules.shot_limit = 1.0;
        s.end_grace_ms = 100;
        return s;
    }

    void expect_nothing_left(size_t at_least) {
        std::vector<int> started = noted_pids(pids);
        for (int pid : started)
            EXPECT_TRUE(process_ended(pid)) << "process " << pid << " left behind";
        EXPECT_GE(started.size(), at_least);
    }
};

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

TEST_F(RefereeGame, WellBehavedGameIsPlayedToTheEndByTheRules) {
    GameSetup s = setup("good", "good", 3);
    fs::path dir = temp_path("log");
    fs::create_directories(dir);
    s.log_dir = dir;
    GameRecord r = play_game(s, 7);
    ASSERT_EQ(r.ended_by, EndedBy::score) << game_record_line(r);
    ASSERT_GE(r.ends.size(), 3u);
    Side hammer = Side::B;
    std::array<int, 2> total{};
    for (const EndRecord& end : r.ends) {
        EXPECT_EQ(end.hammer, hammer);
        ASSERT_TRUE(end.complete);
        ASSERT_EQ(end.shots.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(end.shots[i].number, i);
            EXPECT_EQ(end.shots[i].side, i % 2 ? end.hammer : other(end.hammer));
        }
        EXPECT_TRUE(end.points[0] == 0 || end.points[1] == 0);
        for (int s = 0; s < 2; ++s)
            total[s] += end.points[s];
        hammer = next_hammer(hammer, end.points[0], end.points[1]);
    }
    EXPECT_EQ(r.total, total);
    EXPECT_EQ(r.result, total[0] > total[1]   ? Result::a_wins
                        : total[1] > total[0] ? Result::b_wins
                                              : Result::draw);
    expect_nothing_left(2);

    // What each player was sent: GO only to the player delivering, after its
    // POSITION and SETSTATE, with the hammer flag of the receiving player.
    std::istringstream log(read_file(dir / "protocol.log"));
    std::string line;
    int gos = 0, scores = 0;
    size_t end_index = 0;
    std::string last_to[2];
    while (std::getline(log, line)) {
        std::istringstream words(line);
        std::string time, who, command;
        words >> time >> who >> command;
        if (who.size() != 2 || who[1] != '<') continue;
        int side = who[0] - 'A';
        if (command == "GO\\n") {
            ++gos;
            EXPECT_EQ(last_to[side], "TIME");
        } else if (command == "TIME") {
            EXPECT_EQ(last_to[side], "SETSTATE");
        } else if (command == "SETSTATE") {
            int shot, end, ends, flag;
            words >> shot >> end >> ends >> flag;
            EXPECT_EQ(last_to[side], "POSITION");
            ASSERT_LT(end_index, r.ends.size());
            EXPECT_EQ(end, r.ends[end_index].number);
            EXPECT_EQ(ends, 3);
            EXPECT_EQ(flag == 1, static_cast<Side>(side) == r.ends[end_index].hammer) << line;
            EXPECT_EQ(static_cast<Side>(side), r.ends[end_index].shots[shot].side) << line;
        } else if (command == "SCORE") {
            int n;
            words >> n;
            const EndRecord& e = r.ends[end_index];
            EXPECT_EQ(n, e.points[side] - e.points[1 - side]);
            if (++scores % 2 == 0) ++end_index;
        }
        last_to[side] = command;
    }
    EXPECT_EQ(gos, 16 * static_cast<int>(r.ends.size()));
    for (Side s : {Side::A, Side::B}) {
        EXPECT_NE(
            read_file(dir / (std::string(1, letter(s)) + ".stderr"))
                .find("CURLING_SIM_SEED=" + std::to_string(r.player_seeds[index_of(s)]) + "\n"),
            std::string::npos);
    }
    EXPECT_EQ(scores, 2 * static_cast<int>(r.ends.size()));
    fs::remove_all(dir);
}

TEST_F(RefereeGame, SameSeedGivesTheSameGame) {
    GameSetup s = setup("good", "good", 2);
    GameRecord first = play_game(s, 99);
    GameRecord again = play_game(s, 99);
    GameRecord other_seed = play_game(s, 100);
    ASSERT_EQ(first.ends.size(), again.ends.size());
    bool differs_from_other = false;
    for (size_t e = 0; e < first.ends.size(); ++e) {
        for (size_t i = 0; i < 16; ++i) {
            for (int k = 0; k < 16; ++k) {
                const StonePos& p = first.ends[e].shots[i].stones[k];
                const StonePos& q = again.ends[e].shots[i].stones[k];
                EXPECT_EQ(p.x, q.x);
                EXPECT_EQ(p.y, q.y);
                const StonePos& o = other_seed.ends[e].shots[i].stones[k];
                differs_from_other |= p.x != o.x || p.y != o.y;
            }
        }
    }
    EXPECT_TRUE(differs_from_other);
    EXPECT_NE(first.player_seeds[0], first.player_seeds[1]);
}

TEST_F(RefereeGame, GamesOnSeveralThreadsAtOnceAreTheGamesPlayedAlone) {
    GameSetup s = setup("good", "good", 1);
    s.rules.extra_ends = 0;
    std::string alone = game_record_line(play_game(s, 21));
    std::vector<std::string> lines(4);
    std::vector<std::thread> threads;
    for (std::string& line : lines) {
        threads.emplace_back([&] { line = game_record_line(play_game(s, 21)); });
    }
    for (std::thread& t : threads)
        t.join();
    // Equal but for the time each reply took.
    auto strip_times = [](const std::string& line) {
        return without_clock_fields(nlohmann::ordered_json::parse(line)).dump();
    };
    for (const std::string& line : lines)
        EXPECT_EQ(strip_times(line), strip_times(alone));
}

TEST_F(RefereeGame, TracesAreKeptWhenAsked) {
    GameSetup s = setup("good", "good", 1);
    s.rules.extra_ends = 0;
    s.keep_traces = true;
    GameRecord r = play_game(s, 3);
    ASSERT_FALSE(r.ends.empty());
    for (const ShotRecord& shot : r.ends[0].shots) {
        ASSERT_GT(shot.trace.size(), 10u);
        EXPECT_EQ(shot.trace.front().t, 0.0f);
        if (!shot.free_guard_zone_restored) {
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(shot.trace.back().stones[k].y, shot.stones[k].y);
        }
    }
}

// A shot so fast that the library reports a billion frames: the trace stays
// small, from the release to where the stones lay, and the game goes on.
TEST_F(RefereeGame, TracesStaySmallWhateverTheLibraryReports) {
    GameSetup s = setup("huge", "good", 1);
    s.rules.extra_ends = 0;
    s.keep_traces = true;
    GameRecord r = play_game(s, 3);
    ASSERT_EQ(r.ended_by, EndedBy::score) << r.faults.size();
    ASSERT_EQ(r.ends.size(), 1u);
    for (const ShotRecord& shot : r.ends[0].shots) {
        SCOPED_TRACE(shot.number);
        ASSERT_GE(shot.trace.size(), 2u);
        EXPECT_LE(shot.trace.size(), 256u);
        EXPECT_EQ(shot.trace.front().t, 0.0f);
        for (size_t i = 1; i < shot.trace.size(); ++i)
            EXPECT_GT(shot.trace[i].t, shot.trace[i - 1].t);
        if (!shot.free_guard_zone_restored) {
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(shot.trace.back().stones[k].y, shot.stones[k].y);
        }
    }
}

// Python's print("READYOK", flush=True), and a line break that comes apart
// from its reply, or whose CR and LF come apart: all are replies like any
// other.
TEST_F(RefereeGame, RepliesFollowedByOneLineBreakArePlayed) {
    for (const char* mode : {"python", "crlf_late", "cr_then_lf"}) {
        SCOPED_TRACE(mode);
        GameSetup s = setup(mode, "good", 1);
        s.rules.extra_ends = 0;
        GameRecord r = play_game(s, 4);
        EXPECT_EQ(r.ended_by, EndedBy::score) << game_record_line(r);
        ASSERT_EQ(r.ends.size(), 1u);
        EXPECT_EQ(r.ends[0].shots.size(), 16u);
    }
}

// The INFO extension: the last line before a reply is the shot's; a line
// that does not read, comes after its reply or is too long is no
// information; and either way the game is the game played without them.
TEST_F(RefereeGame, InfoLinesAreKeptOrRecordedAbsentNeverAFault) {
    auto played = [&](const std::string& mode) {
        GameSetup s = setup(mode, "good", 1);
        s.rules.extra_ends = 0;
        s.rules.shot_limit = 5.0;
        return play_game(s, 4);
    };
    const GameRecord plain = played("good");
    ASSERT_EQ(plain.ended_by, EndedBy::score);
    EXPECT_EQ(game_record_line(plain).find("\"info\""), std::string::npos);
    const struct {
        const char* mode;
        bool kept;
    } cases[] = {{"info", true},       {"info_many", true}, {"info_long", false},
                 {"info_huge", false}, {"info_bad", false}, {"info_order", false},
                 {"info_after", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const GameRecord r = played(c.mode);
        ASSERT_EQ(r.ended_by, EndedBy::score) << game_record_line(r);
        ASSERT_EQ(r.ends.size(), 1u);
        ASSERT_EQ(r.ends[0].shots.size(), 16u);
        EXPECT_EQ(r.total, plain.total);
        for (const ShotRecord& shot : r.ends[0].shots) {
            for (int i = 0; i < 16; ++i) {
                const StonePos& was = plain.ends[0].shots[shot.number].stones[i];
                EXPECT_TRUE(shot.stones[i].x == was.x && shot.stones[i].y == was.y) << shot.number;
            }
            EXPECT_EQ(shot.info.has_value(), c.kept && shot.side == Side::A) << shot.number;
        }
    }
    // The last of the two lines, every part of it, and through the record.
    const GameRecord r = played("info");
    const ShotRecord& shot = r.ends[0].shots[4];
    ASSERT_TRUE(shot.info);
    EXPECT_EQ(shot.info->kind, "take-out");
    EXPECT_EQ(*shot.info->stone, 3);
    EXPECT_EQ(*shot.info->win, 0.625);
    EXPECT_EQ(*shot.info->nodes, 12000u);
    std::string error;
    auto back = read_game_record(nlohmann::ordered_json::parse(game_record_line(r)), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(game_record_line(*back), game_record_line(r));
}

// Children that left the player's process group, one of them orphaned, all
// end with the game. The limits are generous: what is checked is that the
// game is played out and its processes end, not how fast a loaded machine
// starts them.
TEST_F(RefereeGame, EveryProcessOfAPlayerEndsWithTheGame) {
    GameSetup s = setup("escape", "escape", 1);
    s.rules.extra_ends = 0;
    s.rules.startup_limit = 30.0;
    s.rules.shot_limit = 30.0;
    GameRecord r = play_game(s, 4);
    EXPECT_EQ(r.ended_by, EndedBy::score) << game_record_line(r);
    expect_nothing_left(6);
}

// Each way of misbehaving costs the misbehaving player (A, who throws first)
// the game, for its reason, once its limit has passed and no later. A player
// that waits out a limit is given 1 s; one that fails at once is given 10 s,
// so a referee that missed the failure and waited instead shows plainly. The
// upper bounds leave room for a loaded machine.
TEST_F(RefereeGame, MisbehavingPlayerLosesForTheRightReason) {
    struct Case {
        const char* mode;
        FaultKind kind;
        const char* detail;   // part of the fault's detail
        const char* received; // the bytes received, escaped
        double limit_s;       // the startup and shot limits
        double min_s, max_s;  // how long the game may take
    } cases[] = {
        {"silent_ready", FaultKind::no_readyok, "READYOK", "", 1.0, 1.0, 4.0},
        {"hang_go", FaultKind::shot_time_limit, "GO", "", 1.0, 1.0, 4.0},
        {"half", FaultKind::shot_time_limit, "GO", "BESTSHOT 0.05", 1.0, 1.0, 4.0},
        {"stubborn", FaultKind::shot_time_limit, "GO", "", 1.0, 1.0, 4.0},
        {"exit_go", FaultKind::process_ended, "exited with status 3", "", 10.0, 0.0, 4.0},
        {"crash_go", FaultKind::process_ended, "killed by signal 6", "", 10.0, 0.0, 4.0},
        {"close_output", FaultKind::process_ended, "closed its output", "", 10.0, 0.0, 4.0},
        {"garbage", FaultKind::illegal_reply, "", "hello, referee", 10.0, 0.0, 4.0},
        {"nan", FaultKind::illegal_reply, "", "BESTSHOT nan 0 0", 10.0, 0.0, 4.0},
        {"spin7", FaultKind::illegal_reply, "spin", "BESTSHOT 0.05 -2.1 7", 10.0, 0.0, 4.0},
        // A digit after a whole reply belongs to the next, and spoils it.
        {"late_digit", FaultKind::illegal_reply, "bytes before GO", "1", 10.0, 0.0, 4.0},
        // A CR with no LF is no line break: the reply before it is taken at
        // once, and the CR spoils the next.
        {"lone_cr", FaultKind::illegal_reply, "", "\\rBESTSHOT 0.050000 -2.120000 0\\r", 10.0, 0.0,
         4.0},
        // A reply written before its GO is none.
        {"early", FaultKind::illegal_reply, "bytes before GO", "BESTSHOT 0.030000 -2.100000 0",
         10.0, 0.0, 4.0},
        // The turn's time runs from POSITION.
        {"sleep_before_go", FaultKind::shot_time_limit, "SETSTATE", "", 1.0, 1.0, 4.0},
        // A player that reads nothing, or stops reading, costs only itself
        // its limit: the other is not kept waiting for it.
        {"deaf", FaultKind::no_readyok, "NEWGAME", "", 1.0, 1.0, 4.0},
        {"deaf_after_8", FaultKind::shot_time_limit, "SCORE", "", 1.0, 1.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove(pids);
        GameSetup s = setup(c.mode, "good");
        s.rules.startup_limit = c.limit_s;
        s.rules.shot_limit = c.limit_s;
        auto start = std::chrono::steady_clock::now();
        GameRecord r = play_game(s, 5);
        double took = seconds_since(start);
        EXPECT_EQ(r.result, Result::b_wins) << game_record_line(r);
        EXPECT_EQ(r.ended_by, EndedBy::fault);
        ASSERT_EQ(r.faults.size(), 1u);
        EXPECT_EQ(r.faults[0].side, Side::A);
        EXPECT_EQ(r.faults[0].kind, c.kind);
        EXPECT_NE(r.faults[0].detail.find(c.detail), std::string::npos) << r.faults[0].detail;
        if (c.kind == FaultKind::illegal_reply) {
            EXPECT_NE(r.faults[0].detail.find("expected BESTSHOT x y spin"), std::string::npos)
                << r.faults[0].detail;
        }
        EXPECT_EQ(r.faults[0].received, c.received);
        EXPECT_GE(took, c.min_s);
        EXPECT_LE(took, c.max_s);
        expect_nothing_left(c.mode == std::string("stubborn") ? 3 : 2);
    }
}

TEST_F(RefereeGame, TimeBudgetSpentLosesTheGame) {
    GameSetup s = setup("slow", "good");
    s.rules.time_budget = 0.5; // the slow player takes 0.3 s a shot
    GameRecord r = play_game(s, 5);
    ASSERT_EQ(r.faults.size(), 1u) << game_record_line(r);
    EXPECT_EQ(r.faults[0].side, Side::A);
    EXPECT_EQ(r.faults[0].kind, FaultKind::time_budget);
    EXPECT_EQ(r.ends[0].shots.size(), 2u); // its second shot, shot 2, was out of time
    // The turn that ran out of time is charged too: the whole budget is used.
    EXPECT_GE(r.time_used[0], 0.5);
    EXPECT_EQ(r.result, Result::b_wins);
}

// What a fault says to the player's author: whether any byte of a late
// reply came, and the end of what a crashed player wrote to standard error,
// bounded, with where the rest is.
TEST_F(RefereeGame, FaultsSayWhatCameAndHowThePlayerEnded) {
    fs::path logs = fs::path(::testing::TempDir()) / "fault-logs";
    fs::remove_all(logs);
    fs::create_directories(logs);
    struct Case {
        const char* mode;
        bool logged;
        std::vector<std::string> said, unsaid;
    } cases[] = {
        {"silent_ready", false, {"waited 1 s for READYOK; no byte came", "flush"}, {}},
        {"partial_ready", false, {"; 5 bytes came, not the whole reply"}, {"flush"}},
        {"traceback_go",
         false,
         {"exited with status 1 while the referee waited for its reply to GO; the last of its "
          "standard error: ",
          "frame 40 of the traceback | ValueError: no shot for this position (all of it: play "
          "again with --log DIR)"},
         {"frame 30 "}},
        {"traceback_go", true, {"ValueError", "(all of it in " + (logs / "A.stderr").string()}, {}},
        {"exit_go",
         false,
         {"exited with status 3 while the referee waited for its reply to GO; the last of its "
          "standard error: CURLING_SIM_SEED="},
         {"--log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GameSetup s = setup(c.mode, "good");
        if (c.logged) s.log_dir = logs.string();
        GameRecord r = play_game(s, 5);
        ASSERT_EQ(r.faults.size(), 1u) << game_record_line(r);
        const std::string& detail = r.faults[0].detail;
        for (const std::string& part : c.said)
            EXPECT_NE(detail.find(part), std::string::npos) << detail;
        for (const std::string& part : c.unsaid)
            EXPECT_EQ(detail.find(part), std::string::npos) << detail;
        EXPECT_LT(detail.size(), 1200u);
    }
    fs::remove_all(logs);
}

TEST_F(RefereeGame, BothFailingAtOnceMakesTheGameVoid) {
    GameRecord r = play_game(setup("silent_ready", "exit_go"), 5);
    EXPECT_EQ(r.result, Result::b_wins); // B got ready: only A failed at the start
    r = play_game(setup("silent_ready", "silent_ready"), 5);
    EXPECT_EQ(r.result, Result::void_game);
    EXPECT_EQ(r.ended_by, EndedBy::both_failed);
    EXPECT_EQ(r.faults.size(), 2u);
    expect_nothing_left(4);
}

TEST_F(RefereeGame, PlayerThatCannotStartMakesTheGameVoid) {
    GameSetup s = setup("good", "good");
    s.words[1] = {"/nonexistent/player"};
    GameRecord r = play_game(s, 5);
    EXPECT_EQ(r.result, Result::void_game);
    EXPECT_EQ(r.ended_by, EndedBy::failed_to_start);
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_EQ(r.faults[0].side, Side::B);
    EXPECT_NE(r.faults[0].detail.find("No such file"), std::string::npos) << r.faults[0].detail;
    expect_nothing_left(0); // A may be ended before it notes its id
}

TEST_F(RefereeGame, FloodOfStandardErrorDoesNotDisturbTheGame) {
    for (bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "logged" : "discarded");
        GameSetup s = setup("flood", "good", 1);
        s.rules.extra_ends = 0;
        fs::path dir = temp_path("flood");
        if (logged) {
            fs::create_directories(dir);
            s.log_dir = dir;
        }
        GameRecord r = play_game(s, 11);
        EXPECT_EQ(r.ended_by, EndedBy::score) << game_record_line(r);
        ASSERT_EQ(r.ends.size(), 1u);
        EXPECT_EQ(r.ends[0].shots.size(), 16u);
        if (logged) {
            EXPECT_GE(fs::file_size(dir / "A.stderr"), 5u * 1024 * 1024);
        }
        fs::remove_all(dir);
    }
}

// A log stops at its cap with a note where it was cut; a log that cannot be
// written is reported, and the game goes on to its result all the same.
TEST_F(RefereeGame, LogsAreCappedAndTheirFailuresKept) {
    fs::path dir = temp_path("capped");
    fs::create_directories(dir);
    GameSetup s = setup("flood", "good", 1);
    s.rules.extra_ends = 0;
    s.log_dir = dir;
    s.log_cap = 1024 * 1024;
    GameRecord r = play_game(s, 11);
    EXPECT_EQ(r.ended_by, EndedBy::score) << game_record_line(r);
    EXPECT_EQ(r.log_error, "");
    std::string log = read_file(dir / "A.stderr");
    EXPECT_LE(log.size(), s.log_cap + 200);
    EXPECT_NE(log.find("cut here"), std::string::npos);
    EXPECT_EQ(read_file(dir / "B.stderr").find("cut here"), std::string::npos);
    fs::remove_all(dir);

    // A disk that is full, for player A's file only.
    fs::create_directories(dir);
    fs::create_symlink("/dev/full", dir / "A.stderr");
    s = setup("good", "good", 1);
    s.rules.extra_ends = 0;
    s.log_dir = dir;
    r = play_game(s, 11);
    EXPECT_EQ(r.ended_by, EndedBy::score) << game_record_line(r);
    EXPECT_NE(r.log_error.find("A.stderr: No space left on device"), std::string::npos)
        << r.log_error;
    EXPECT_NE(read_file(dir / "protocol.log").find("game over"), std::string::npos);
    fs::remove_all(dir);
}

TEST_F(RefereeGame, CancelStopsTheGameAndEndsThePlayers) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    GameSetup s = setup("stubborn", "good");
    s.rules.shot_limit = 30.0;
    s.cancel_fd = pipe_fds[0];
    // Late enough that the stubborn player has started its own child on a
    // loaded machine too.
    std::thread interrupter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
    });
    auto start = std::chrono::steady_clock::now();
    GameRecord r = play_game(s, 5);
    interrupter.join();
    EXPECT_LT(seconds_since(start), 6.0); // far below the 30 s it would wait otherwise
    EXPECT_EQ(r.result, Result::void_game);
    EXPECT_EQ(r.ended_by, EndedBy::interrupted);
    expect_nothing_left(3);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}
