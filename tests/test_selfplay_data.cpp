// curling-selfplay-data's files: its output appears whole or not at all,
// whatever stops the run (a full disk, the file-size limit, a kill, a bad
// --out, a cut input), with a message saying why; and its command line and
// progress line.
#include "app/selfplay_npy.h"
#include "app/selfplay_progress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr uint64_t COLUMNS = 37;

struct Ended {
    int status = -1; // exit status, or -1
    int signal = 0;  // the signal that ended it, or 0
    bool group_gone = false;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `args` in its own process group in `dir`, its standard error to a
// file, under a file-size limit of `fsize` bytes (0: none). With
// `stop_signal`, sends it to the program once its temporary output exists
// and its workers have had a moment to start. Then waits for the program,
// and for every process of its group, to end.
Ended run_in(const fs::path& dir, const std::vector<std::string>& args, rlim_t fsize = 0,
             int stop_signal = 0) {
    const fs::path err = dir / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (fsize) {
            const rlimit limit{fsize, fsize};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    Ended e;
    int status = 0;
    bool stopped = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running after 60 s: " << args.back();
            break;
        }
        if (stop_signal && !stopped && fs::exists(dir / "x.npy.tmp")) {
            std::this_thread::sleep_for(300ms);
            kill(pid, stop_signal);
            stopped = true;
        }
        std::this_thread::sleep_for(10ms);
    }
    if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    for (int i = 0; i < 500 && !e.group_gone; ++i) {
        e.group_gone = kill(-pid, 0) != 0 && errno == ESRCH;
        if (!e.group_gone) std::this_thread::sleep_for(10ms);
    }
    if (!e.group_gone) kill(-pid, SIGKILL);
    e.err = slurp(err);
    fs::remove(err);
    return e;
}

// The names in `dir`.
std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A .npy of rows at the empty sheet's first shot: `said` rows in the
// header, `held` rows after it.
void write_rows(const fs::path& path, uint64_t said, uint64_t held) {
    std::ofstream out(path, std::ios::binary);
    out << npy_header(said, COLUMNS);
    const std::vector<float> rows(held * COLUMNS, 0.0f);
    out.write(reinterpret_cast<const char*>(rows.data()),
              static_cast<std::streamsize>(rows.size() * sizeof(float)));
}

struct TempDir {
    fs::path path;
    TempDir() {
        char name[] = "/tmp/selfplay-data-test-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Whether `unshare -rm` gives this process a mount namespace of its own,
// where a small tmpfs makes a full disk.
bool can_mount_tmpfs() {
    return std::system("unshare -rm sh -c 'mount -t tmpfs -o size=8k tmpfs /mnt' "
                       ">/dev/null 2>&1") == 0;
}

enum class Setup { none, cut_input, old_output, full_disk };

struct FileCase {
    const char* name;
    Setup setup;
    std::vector<std::string> args; // after the program
    rlim_t fsize;                  // the file-size limit, 0: none
    int stop_signal;
    int status; // -1: ended by stop_signal
    const char* message;
    std::set<std::string> left; // the files the run leaves, input and stderr aside
};

TEST(SelfplayData, OutputAppearsWholeOrNotAtAllWithTheReasonSaid) {
    // Two games in two workers: parts of 23680 bytes each, an output of
    // 47488. No game is played for the cases refused up front.
    const std::vector<std::string> two = {"--games", "2", "--jobs", "2", "--nodes", "50"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), two.begin(), two.end());
        return more;
    };
    const std::vector<FileCase> cases = {
        {"complete", Setup::none, with({"--out", "x.npy"}), 0, 0, 0, "320 positions", {"x.npy"}},
        {"missing folder",
         Setup::none,
         {"--out", "none/x.npy", "--games", "100000"},
         0,
         0,
         2,
         "the folder none does not exist",
         {}},
        {"a folder", Setup::none, {"--out", ".", "--games", "100000"}, 0, 0, 2, "a folder", {}},
        {"cut input",
         Setup::cut_input,
         {"--out", "x.npy", "--playouts-of", "rows.npy"},
         0,
         0,
         2,
         "rows.npy: its header says 320 rows but 14800 bytes of rows follow it",
         {}},
        {"size limit on a part",
         Setup::none,
         with({"--out", "x.npy"}),
         10000,
         0,
         1,
         "x.npy.part",
         {}},
        // The parts fit and the output does not: the parts keep the rows,
        // and an output of an earlier run is left as it was.
        {"size limit on the output",
         Setup::old_output,
         with({"--out", "x.npy"}),
         30000,
         0,
         1,
         "x.npy: File too large; not written, its rows kept in x.npy.part0 to x.npy.part1",
         {"x.npy", "x.npy.part0", "x.npy.part1"}},
        {"full disk",
         Setup::full_disk,
         with({"--out", "x.npy"}),
         0,
         0,
         1,
         "No space left on device",
         {}},
        {"SIGTERM",
         Setup::none,
         {"--out", "x.npy", "--games", "1000", "--jobs", "2"},
         0,
         SIGTERM,
         -1,
         "stopped by signal 15",
         {}},
        {"SIGINT",
         Setup::none,
         {"--out", "x.npy", "--games", "1000", "--jobs", "2"},
         0,
         SIGINT,
         -1,
         "stopped by signal 2",
         {}},
    };
    const bool tmpfs = can_mount_tmpfs();
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> args = {SELFPLAY_EXE};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.setup == Setup::cut_input) write_rows(dir.path / "rows.npy", 320, 100);
        if (c.setup == Setup::old_output) std::ofstream(dir.path / "x.npy") << "earlier";
        std::set<std::string> left;
        Ended e;
        if (c.setup == Setup::full_disk) {
            if (!tmpfs) {
                std::printf("full disk: skipped, no mount namespace for a tmpfs\n");
                continue;
            }
            // In a namespace of its own, the folder is a tmpfs of 40 KB:
            // the first part fits, the second does not. The files left
            // are listed from inside, where the tmpfs is.
            const fs::path listing = dir.path.string() + ".left";
            const std::string script = "d=$1; shift; mount -t tmpfs -o size=40k tmpfs \"$d\" || "
                                       "exit 99; cd \"$d\" && \"$@\"; s=$?; ls -A >\"$d.left\"; "
                                       "exit $s";
            args.insert(args.begin(),
                        {"unshare", "-rm", "sh", "-c", script, "sh", dir.path.string()});
            e = run_in(dir.path, args);
            ASSERT_NE(e.status, 99) << e.err;
            std::istringstream names(slurp(listing));
            fs::remove(listing);
            for (std::string n; std::getline(names, n);)
                if (n != "stderr.txt") left.insert(n);
        } else {
            e = run_in(dir.path, args, c.fsize, c.stop_signal);
            left = files_in(dir.path);
            left.erase("rows.npy");
        }
        if (c.status >= 0) {
            EXPECT_EQ(e.status, c.status) << e.err;
        } else {
            EXPECT_EQ(e.signal, c.stop_signal) << e.err;
        }
        EXPECT_TRUE(e.group_gone) << "workers outlived the program";
        EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
        EXPECT_EQ(left, c.left);
        if (c.setup == Setup::old_output) {
            EXPECT_EQ(slurp(dir.path / "x.npy"), "earlier");
        }
        if (c.status == 0) {
            std::vector<float> rows;
            std::string error;
            EXPECT_TRUE(read_npy_rows((dir.path / "x.npy").string(), COLUMNS, rows, error))
                << error;
            EXPECT_EQ(rows.size(), 320 * COLUMNS);
        }
    }
}

// Unlike the player, which a server may start with arguments of its own,
// this program has no one else's arguments to pass over: what it would
// ignore, it refuses before any game.
TEST(SelfplayData, RefusesArgumentsItWouldIgnore) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--gmaes", "1"}, "unknown option --gmaes (did you mean --games?)"},
        {{"--nodse=50"}, "unknown option --nodse=50 (did you mean --nodes?)"},
        {{"--threads", "4"}, "--threads has no effect here"},
        {{"--think", "0.5"}, "--think has no effect here"},
        {{"games"}, "unexpected argument games"},
        {{"--nodes", "0"}, "--nodes 0: the work per shot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        std::vector<std::string> args = {SELFPLAY_EXE, "--out", "x.npy"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ended e = run_in(dir.path, args);
        EXPECT_EQ(e.status, 2);
        EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
        EXPECT_TRUE(files_in(dir.path).empty());
    }
}

TEST(SelfplayData, ProgressLineEstimatesTheTimeLeftFromTheRateSoFar) {
    const struct {
        uint64_t done, expected;
        double seconds;
        const char* line;
    } cases[] = {
        {0, 1600, 5.0, "0/1600 positions"},
        {160, 1600, 10.0, "160/1600 positions, 16 a second, 1:30 left"},
        {10, 40000, 1.0, "10/40000 positions, 10 a second, 1:06:39 left"},
        // Extra ends pass the estimate of 160 a game.
        {1700, 1600, 100.0, "1700/1700 positions, 17 a second, 0:00 left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_selfplay_progress(c.done, c.expected, c.seconds), c.line);
}

} // namespace
