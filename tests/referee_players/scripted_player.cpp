// A player for the referee's tests that plays properly or misbehaves in one
// chosen way, named by its first argument. It plays plain draws with no
// physics of its own, so the referee's tests need no real player.
//
// When REFEREE_TEST_PID_FILE is set it appends its process id (and that of
// any child it starts) to that file, so a test can check that nothing is
// left running.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string mode;

void note_pid(pid_t pid) {
    const char* path = std::getenv("REFEREE_TEST_PID_FILE");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%d\n", static_cast<int>(pid));
        std::fclose(f);
    }
}

void reply(const std::string& text) {
    ssize_t ignored = write(1, text.data(), text.size());
    (void)ignored;
}

[[noreturn]] void hang() {
    for (;;)
        pause();
}

// Writes `bytes` bytes of noise to standard error.
void flood_stderr(size_t bytes) {
    std::string line(1023, 'x');
    line += '\n';
    for (size_t done = 0; done < bytes; done += line.size()) {
        ssize_t ignored = write(2, line.data(), line.size());
        (void)ignored;
    }
}

// A draw into the house, a little different for each shot.
std::string good_shot(int shot) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "BESTSHOT %f %f %d", 0.03 + 0.01 * (shot % 5),
                  -2.10 - 0.01 * (shot % 3), shot % 2);
    return buf;
}

int shot_index = 0;
int replies = 0;

// A child that leaves the player's process group for a session of its own and
// ignores SIGTERM, as a badly written helper might. With `orphan` it is a
// daemon: the child between exits at once, so the one left has no parent in
// the player's tree.
void leave_behind(bool orphan) {
    int noted[2];
    if (pipe(noted) != 0) return;
    pid_t child = fork();
    if (child != 0) {
        // On only once the one left behind has noted its id.
        close(noted[1]);
        char byte;
        ssize_t ignored = read(noted[0], &byte, 1);
        (void)ignored;
        close(noted[0]);
        if (orphan) waitpid(child, nullptr, 0);
        return;
    }
    close(noted[0]);
    setsid();
    std::signal(SIGTERM, SIG_IGN);
    if (orphan && fork() != 0) _exit(0);
    note_pid(getpid());
    close(noted[1]);
    hang();
}

void on_go() {
    if (mode == "hang_go" || mode == "stubborn") hang();
    if (mode == "exit_go") std::exit(3);
    if (mode == "traceback_go") {
        // As a crashing interpreter does: a long report, its cause last.
        for (int i = 1; i <= 40; ++i)
            std::fprintf(stderr, "  frame %d of the traceback\n", i);
        std::fprintf(stderr, "ValueError: no shot for this position\n");
        std::exit(1);
    }
    if (mode == "crash_go") std::abort();
    if (mode == "close_output") {
        close(1);
        hang();
    }
    if (mode == "garbage") return reply("hello, referee");
    if (mode == "nan") return reply("BESTSHOT nan 0 0");
    if (mode == "spin7") return reply("BESTSHOT 0.05 -2.1 7");
    if (mode == "python") return reply(good_shot(shot_index) + "\n");
    if (mode == "lone_cr") return reply(good_shot(shot_index) + "\r");
    if (mode == "crlf_late" || mode == "late_digit") {
        reply(good_shot(shot_index));
        usleep(50000);
        return reply(mode == "late_digit" ? "1" : "\r\n");
    }
    if (mode == "cr_then_lf") {
        reply(good_shot(shot_index) + "\r");
        usleep(50000);
        return reply("\n");
    }
    if (mode == "huge") return reply("BESTSHOT 0 7863340619999999615273863512397447168 1");
    if (mode == "deaf_after_8" && ++replies == 8) {
        reply(good_shot(shot_index));
        hang(); // reads nothing more
    }
    if (mode == "half") {
        reply("BESTSHOT 0.05");
        hang();
    }
    // The INFO extension, told and garbled: every shot of these is played.
    if (mode == "info")
        reply("INFO kind draw target 2.375 4.880 weight 0 spin 1 win 0.25 nodes 100 time 0.01\n"
              "INFO kind take-out target 2.4 4.9 stone " +
              std::to_string(shot_index > 0 ? shot_index - 1 : 0) +
              " weight 1.5 spin 0 win 0.625 nodes 12000 time 0.5\n");
    if (mode == "info_long") reply("INFO kind draw" + std::string(300, '0') + "\n");
    if (mode == "info_huge") reply("INFO kind draw " + std::string(200000, 'x') + "\n");
    if (mode == "info_many")
        for (int i = 0; i < 300; ++i)
            reply("INFO kind draw target 2.375 4.880 win 0.5\n");
    if (mode == "info_bad") reply("INFO kind draw win 1.5\n");
    if (mode == "info_order") reply("INFO win 0.5 kind draw\n");
    if (mode == "info_after") {
        reply(good_shot(shot_index) + "\n");
        return reply("INFO kind draw win 0.5\n");
    }
    if (mode == "slow") usleep(300000);
    if (mode == "flood") flood_stderr(256 * 1024);
    reply(good_shot(shot_index));
}

void handle(const std::string& line) {
    if (line == "ISREADY") {
        if (mode == "python") return reply("READYOK\n");
        if (mode == "crlf_late") {
            reply("READYOK");
            usleep(50000);
            return reply("\r\n");
        }
        if (mode == "cr_then_lf") {
            reply("READYOK\r");
            usleep(50000);
            return reply("\n");
        }
        if (mode == "partial_ready") return reply("READY");
        if (mode != "silent_ready") reply("READYOK");
    } else if (line.rfind("POSITION ", 0) == 0) {
        if (mode == "early") reply(good_shot(0));
        if (mode == "sleep_before_go") usleep(1500000);
    } else if (line.rfind("SETSTATE ", 0) == 0) {
        shot_index = std::atoi(line.c_str() + 9);
    } else if (line == "GO") {
        on_go();
    }
}

} // namespace

int main(int argc, char** argv) {
    mode = argc > 1 ? argv[1] : "good";
    note_pid(getpid());
    // Shows in the referee's log which seed this side was given.
    const char* seed = std::getenv("CURLING_SIM_SEED");
    std::fprintf(stderr, "CURLING_SIM_SEED=%s\n", seed ? seed : "(unset)");
    std::fflush(stderr);
    if (mode == "stubborn") {
        // Ignores SIGTERM and leaves a child of its own, as a badly written
        // player might: only SIGKILL to the whole group ends them.
        std::signal(SIGTERM, SIG_IGN);
        pid_t child = fork();
        if (child == 0) hang();
        note_pid(child);
    }
    if (mode == "flood") flood_stderr(4 * 1024 * 1024);
    if (mode == "deaf") hang(); // never reads a command
    if (mode == "escape") {
        leave_behind(false);
        leave_behind(true);
    }
    std::string pending;
    char buf[4096];
    for (;;) {
        ssize_t n = read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        pending.append(buf, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            handle(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}
