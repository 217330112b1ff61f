// Runs the built curling-player over pipes, with a test double of the
// simulator library beside it, and checks what crosses its streams.
#include "model/game_state.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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

struct Finished {
    std::string out;
    std::string err;
    int status; // exit status, or -1 when the process did not exit normally
};

// One running player process with pipes on its three standard streams.
class Player {
  public:
    struct Options {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string cwd;
        bool close_stdin = false;
    };

    Player(const PlayerFolder& folder, Options options) {
        int in[2], out[2], err[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (options.close_stdin)
            posix_spawn_file_actions_addclose(&actions, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        for (int fd : {in[1], out[0], err[0]})
            posix_spawn_file_actions_addclose(&actions, fd);
        if (!options.cwd.empty())
            posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

        std::string log = "CURLING_DOUBLE_LOG=" + (folder.dir / "calls.log").string();
        std::vector<std::string> env{log};
        env.insert(env.end(), options.env.begin(), options.env.end());
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        std::vector<std::string> args;
        if (const char* launcher = std::getenv("CURLING_E2E_LAUNCHER")) args.push_back(launcher);
        args.push_back(folder.player.string());
        args.insert(args.end(), options.args.begin(), options.args.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        for (std::string& e : env)
            envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        EXPECT_EQ(posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);

        stdin_read_end_ = in[0]; // kept, so a test can see what was never read
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }

    ~Player() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_, stdin_read_end_})
            if (fd >= 0) close(fd);
    }

    // Writes `text` in one write and waits until the player has logged it,
    // so that every send is one read of the player's.
    void send(const std::string& text) {
        ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ++sends_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (count_received() < sends_) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "no received line for " << text;
            pump(100);
        }
    }

    // Ends standard input and collects everything up to the process's exit.
    Finished finish() {
        close(in_);
        in_ = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (out_ >= 0 || err_ >= 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the player did not end";
                break;
            }
            pump(100);
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return {out_text_, err_text_, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    // Closes the reading end of the player's standard output, as a server
    // that has gone away would.
    void close_output() {
        close(out_);
        out_ = -1;
    }

    // Bytes still waiting in the player's standard input.
    std::string unread_input() {
        fcntl(stdin_read_end_, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        ssize_t n = read(stdin_read_end_, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

    // Writes without waiting for the player (which may never read).
    void write_ahead(const std::string& text) {
        ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

  private:
    int count_received() const {
        int n = 0;
        for (size_t at = err_text_.find("recieved: "); at != std::string::npos;
             at = err_text_.find("recieved: ", at + 1))
            ++n;
        return n;
    }

    // Moves whatever the player has written into the collected texts.
    void pump(int timeout_ms) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, timeout_ms) <= 0) return;
        int* fd[2] = {&out_, &err_};
        std::string* text[2] = {&out_text_, &err_text_};
        for (int i = 0; i < 2; ++i) {
            if (*fd[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(*fd[i], buffer, sizeof buffer);
            if (n > 0) {
                text[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(*fd[i]);
                *fd[i] = -1;
            }
        }
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1, stdin_read_end_ = -1;
    int sends_ = 0;
    std::string out_text_, err_text_;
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
