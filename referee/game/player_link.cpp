#include "referee/game/player_link.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace referee {

namespace {

// Reads per stream and pump, so a flooding player cannot keep the referee
// from its other streams.
constexpr int MAX_READS_PER_PUMP = 16;
constexpr size_t READ_CHUNK = 65536;

// The longest single sleep of a wait, so that a player's death is noticed
// even when its output stays open (held by a child of its own).
constexpr auto MAX_POLL_STEP = std::chrono::milliseconds(50);

// Reads the player's standard output into its inbox; marks end of file.
void read_output(PlayerLink& link, GameLog* log, int side) {
    char buf[READ_CHUNK];
    for (int i = 0; i < MAX_READS_PER_PUMP; ++i) {
        ssize_t n = read(link.process.out_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            link.out_closed = true;
            return;
        }
        std::string_view got(buf, static_cast<size_t>(n));
        if (log) log_protocol(*log, side, '>', got);
        size_t room = MAX_INBOX_BYTES - std::min(MAX_INBOX_BYTES, link.inbox.size());
        link.inbox.append(got.substr(0, room));
        link.inbox_dropped += got.size() - std::min(room, got.size());
        link.received = Clock::now();
    }
}

// Copies the player's standard error to the log (or nowhere); closes the
// pipe at its end of file.
void drain_stderr(PlayerLink& link, GameLog* log, int side) {
    char buf[READ_CHUNK];
    for (int i = 0; i < MAX_READS_PER_PUMP; ++i) {
        ssize_t n = read(link.process.err_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            close(link.process.err_fd);
            link.process.err_fd = -1;
            return;
        }
        if (log) log_player_stderr(*log, side, std::string_view(buf, static_cast<size_t>(n)));
    }
}

// Bytes written to the player and not yet read by it.
int unread_input(const PlayerLink& link) {
    int n = 0;
    if (ioctl(link.process.in_fd, FIONREAD, &n) != 0) return 0;
    return n;
}

bool link_failed(const PlayerLink& link) {
    return link.out_closed || link.in_broken || player_has_exited(link.process, nullptr);
}

} // namespace

void pump(GameLinks& links, Clock::duration timeout) {
    pollfd fds[5];
    int owner[5]; // side*2 + stream (0 output, 1 standard error); -1 the cancel pipe
    int count = 0;
    if (links.cancel_fd >= 0) {
        fds[count] = {links.cancel_fd, POLLIN, 0};
        owner[count++] = -1;
    }
    for (int s = 0; s < 2; ++s) {
        PlayerLink& link = links.side[s];
        if (link.process.out_fd >= 0 && !link.out_closed) {
            fds[count] = {link.process.out_fd, POLLIN, 0};
            owner[count++] = s * 2;
        }
        if (link.process.err_fd >= 0) {
            fds[count] = {link.process.err_fd, POLLIN, 0};
            owner[count++] = s * 2 + 1;
        }
    }
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::max(timeout, Clock::duration::zero()))
                  .count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    int ready = ppoll(fds, static_cast<nfds_t>(count), &ts, nullptr);
    if (ready <= 0) return;
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (owner[i] < 0) {
            links.cancelled = true; // left unread, so every game sharing the pipe sees it
            continue;
        }
        int s = owner[i] / 2;
        if (owner[i] % 2 == 0) {
            read_output(links.side[s], links.log, s);
        } else {
            drain_stderr(links.side[s], links.log, s);
        }
    }
}

WaitResult send_command(GameLinks& links, int side, std::string_view line,
                        Clock::time_point deadline, bool wait_read) {
    PlayerLink& link = links.side[side];
    if (links.log) log_protocol(*links.log, side, '<', line);
    if (link_failed(link)) return WaitResult::closed;
    std::string_view rest = line;
    while (!rest.empty()) {
        ssize_t n = write(link.process.in_fd, rest.data(), rest.size());
        if (n > 0) {
            rest.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            link.in_broken = true; // EPIPE: the player closed its input or ended
            return WaitResult::closed;
        }
        // Its pipe is full: the player is not reading.
        if (Clock::now() >= deadline) return WaitResult::timeout;
        pump(links, std::min<Clock::duration>(MAX_POLL_STEP, deadline - Clock::now()));
        if (links.cancelled) return WaitResult::cancelled;
    }
    if (!wait_read) return WaitResult::ok;
    // No poll event says a pipe has been emptied, so look again after short
    // sleeps, starting small: a waiting player reads within microseconds.
    auto step = std::chrono::microseconds(20);
    while (unread_input(link) > 0) {
        if (link_failed(link)) return WaitResult::closed;
        if (links.cancelled) return WaitResult::cancelled;
        auto now = Clock::now();
        if (now >= deadline) return WaitResult::timeout;
        pump(links, std::min<Clock::duration>(step, deadline - now));
        step = std::min<std::chrono::microseconds>(step * 2, MAX_POLL_STEP);
    }
    return WaitResult::ok;
}

Reply wait_reply(GameLinks& links, int side, ReplyState (*classify)(std::string_view),
                 Clock::time_point deadline) {
    PlayerLink& link = links.side[side];
    Reply reply;
    auto finish = [&](WaitResult result) {
        reply.result = result;
        reply.bytes = link.inbox;
        reply.at = link.received;
        link.inbox.clear();
        return reply;
    };
    for (;;) {
        ReplyState state = link.inbox_dropped ? ReplyState::illegal : classify(link.inbox);
        if (state == ReplyState::illegal) return finish(WaitResult::illegal);
        if (state == ReplyState::complete) {
            // Whole, unless more bytes follow at once.
            size_t size = link.inbox.size();
            pump(links, REPLY_SETTLE);
            if (link.inbox.size() == size) return finish(WaitResult::ok);
            continue;
        }
        if (links.cancelled) return finish(WaitResult::cancelled);
        if (link_failed(link)) {
            // Read what the player wrote before it went.
            pump(links, Clock::duration::zero());
            if (!link.inbox.empty() && classify(link.inbox) == ReplyState::complete) continue;
            return finish(WaitResult::closed);
        }
        auto now = Clock::now();
        if (now >= deadline) return finish(WaitResult::timeout);
        pump(links, std::min<Clock::duration>(MAX_POLL_STEP, deadline - now));
    }
}

std::string describe_closed(const PlayerLink& link) {
    int status = 0;
    // A player that closed its output is usually on its way out: give it a
    // moment, so the record can say how it ended.
    for (int i = 0; i < 20 && !player_has_exited(link.process, &status); ++i)
        usleep(5000);
    if (player_has_exited(link.process, &status)) return describe_wait_status(status);
    if (link.out_closed) return "closed its output";
    if (link.in_broken) return "closed its input";
    return "stopped";
}

} // namespace referee
