// Runs the built curling-player over pipes, with a test double of the
// simulator library beside it, and checks what crosses its streams.
#include "child_process.h"
#include "model/game_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const LOAD_FAILURE = "failed to load CurlingSimulator.dll\n";
// `count` stones at (0, 0), as a POSITION lists them.
std::string zeros(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " 0 0";
    return text;
}

const std::string POSITION_ON_TEE = "POSITION 2.375 4.88" + zeros(15);

// The player and doubles under test are this build's, unless the environment
// names another build's (the Windows player under Wine, say):
//   CURLING_E2E_PLAYER      the player executable, copied into each folder
//   CURLING_E2E_LAUNCHER    a program that runs it, e.g. wine
//   CURLING_E2E_DOUBLE_DIR  a folder of the double's variants, laid out as
//                           this build's player_double folder
fs::path player_under_test() {
    const char* player = std::getenv("CURLING_E2E_PLAYER");
    return player ? player : PLAYER_EXE;
}

fs::path double_under_test(const char* library) {
    const char* dir = std::getenv("CURLING_E2E_DOUBLE_DIR");
    if (!dir) return library;
    fs::path built(library);
    return fs::path(dir) / built.parent_path().filename() / built.filename();
}

// A fresh folder holding a copy of the player and, when given, one variant
// of the double; removed again at the end of the test.
struct PlayerFolder {
    fs::path dir;
    fs::path player;

    explicit PlayerFolder(const char* library = nullptr) {
        char name[] = "/tmp/player-e2e-XXXXXX";
        dir = mkdtemp(name);
        player = dir / player_under_test().filename();
        fs::copy_file(player_under_test(), player);
        if (library) fs::copy_file(double_under_test(library), dir / "CurlingSimulator.dll");
    }
    ~PlayerFolder() { fs::remove_all(dir); }

    std::string log() const {
        std::ifstream in(dir / "calls.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

using test_process::Finished;

// One running player process with pipes on its three standard streams.
class Player {
  public:
    struct Options {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string cwd;
        bool close_stdin = false;
    };

    Player(const PlayerFolder& folder, const Options& options) : child_(spawn(folder, options)) {
        EXPECT_TRUE(child_.started()) << folder.player;
    }

    // Writes `text` in one write and waits until the player has logged it,
    // so that every send is one read of the player's.
    void send(const std::string& text) {
        ASSERT_TRUE(child_.write(text));
        ++sends_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (count_received() < sends_) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "no received line for " << text;
            child_.pump(100);
        }
    }

    // Ends standard input and collects everything up to the process's exit.
    Finished finish() {
        child_.close_input();
        Finished done = child_.finish(std::chrono::seconds(20));
        if (done.timed_out) ADD_FAILURE() << "the player did not end";
        return done;
    }

    // Closes the reading end of the player's standard output, as a server
    // that has gone away would.
    void close_output() { child_.close_output(); }

    // Bytes still waiting in the player's standard input.
    std::string unread_input() { return child_.unread_input(); }

    // Writes without waiting for the player (which may never read).
    void write_ahead(const std::string& text) { ASSERT_TRUE(child_.write(text)); }

  private:
    // The player under test in `folder`, run by the launcher when one is
    // named, with the double's call log in the folder.
    static test_process::Spawn spawn(const PlayerFolder& folder, const Options& options) {
        test_process::Spawn spawn;
        if (const char* launcher = std::getenv("CURLING_E2E_LAUNCHER"))
            spawn.args.push_back(launcher);
        spawn.args.push_back(folder.player.string());
        spawn.args.insert(spawn.args.end(), options.args.begin(), options.args.end());
        spawn.set_env = {"CURLING_DOUBLE_LOG=" + (folder.dir / "calls.log").string()};
        spawn.set_env.insert(spawn.set_env.end(), options.env.begin(), options.env.end());
        spawn.cwd = options.cwd;
        spawn.close_stdin = options.close_stdin;
        return spawn;
    }

    int count_received() const {
        int n = 0;
        const std::string& err = child_.err();
        for (size_t at = err.find("recieved: "); at != std::string::npos;
             at = err.find("recieved: ", at + 1))
            ++n;
        return n;
    }

    test_process::ChildProcess child_;
    int sends_ = 0;
};

TEST(PlayerLoading, ABrokenOrMissingLibraryEndsWithStatus1) {
    struct Case {
        const char* name;
        const char* library; // copied beside the player
        bool garbage;        // a text file under the library's name instead
        bool library_in_cwd; // the full double in the working directory only
    };
    const Case cases[] = {
        {"no library", nullptr, false, false},
        {"not a library", nullptr, true, false},
        {"only in the working directory", nullptr, false, true},
        {"no Simulation", DOUBLE_NO_SIMULATION, false, false},
        {"no CreateShot", DOUBLE_NO_CREATE_SHOT, false, false},
        {"no CreateHitShot", DOUBLE_NO_CREATE_HIT_SHOT, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFolder folder(c.library);
        PlayerFolder elsewhere(DOUBLE_FULL);
        if (c.garbage) std::ofstream(folder.dir / "CurlingSimulator.dll") << "ISREADY\n";
        Player::Options options{{"--any", "args"}, {}, {}, false};
        if (c.library_in_cwd) options.cwd = elsewhere.dir.string();
        Player player(folder, options);
        player.write_ahead("ISREADY\n");
        Finished done = player.finish();
        EXPECT_EQ(done.status, 1);
        EXPECT_EQ(done.out, "");
        EXPECT_EQ(done.err, LOAD_FAILURE);
        EXPECT_EQ(player.unread_input(), "ISREADY\n");
    }
}

TEST(PlayerLoading, AMissingGetScoreIsHarmless) {
    PlayerFolder folder(DOUBLE_NO_GET_SCORE);
    Player player(folder, {});
    player.send("ISREADY\n");
    Finished done = player.finish();
    EXPECT_EQ(done.out, "READYOK");
    EXPECT_EQ(done.status, 0);
}

TEST(PlayerLoop, RepliesBackToBackAndEndsWithItsInput) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {{"ignored", "--help"}, {}, {}, false});
    player.send("NEWGAME\n");
    player.send("ISREADY");
    player.send("isready\r\n");
    player.send("  ISREADY   extra\n");
    Finished done = player.finish();
    EXPECT_EQ(done.out, "READYOKREADYOKREADYOK");
    EXPECT_EQ(done.err, "recieved: NEWGAME\n\n"
                        "recieved: ISREADY\n"
                        "recieved: isready\r\n\n"
                        "recieved:   ISREADY   extra\n\n");
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(folder.log(), ""); // nothing asked of the library
}

TEST(PlayerLoop, ACommandSplitOverTwoReadsIsTwoTexts) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {});
    player.send("ISRE");
    player.send("ADY\n");
    Finished done = player.finish();
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, "recieved: ISRE\nrecieved: ADY\n\n");
}

TEST(PlayerLoop, EveryLineOfOneReadIsCarriedOut) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {});
    // A position with an own stone near the tee: the guard in front of it.
    const std::string text = "POSITION 2 4.5" + zeros(15) + "\nSETSTATE 0 0 10 1\r\nGO\n";
    player.send(text);
    Finished done = player.finish();
    EXPECT_EQ(done.out, "BESTSHOT 2.000000 6.000000 0");
    EXPECT_EQ(done.err, "recieved: " + text + "\n");
    EXPECT_EQ(folder.log(), "CreateShot 2 6 0\n");
}

TEST(PlayerLoop, TheTextEndsAtAZeroByte) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {});
    player.send(std::string("ISREADY\0\nISREADY\n", 17));
    Finished done = player.finish();
    EXPECT_EQ(done.out, "READYOK");
    EXPECT_EQ(done.err, "recieved: ISREADY\n");
}

TEST(PlayerLoop, AFullReadIsStillOneTerminatedText) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {});
    // 1200 bytes in one write: the first read takes 1023 of them.
    const std::string text = "ISREADY" + std::string(1193, ' ');
    player.send(text);
    Finished done = player.finish();
    EXPECT_EQ(done.out, "READYOK");
    EXPECT_EQ(done.err,
              "recieved: " + text.substr(0, 1023) + "\nrecieved: " + text.substr(1023) + "\n");
}

TEST(PlayerLoop, AClosedInputEndsWithStatus0) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {{}, {}, {}, true});
    Finished done = player.finish();
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, "");
}

TEST(PlayerLoop, AReplyToAClosedOutputGoesUnnoticed) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {});
    player.close_output();
    player.send("ISREADY\n");
    player.send("NEWGAME\n");
    Finished done = player.finish();
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.err, "recieved: ISREADY\n\nrecieved: NEWGAME\n\n");
}

TEST(PlayerReply, BestshotIsSixDecimalsWithAPointWhateverTheLocale) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder,
                  {{}, {"CURLING_DOUBLE_VEC=0.5 -1.25 1", "LC_ALL=de_DE.UTF-8"}, {}, false});
    player.send("GO\n");
    Finished done = player.finish();
    EXPECT_EQ(done.out, "BESTSHOT 0.500000 -1.250000 1");
    EXPECT_EQ(done.out.size(), 29u);
}

// FNV-1a, as the double logs the state it was given.
std::string digest(const GameState& state) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&state);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < sizeof state; ++i)
        h = (h ^ p[i]) * 16777619u;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", h);
    return text;
}

TEST(PlayerTakeout, PlaysBothSpinsOneHundredTimesFromTheLiveState) {
    PlayerFolder folder(DOUBLE_FULL);
    Player player(folder, {{}, {"CURLING_DOUBLE_OUT=37 52"}, {}, false});
    player.send("SETSTATE 0 3 10 1\n");
    player.send("SCORE -2\n");
    player.send(POSITION_ON_TEE + "\n");
    player.send("SETSTATE 1 3 10 1\n");
    player.send("GO\n");
    Finished done = player.finish();
    EXPECT_EQ(done.out, "BESTSHOT 2.375000 4.880000 1");
    const std::string received = "recieved: GO\n\n";
    ASSERT_GE(done.err.size(), received.size());
    EXPECT_EQ(done.err.substr(done.err.find(received)),
              received + "shot[0] (37/100)\nshot[1] (52/100)\nbest_num = 1\n");

    // The live record as the commands built it: every trial must start from it.
    GameState live{};
    live.shot_index = 1;
    live.current_end = 3;
    set_regular_ends(live, 10);
    set_has_hammer(live, true);
    live.end_scores[3] = -2;
    live.stones[0] = StonePos{2.375f, 4.88f};
    // The double logs every float with %.9g: 4.88f is 4.88000011, 0.145f 0.144999996.
    std::vector<std::string> expected{"CreateHitShot 2.375 4.88000011 0 16",
                                      "CreateHitShot 2.375 4.88000011 1 16"};
    for (int trial = 0; trial < 100; ++trial)
        for (int spin = 0; spin < 2; ++spin)
            expected.push_back("Simulation 2.375 4.88000011 " + std::to_string(spin) +
                               " 0.144999996 null -1 " + digest(live));
    std::istringstream log(folder.log());
    std::vector<std::string> calls;
    for (std::string line; std::getline(log, line);)
        calls.push_back(line);
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i], expected[i]) << "call " << i;
}

TEST(PlayerTakeout, TheHigherCountWinsAndSpin0KeepsATie) {
    struct Case {
        const char* out_counts;
        int count0, count1, best;
    };
    const Case cases[] = {{"50 50", 50, 50, 0},
                          {"0 0", 0, 0, 0},
                          {"100 100", 100, 100, 0},
                          {"100 0", 100, 0, 0},
                          {"0 1", 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_counts);
        PlayerFolder folder(DOUBLE_FULL);
        Player player(folder, {{}, {std::string("CURLING_DOUBLE_OUT=") + c.out_counts}, {}, false});
        // Stone 2 of an end at shot 3 is the opponent's, on the tee.
        player.send("POSITION 1 9 1 9 2.375 4.88" + zeros(13) + "\nSETSTATE 3 0 10 0\nGO\n");
        Finished done = player.finish();
        EXPECT_EQ(done.out, "BESTSHOT 2.375000 4.880000 " + std::to_string(c.best));
        const std::string lines = "shot[0] (" + std::to_string(c.count0) + "/100)\nshot[1] (" +
                                  std::to_string(c.count1) +
                                  "/100)\nbest_num = " + std::to_string(c.best) + "\n";
        EXPECT_EQ(done.err.substr(done.err.size() - std::min(done.err.size(), lines.size())),
                  lines);
    }
}

} // namespace
