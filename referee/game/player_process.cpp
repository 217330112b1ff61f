#include "referee/game/player_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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

} // namespace

StartResult start_player(const std::vector<std::string>& words, uint64_t sim_seed,
                         PlayerProcess& out) {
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
    int in[2], outp[2], err[2], exec_report[2];
    if (pipe2(in, O_CLOEXEC) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
    if (pipe2(outp, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return {false, std::string("pipe: ") + std::strerror(errno)};
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]), close(outp[0]), close(outp[1]);
        return {false, std::string("pipe: ") + std::strerror(errno)};
    }
    if (pipe2(exec_report, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]), close(outp[0]), close(outp[1]), close(err[0]), close(err[1]);
        return {false, std::string("pipe: ") + std::strerror(errno)};
    }

    pid_t pid = fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (dup2(in[0], 0) >= 0 && dup2(outp[1], 1) >= 0 && dup2(err[1], 2) >= 0) {
            execve(program.c_str(), argv.data(), envp.data());
        }
        int e = errno;
        ssize_t ignored = write(exec_report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    int fork_errno = errno;
    close(in[0]), close(outp[1]), close(err[1]), close(exec_report[1]);
    if (pid < 0) {
        close(in[1]), close(outp[0]), close(err[0]), close(exec_report[0]);
        return {false, std::string("fork: ") + std::strerror(fork_errno)};
    }
    // Also set from this side, so the group exists before anyone signals it.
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
    set_nonblocking(out.in_fd);
    set_nonblocking(out.out_fd);
    set_nonblocking(out.err_fd);
    if (n > 0) {
        end_player(out, 0);
        return {false, program + ": " + std::strerror(exec_errno)};
    }
    return {true, {}};
}

bool player_has_exited(const PlayerProcess& p, int* wait_status) {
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
    close_fd(p.in_fd); // a well-behaved player ends on end of input
    if (p.pid > 0 && !p.reaped && !p.asked_to_end) {
        // The leader is not reaped until `end_player`, so its pid stays the
        // group's and the signal cannot reach anyone else's processes.
        kill(-p.pid, SIGTERM);
    }
    p.asked_to_end = true;
}

void end_player(PlayerProcess& p, int grace_ms) {
    ask_player_to_end(p);
    if (p.pid > 0 && !p.reaped) {
        for (int waited = 0; waited < grace_ms && !player_has_exited(p, nullptr); waited += 5) {
            sleep_ms(5);
        }
        kill(-p.pid, SIGKILL); // whatever is left of the group, the leader's children included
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
