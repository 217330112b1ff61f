/*
 * Starts a program on pipes, gathers what it writes and turns its end into a status. The
 * constructor wires the streams and keeps this side's ends, pump and drain move output into the
 * two text members, and reap stores the status. finish alternates reap and pump until the streams
 * close, the child is gone or the limit passes. A descriptor of -1 means closed, and a pid_ of -1
 * that nothing was started.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace test_process {

namespace {

// This process's environment with `spawn`'s changes: its own settings first,
// and neither the names it unsets nor the ones it sets taken from here.
std::vector<std::string> child_environment(const Spawn& spawn) {
    std::vector<std::string> env = spawn.set_env;
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> dropped = spawn.unset_env;
    for (const std::string& entry : spawn.set_env)
        dropped.push_back(name_of(entry));
    // Names are compared whole: with A=1 set, an inherited A=0 is skipped while AB=2 stays.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::find(dropped.begin(), dropped.end(), name_of(entry)) == dropped.end())
            env.push_back(entry);
    }
    return env;
}

// The null-terminated array of pointers into `words` that exec wants.
std::vector<char*> c_array(std::vector<std::string>& words) {
    // The pointers reach into the strings themselves, so `words` must outlive the array and stay
    // unchanged while it is used.
    std::vector<char*> out;
    for (std::string& w : words)
        out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

// Closes `fd` once: it reads -1 afterwards.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

} // namespace

ChildProcess::ChildProcess(const Spawn& spawn) {
    // Close-on-exec, so that no other child started meanwhile holds these
    // pipes open; the copies made onto the child's streams are not.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (spawn.close_stdin)
        posix_spawn_file_actions_addclose(&actions, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (spawn.stdout_file.empty())
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, spawn.stdout_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!spawn.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, spawn.cwd.c_str());

    std::vector<std::string> args = spawn.args, env = child_environment(spawn);
    std::vector<char*> argv = c_array(args), envp = c_array(env);
    if (args.empty() ||
        posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);

    stdin_read_end_ = in[0];
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    // The child has its own copies of these writing ends; left open here, they would keep read
    // from ever reporting end of file.
    close(out[1]);
    close(err[1]);
    if (!spawn.stdout_file.empty()) close_fd(out_); // nothing will come
}

ChildProcess::~ChildProcess() {
    // Trying reap first avoids signalling a pid already collected; SIGKILL cannot be caught, so
    // the blocking wait can follow it.
    if (pid_ > 0 && !reap(false)) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    for (int* fd : {&in_, &out_, &err_, &stdin_read_end_})
        close_fd(*fd);
}

bool ChildProcess::write(const std::string& text) {
    // A short count and an error both give false, as does a call after close_input, when in_ is
    // -1.
    return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::close_input() {
    close_fd(in_);
}

void ChildProcess::close_output() {
    close_fd(out_);
}

std::string ChildProcess::unread_input() {
    // Without O_NONBLOCK an empty pipe whose writing end is open would block the read. The bytes
    // are taken out of the pipe, at most 4096 a call.
    fcntl(stdin_read_end_, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    ssize_t n = read(stdin_read_end_, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void ChildProcess::signal(int signal) {
    if (pid_ > 0 && !reap(false)) kill(pid_, signal); // never a reaped pid, reused maybe
}

void ChildProcess::pump(int timeout_ms) {
    // poll skips a negative descriptor and leaves its revents 0, so a closed stream can stay in
    // the array.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return;
    int* fd[2] = {&out_, &err_};
    std::string* text[2] = {&out_text_, &err_text_};
    for (int i = 0; i < 2; ++i) {
        if (*fd[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        ssize_t n = read(*fd[i], buffer, sizeof buffer);
        if (n > 0)
            text[i]->append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            close_fd(*fd[i]);
    }
}

void ChildProcess::drain() {
    int* fd[2] = {&out_, &err_};
    std::string* text[2] = {&out_text_, &err_text_};
    for (int i = 0; i < 2; ++i) {
        if (*fd[i] < 0) continue;
        // Another process may still hold the writing end, so an emptied pipe has to return an
        // error here instead of waiting for more.
        fcntl(*fd[i], F_SETFL, O_NONBLOCK);
        char buffer[4096];
        ssize_t n;
        while ((n = read(*fd[i], buffer, sizeof buffer)) > 0)
            text[i]->append(buffer, static_cast<size_t>(n));
        close_fd(*fd[i]);
    }
}

bool ChildProcess::reap(bool block) {
    // waitpid can collect a child only once, so later calls are answered from the stored status.
    if (status_ >= 0) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 256; // 256: ended by a signal
    return true;
}

Finished ChildProcess::finish(std::chrono::milliseconds limit) {
    Finished done;
    if (pid_ <= 0) return done;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A grandchild may hold the streams open past the child's end: once the
    // child has gone, what it wrote is all waiting in the pipes.
    while (out_ >= 0 || err_ >= 0) {
        if (reap(false)) {
            drain();
            break;
        }
        // Tested after reap, so a child already found ended in this pass is not reported as timed
        // out.
        if (std::chrono::steady_clock::now() > deadline) {
            done.timed_out = true;
            kill(pid_, SIGKILL);
            break;
        }
        pump(100);
    }
    reap(true);
    done.out = out_text_;
    done.err = err_text_;
    // Exit status 3 stays 3, while the 256 that reap stores for a signal becomes -1.
    done.status = status_ <= 255 ? status_ : -1;
    return done;
}

Finished run(const Spawn& spawn, std::chrono::milliseconds limit) {
    ChildProcess child(spawn);
    // A program that reads its input to the end would otherwise wait until the limit.
    child.close_input();
    return child.finish(limit);
}

} // namespace test_process
