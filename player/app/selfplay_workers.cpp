#include "app/selfplay_workers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handlers: the stop request, and a byte on the pipe that
// wakes the parent's wait for it and for every worker that ends.
volatile sig_atomic_t g_stop = 0;
int g_wake[2] = {-1, -1};

void wake() {
    const int saved = errno;
    const char byte = 1;
    (void)!write(g_wake[1], &byte, 1);
    errno = saved;
}

void on_stop(int signal) {
    g_stop = signal;
    wake();
}

void on_child(int) {
    wake();
}

// What a worker shares with the parent: its count of positions, and the
// line on why it failed.
struct WorkerSlot {
    std::atomic<uint64_t> done{0};
    char error[512] = {};
};
static_assert(std::atomic<uint64_t>::is_always_lock_free,
              "the count is shared between processes, which needs it lock-free");

sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : STOP_SIGNALS)
        sigaddset(&set, s);
    sigaddset(&set, SIGCHLD);
    return set;
}

// In a new worker, before it runs any work: the default actions back (a
// stop signal ends it at once), none of the parent's pipe, and, where the
// system offers it, an end with the parent even when the parent is killed.
void become_worker(pid_t parent, const sigset_t& blocked) {
    for (int s : STOP_SIGNALS)
        std::signal(s, SIG_DFL);
    std::signal(SIGCHLD, SIG_DFL);
    close(g_wake[0]);
    close(g_wake[1]);
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
    if (getppid() != parent) _exit(1); // the parent already gone
}

// Runs one worker's share and writes its part; the process's exit status.
int worker_main(uint64_t index, const std::string& part, const WorkerTask& task, WorkerSlot& slot) {
    std::vector<float> out;
    std::string error;
    if (task(index, slot.done, out, error) && write_part(part, out, error)) return 0;
    std::snprintf(slot.error, sizeof slot.error, "%s", error.c_str());
    return 1;
}

// The line on a worker that ended in failure.
std::string failure_line(uint64_t index, int status, const WorkerSlot& slot) {
    if (slot.error[0]) return slot.error;
    if (WIFSIGNALED(status))
        return "worker " + std::to_string(index) + " ended by signal " +
               std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "worker " + std::to_string(index) + " failed";
}

} // namespace

void install_stop_handlers() {
    if (pipe(g_wake) != 0) return; // no pipe: the signals keep their default actions
    for (int fd : g_wake) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction stop {};
    stop.sa_handler = on_stop;
    sigemptyset(&stop.sa_mask);
    for (int s : STOP_SIGNALS)
        sigaction(s, &stop, nullptr);
    struct sigaction child {};
    child.sa_handler = on_child;
    child.sa_flags = SA_NOCLDSTOP;
    sigemptyset(&child.sa_mask);
    sigaction(SIGCHLD, &child, nullptr);
}

int stop_signal() {
    return g_stop;
}

void die_by_signal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

RunOutcome run_workers(const OutputFiles& files, uint64_t expected, const WorkerTask& task,
                       ProgressPrinter& progress) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const size_t jobs = files.parts.size();
    RunOutcome outcome;
    void* shared = mmap(nullptr, jobs * sizeof(WorkerSlot), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        outcome.end = RunEnd::failed;
        outcome.errors.push_back(std::string("shared memory for the workers: ") +
                                 std::strerror(errno));
        return outcome;
    }
    WorkerSlot* slots = static_cast<WorkerSlot*>(shared);
    for (size_t k = 0; k < jobs; ++k)
        new (&slots[k]) WorkerSlot;

    // The handled signals wait while a worker is made, so that none reaches
    // a worker before it has its default actions back.
    const sigset_t blocked = handled_signals();
    const pid_t parent = getpid();
    std::vector<pid_t> running(jobs, -1);
    size_t left = 0;
    for (size_t k = 0; k < jobs && !g_stop; ++k) {
        sigset_t before;
        sigprocmask(SIG_BLOCK, &blocked, &before);
        const pid_t pid = fork();
        if (pid == 0) {
            become_worker(parent, blocked);
            _exit(worker_main(k, files.parts[k], task, slots[k]));
        }
        const int saved = errno;
        sigprocmask(SIG_SETMASK, &before, nullptr);
        if (pid < 0) {
            outcome.end = RunEnd::failed;
            outcome.errors.push_back(std::string("starting a worker: ") + std::strerror(saved));
            break;
        }
        running[k] = pid;
        ++left;
    }

    bool stopping = false;
    for (;;) {
        for (size_t k = 0; k < jobs; ++k) {
            int status = 0;
            if (running[k] < 0 || waitpid(running[k], &status, WNOHANG) != running[k]) continue;
            running[k] = -1;
            --left;
            const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            // Workers this side ended are not failures of their own.
            if (!clean && !(stopping && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)) {
                outcome.end = RunEnd::failed;
                outcome.errors.push_back(failure_line(k, status, slots[k]));
            }
        }
        if (!stopping && (g_stop || outcome.end == RunEnd::failed)) {
            stopping = true;
            for (pid_t pid : running)
                if (pid > 0) kill(pid, SIGTERM);
        }
        if (left == 0) break;
        outcome.positions = 0;
        for (size_t k = 0; k < jobs; ++k)
            outcome.positions += slots[k].done.load(std::memory_order_relaxed);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!stopping) show_selfplay_progress(progress, outcome.positions, expected, seconds);
        // Woken by a worker's end or a stop request, else when the next
        // progress line is due.
        const double wait = std::clamp(progress.next - seconds, 0.01, 1.0);
        pollfd p{g_wake[0], POLLIN, 0};
        poll(&p, g_wake[0] >= 0 ? 1 : 0, static_cast<int>(wait * 1000));
        char drain[64];
        while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
        }
    }
    outcome.positions = 0;
    for (size_t k = 0; k < jobs; ++k)
        outcome.positions += slots[k].done.load(std::memory_order_relaxed);
    if (g_stop) outcome.end = RunEnd::stopped;
    munmap(shared, jobs * sizeof(WorkerSlot));
    return outcome;
}
