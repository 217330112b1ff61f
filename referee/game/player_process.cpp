#include "referee/game/player_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace referee {

namespace {

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// The program to run: as given when it holds a slash, else the first
// executable file of that name along PATH, as a shell finds it. Done before
// fork, since the child may only make async-signal-safe calls.
std::string find_program(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Sleeps for `ms` milliseconds, restarting after signals.
void sleep_ms(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Retries waitpid after signals.
pid_t wait_retrying(pid_t pid, int* status, int flags) {
    pid_t r;
    do {
        r = waitpid(pid, status, flags);
    } while (r < 0 && errno == EINTR);
    return r;
}

// ---- The keeper. It runs in a forked copy of a referee that may have many
// threads, so from fork on only async-signal-safe calls: no allocation, no
// locks, nothing buffered.

void on_child_signal(int) {}

// Closes every descriptor from 3 up but `a` and `b` (both 3 or more).
void close_all_but(int a, int b) {
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    auto close_span = [](unsigned lo, unsigned hi) {
        if (lo > hi) return;
        if (close_range(lo, hi, 0) == 0) return;
        rlimit limit{};
        unsigned top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                           ? static_cast<unsigned>(limit.rlim_cur)
                           : 65536u;
        for (unsigned fd = lo; fd <= hi && fd < top; ++fd)
            close(static_cast<int>(fd));
    };
    close_span(3, static_cast<unsigned>(a) - 1);
    close_span(static_cast<unsigned>(a) + 1, static_cast<unsigned>(b) - 1);
    close_span(static_cast<unsigned>(b) + 1, ~0u);
}

// Sends `sig` to every child of the keeper and to the group each one leads.
// A child is not reaped before the keeper waits for it, so none of these
// ids can have been taken by a process of someone else's.
void signal_children(int sig) {
    int fd = open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[1024];
    long pid = 0;
    bool in_number = false;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] >= '0' && buf[i] <= '9') {
                pid = pid * 10 + (buf[i] - '0');
                in_number = true;
            } else if (in_number) {
                kill(static_cast<pid_t>(pid), sig);
                kill(static_cast<pid_t>(-pid), sig);
                pid = 0;
                in_number = false;
            }
        }
    }
    if (in_number) {
        kill(static_cast<pid_t>(pid), sig);
        kill(static_cast<pid_t>(-pid), sig);
    }
    close(fd);
}

bool has_exited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Reaps the orphans of the tree that have ended, leaving the player itself
// unreaped, so that its process group id stays reserved.
void reap_orphans(pid_t player) {
    for (;;) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0 ||
            info.si_pid == player) {
            return;
        }
        waitpid(info.si_pid, nullptr, WNOHANG);
    }
}

// Exits as the player did: with its status, or by its signal.
[[noreturn]] void exit_as(int status) {
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        kill(getpid(), sig);
        _exit(128 + sig);
    }
    _exit(0);
}

// What the keeper needs, all made before fork.
struct KeeperPlan {
    const char* program;
    char** argv;
    char** envp;
    int in, out, err; // the player's ends of its pipes
    int control;      // read end: end of file asks the keeper to end the player
    int report;       // write end: errno when the player cannot be run
    int grace_ms;
};

// The keeper's life: start the player, wait for it to end or for the
// referee's word, end the whole tree, and exit as the player did.
[[noreturn]] void run_keeper(const KeeperPlan& k) {
    setpgid(0, 0);
    // The keeper ends when its control pipe says so, never by a signal meant
    // for the referee or the player.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        sigaction(sig, &ignore, nullptr);
    struct sigaction child {};
    child.sa_handler = on_child_signal;
    sigemptyset(&child.sa_mask);
    sigaction(SIGCHLD, &child, nullptr);
    sigset_t only_child;
    sigemptyset(&only_child);
    sigaddset(&only_child, SIGCHLD);
    sigprocmask(SIG_SETMASK, &only_child, nullptr);
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    if (dup2(k.in, 0) < 0 || dup2(k.out, 1) < 0 || dup2(k.err, 2) < 0) {
        int e = errno;
        ssize_t ignored = write(k.report, &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    close_all_but(k.control, k.report);

    pid_t player = fork();
    if (player == 0) {
        // The streams are already in place: the keeper moved them to 0, 1 and 2.
        setpgid(0, 0);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
            sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        close(k.control);
        execve(k.program, k.argv, k.envp);
        int e = errno;
        ssize_t ignored = write(k.report, &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    if (player < 0) {
        int e = errno;
        ssize_t ignored = write(k.report, &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    setpgid(player, player); // also from this side, so the group exists before anyone signals it
    close(k.report);
    // The player's streams are the player's alone: a copy held here would
    // hide the end of file of a player that closes its output.
    close(0), close(1), close(2);

    sigset_t during_wait;
    sigemptyset(&during_wait);
    bool asked = false;
    while (!has_exited(player)) {
        reap_orphans(player);
        pollfd control{k.control, POLLIN, 0};
        if (ppoll(&control, 1, nullptr, &during_wait) > 0) {
            char buf[64];
            ssize_t n = read(k.control, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                asked = true;
                break;
            }
        }
    }
    if (asked) {
        kill(-player, SIGTERM);
        signal_children(SIGTERM);
        timespec step{0, 5000000L};
        for (int waited = 0; waited < k.grace_ms && !has_exited(player); waited += 5)
            nanosleep(&step, nullptr);
    }
    // Whatever is left of the tree: the player's group, and every child of
    // the keeper, again and again, as the children of those that die become
    // the keeper's, until there is none.
    kill(-player, SIGKILL);
    int player_status = 0;
    for (;;) {
        signal_children(SIGKILL);
        int status = 0;
        pid_t r = waitpid(-1, &status, WNOHANG);
        if (r == player) player_status = status;
        if (r > 0 || (r < 0 && errno == EINTR)) continue;
        if (r < 0) break; // no child left
        timespec step{0, 1000000L};
        nanosleep(&step, nullptr);
    }
    exit_as(player_status);
}

} // namespace

StartResult start_player(const std::vector<std::string>& words, uint64_t sim_seed,
                         PlayerProcess& out, int grace_ms) {
    out = PlayerProcess{};
    if (words.empty()) return {false, "empty command"};
    std::string program = find_program(words[0]);
    if (program.empty()) return {false, words[0] + ": command not found"};

    // Everything the child needs is built here, before fork.
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::string seed_entry = "CURLING_SIM_SEED=" + std::to_string(sim_seed);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "CURLING_SIM_SEED=", 17) != 0) envp.push_back(*e);
    }
    envp.push_back(seed_entry.data());
    envp.push_back(nullptr);

    // Every descriptor is close-on-exec, so no child inherits another
    // player's pipe (which would hide that pipe's end of file).
    int fds[5][2];
    int made = 0;
    for (; made < 5; ++made) {
        if (pipe2(fds[made], O_CLOEXEC) != 0) break;
    }
    if (made < 5) {
        std::string error = std::string("pipe: ") + std::strerror(errno);
        for (int i = 0; i < made; ++i)
            close(fds[i][0]), close(fds[i][1]);
        return {false, error};
    }
    auto& [in, outp, err, exec_report, control] = fds;
    KeeperPlan plan{program.c_str(), argv.data(), envp.data(),    in[0],   outp[1],
                    err[1],          control[0],  exec_report[1], grace_ms};

    pid_t pid = fork();
    if (pid == 0) run_keeper(plan);
    int fork_errno = errno;
    close(in[0]), close(outp[1]), close(err[1]), close(exec_report[1]), close(control[0]);
    if (pid < 0) {
        close(in[1]), close(outp[0]), close(err[0]), close(exec_report[0]), close(control[1]);
        return {false, std::string("fork: ") + std::strerror(fork_errno)};
    }
    setpgid(pid, pid);

    int exec_errno = 0;
    ssize_t n;
    do {
        n = read(exec_report[0], &exec_errno, sizeof exec_errno);
    } while (n < 0 && errno == EINTR);
    close(exec_report[0]);

    out.pid = pid;
    out.in_fd = in[1];
    out.out_fd = outp[0];
    out.err_fd = err[0];
    out.control_fd = control[1];
    out.grace_ms = grace_ms;
    set_nonblocking(out.in_fd);
    set_nonblocking(out.out_fd);
    set_nonblocking(out.err_fd);
    if (n > 0) {
        end_player(out);
        return {false, program + ": " + std::strerror(exec_errno)};
    }
    return {true, {}};
}

bool player_has_exited(const PlayerProcess& p, int* wait_status) {
    if (p.local) return false;
    if (p.pid <= 0) return true;
    if (p.reaped) {
        if (wait_status) *wait_status = p.wait_status;
        return true;
    }
    siginfo_t info{};
    if (waitid(P_PID, p.pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != p.pid) {
        return false;
    }
    if (wait_status) {
        *wait_status = info.si_code == CLD_EXITED ? (info.si_status & 0xff) << 8 : info.si_status;
    }
    return true;
}

void ask_player_to_end(PlayerProcess& p) {
    close_fd(p.in_fd);      // a well-behaved player ends on end of input
    close_fd(p.control_fd); // and its keeper ends whatever is left
    p.asked_to_end = true;
}

void end_player(PlayerProcess& p) {
    ask_player_to_end(p);
    if (p.pid > 0 && !p.reaped) {
        // The keeper needs the grace period and a moment to end the tree; one
        // that takes far longer is stuck, and is ended itself.
        int patience_ms = p.grace_ms + 10000;
        for (int waited = 0; waited < patience_ms && !player_has_exited(p, nullptr);) {
            int step = waited < 50 ? 1 : 5;
            sleep_ms(step);
            waited += step;
        }
        if (!player_has_exited(p, nullptr)) kill(p.pid, SIGKILL);
        int status = 0;
        if (wait_retrying(p.pid, &status, 0) == p.pid) p.wait_status = status;
        p.reaped = true;
    }
    close_fd(p.out_fd);
    close_fd(p.err_fd);
}

std::string describe_wait_status(int wait_status) {
    if (WIFEXITED(wait_status))
        return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status)) {
        int sig = WTERMSIG(wait_status);
        const char* name = sigdescr_np(sig); // unlike strsignal, safe on several threads
        return "killed by signal " + std::to_string(sig) +
               (name ? std::string(" (") + name + ")" : "");
    }
    return "ended";
}

} // namespace referee
