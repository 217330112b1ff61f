// The end-to-end tests' one way to run a program: a child process with pipes
// on its three standard streams, what it writes collected as it comes, and
// its exit status. POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_process {

// What to start, and how.
struct Spawn {
    std::vector<std::string> args;      // the program first; a name without a slash is
                                        // looked up on the PATH
    std::vector<std::string> set_env;   // NAME=value, ahead of this process's environment
    std::vector<std::string> unset_env; // names of this process's environment left out
    std::string cwd;                    // empty: this process's working directory
    bool close_stdin = false;           // the child starts with no standard input at all
    std::string stdout_file;            // its standard output goes to this file instead
                                        // (out() stays empty); empty: a pipe
};

// A child's streams and status once it has ended.
struct Finished {
    std::string out, err;
    int status = -1;        // exit status, or -1 when it did not exit normally
    bool timed_out = false; // still running at the limit, and killed
};

// One running child. Its standard input is a pipe this side writes; the
// reading end is kept open here too, so that bytes the child never read can
// be looked at and a write never fails because the child has gone.
class ChildProcess {
  public:
    explicit ChildProcess(const Spawn& spawn);
    ~ChildProcess(); // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether the program could be started at all.
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // One write of `text` to the child's standard input; false when it was
    // not written whole.
    bool write(const std::string& text);
    // Ends the child's standard input.
    void close_input();
    // Closes the reading end of the child's standard output, as a reader
    // that has gone away would.
    void close_output();
    // Bytes still waiting in the child's standard input.
    std::string unread_input();
    // Sends `signal` to the child while it runs.
    void signal(int signal);

    // Moves whatever the child has written into out() and err(), waiting at
    // most `timeout_ms` for the first bytes.
    void pump(int timeout_ms);
    const std::string& out() const { return out_text_; }
    const std::string& err() const { return err_text_; }

    // Collects the child's output until it has ended (both streams closed,
    // or the child gone and what it left read), then reaps it. Past `limit`
    // it is killed and the result says so.
    Finished finish(std::chrono::milliseconds limit);

  private:
    // Reads what is waiting on both streams without blocking.
    void drain();
    // Reaps the child if it has ended; whether it has.
    bool reap(bool block);

    pid_t pid_ = -1;
    int status_ = -1;
    int in_ = -1, out_ = -1, err_ = -1, stdin_read_end_ = -1;
    std::string out_text_, err_text_;
};

// Runs a program to its end with its standard input at its end at once.
Finished run(const Spawn& spawn, std::chrono::milliseconds limit = std::chrono::minutes(10));

} // namespace test_process
