#include "referee/game/player_link.h"

#include "referee/game/shot_info.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace referee {

namespace {

// Reads per stream and pump, so a flooding player cannot keep the referee
// from its other streams.
constexpr int MAX_READS_PER_PUMP = 16;
constexpr size_t READ_CHUNK = 65536;

// The most lines and bytes of a player's standard error a message shows.
constexpr size_t SHOWN_STDERR_LINES = 6;
constexpr size_t SHOWN_STDERR_BYTES = 800;

// The longest single sleep of a wait, so that a player's death is noticed
// even when its output stays open (held by a child of its own).
constexpr auto MAX_POLL_STEP = std::chrono::milliseconds(50);

// Reads the player's standard output into its inbox; marks end of file.
void read_output(PlayerLink& link, GameLog* log, int side) {
    char buf[READ_CHUNK];
    for (int i = 0; i < MAX_READS_PER_PUMP; ++i) {
        // While there is room, no more is read than fits: a wait for a reply
        // takes the INFO lines out and so makes room for the rest. A full
        // inbox that no wait empties throws what comes away.
        size_t room = MAX_INBOX_BYTES - std::min(MAX_INBOX_BYTES, link.inbox.size());
        ssize_t n =
            read(link.process.out_fd, buf, room > 0 ? std::min(room, sizeof buf) : sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            link.out_closed = true;
            return;
        }
        std::string_view got(buf, static_cast<size_t>(n));
        if (log) log_protocol(*log, side, '>', got);
        link.inbox.append(got.substr(0, room));
        link.inbox_dropped += got.size() - std::min(room, got.size());
        link.received = Clock::now();
        if (room > 0 && link.inbox.size() >= MAX_INBOX_BYTES) return;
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
        std::string_view got(buf, static_cast<size_t>(n));
        if (log) log_player_stderr(*log, side, got);
        // Only the end is kept: a crash's message comes last.
        link.stderr_tail.append(got.substr(got.size() - std::min(got.size(), MAX_STDERR_TAIL)));
        if (link.stderr_tail.size() > MAX_STDERR_TAIL) {
            link.stderr_tail.erase(0, link.stderr_tail.size() - MAX_STDERR_TAIL);
            link.stderr_cut = true;
        }
        if (got.size() > MAX_STDERR_TAIL) link.stderr_cut = true;
    }
}

// The last lines of the player's standard error as one line for a message:
// each escaped, " | " between them, with a note where to find the rest:
// the log at `log_path`, or none.
std::string tail_note(const PlayerLink& link, const std::string& log_path) {
    std::string_view text = link.stderr_tail;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.empty()) return "; it wrote nothing to its standard error";
    std::vector<std::string_view> lines;
    size_t bytes = 0;
    bool more = link.stderr_cut;
    while (!text.empty()) {
        size_t at = text.rfind('\n');
        std::string_view line = at == std::string_view::npos ? text : text.substr(at + 1);
        if (lines.size() == SHOWN_STDERR_LINES || bytes + line.size() > SHOWN_STDERR_BYTES) {
            if (lines.empty()) lines.push_back(line.substr(line.size() - SHOWN_STDERR_BYTES));
            more = true;
            break;
        }
        lines.push_back(line);
        bytes += line.size();
        text = at == std::string_view::npos ? std::string_view() : text.substr(0, at);
    }
    std::string out = "; the last of its standard error: ";
    for (size_t i = lines.size(); i-- > 0;) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        out += escape_bytes(line);
        if (i > 0) out += " | ";
    }
    if (more) {
        out += log_path.empty() ? " (all of it: play again with --log DIR)"
                                : " (all of it in " + log_path + ")";
    }
    return out;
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

namespace {

// Where one side is in its steps.
struct Progress {
    enum Phase { write, wait_read, wait_reply, done } phase = write;
    size_t step = 0;
    size_t written = 0;        // bytes of the step's command written so far
    bool seen_read = false;    // the command awaiting a reply was seen read
    Clock::duration look_step; // between looks at a pipe no poll event tells about
};

// Skips the line break a reply taken without one may still have had; true
// while a lone CR waits for its LF.
bool skip_line_break(PlayerLink& link) {
    if (!link.line_break_may_follow || link.inbox.empty()) return false;
    bool waiting = false;
    size_t n = line_break_at_start(link.inbox, &waiting);
    if (waiting) return true;
    link.inbox.erase(0, n);
    link.line_break_may_follow = false;
    return false;
}

// Takes the whole INFO lines at the start of the inbox, the last of them
// into `keep` when given (empty for one too long to keep), and skips a line
// too long to keep to its end. True while the inbox may still be the start
// of an INFO line, so that no reply is judged from it yet.
bool take_info_lines(PlayerLink& link, std::optional<std::string>* keep) {
    for (;;) {
        if (link.skipping_info) {
            size_t lf = link.inbox.find('\n');
            if (lf == std::string::npos) {
                link.inbox.clear();
                return true;
            }
            link.inbox.erase(0, lf + 1);
            link.skipping_info = false;
            if (keep) *keep = std::string();
            continue;
        }
        InfoScan scan = scan_info_start(link.inbox);
        if (scan.start == InfoStart::none) return false;
        if (scan.start == InfoStart::partial) {
            if (link.inbox.size() < MAX_INFO_LINE) return true;
            link.skipping_info = true;
            continue;
        }
        if (keep) {
            *keep =
                scan.length > MAX_INFO_LINE ? std::string() : link.inbox.substr(0, scan.length - 1);
        }
        link.inbox.erase(0, scan.length);
    }
}

// INFO lines that came before the command that asks for a reply belong to
// no reply: dropped, and one still coming skipped to its end.
void drop_stale_info(PlayerLink& link) {
    if (take_info_lines(link, nullptr) && !link.inbox.empty()) {
        link.skipping_info = true;
        link.inbox.clear();
    }
}

void next_step(Progress& p, const std::vector<Step>& steps) {
    p = {Progress::write, p.step + 1, 0, false, std::chrono::microseconds(20)};
    if (p.step == steps.size()) p.phase = Progress::done;
}

void finish(Progress& p, StepsOutcome& out, WaitResult result) {
    out.result = result;
    out.step = p.step;
    p.phase = Progress::done;
}

// Takes one side as far through its steps as it can go without waiting.
void advance(GameLinks& links, int side, const std::vector<Step>& steps, Progress& p,
             StepsOutcome& out) {
    PlayerLink& link = links.side[side];
    while (p.phase != Progress::done) {
        const Step& step = steps[p.step];
        if (p.phase == Progress::write) {
            if (p.written == 0) {
                if (link_failed(link)) return finish(p, out, WaitResult::closed);
                if (step.reply) {
                    // Whatever the player wrote before the command that asks
                    // for its reply is no reply to it.
                    pump(links, Clock::duration::zero());
                    bool waiting = skip_line_break(link);
                    if (!waiting && step.info) drop_stale_info(link);
                    if (!waiting && !link.inbox.empty()) {
                        out.reply = {link.inbox, link.received};
                        return finish(p, out, WaitResult::early);
                    }
                }
                if (links.log) log_protocol(*links.log, side, '<', step.command);
            }
            std::string_view rest = std::string_view(step.command).substr(p.written);
            ssize_t n = write(link.process.in_fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return; // its pipe is full: the player is not reading
            if (n < 0) {
                link.in_broken = true; // EPIPE: the player closed its input or ended
                return finish(p, out, WaitResult::closed);
            }
            p.written += static_cast<size_t>(n);
            if (p.written < step.command.size()) continue;
            p.phase = step.wait_read ? Progress::wait_read
                      : step.reply   ? Progress::wait_reply
                                     : Progress::done;
            if (p.phase == Progress::done) next_step(p, steps);
        } else if (p.phase == Progress::wait_read) {
            if (unread_input(link) > 0) {
                if (link_failed(link)) return finish(p, out, WaitResult::closed);
                return;
            }
            if (!step.reply) {
                next_step(p, steps);
                continue;
            }
            p.seen_read = true;
            p.phase = Progress::wait_reply;
        } else {
            bool waiting = skip_line_break(link);
            if (!waiting && step.info && !link.inbox.empty()) {
                // Lines written while the command still sat unread are not
                // about it.
                bool fresh = p.seen_read || unread_input(link) == 0;
                waiting = take_info_lines(link, fresh ? &out.info : nullptr);
            }
            ReplyScan scan = waiting ? ReplyScan{} : step.reply(link.inbox);
            if (scan.state == ReplyState::complete) {
                out.reply = {link.inbox.substr(0, scan.length), link.received};
                link.inbox.erase(0, scan.length);
                link.line_break_may_follow = !out.reply.bytes.ends_with('\n');
                next_step(p, steps);
                continue;
            }
            out.reply = {link.inbox, link.received};
            if (scan.state == ReplyState::illegal || link.inbox_dropped > 0) {
                return finish(p, out, WaitResult::illegal);
            }
            // Bytes at hand while the command still sits unread in the
            // player's pipe were written before the player read it; but a
            // lone CR may be the line break of the reply before, whose LF
            // the player is still writing.
            if (!waiting && !p.seen_read && !link.inbox.empty()) {
                if (unread_input(link) > 0) return finish(p, out, WaitResult::early);
                p.seen_read = true;
            }
            if (link_failed(link)) {
                // Read what the player wrote before it went.
                size_t had = link.inbox.size();
                pump(links, Clock::duration::zero());
                if (link.inbox.size() > had) continue;
                return finish(p, out, WaitResult::closed);
            }
            return;
        }
    }
}

} // namespace

void run_steps(GameLinks& links, const std::vector<Step> (&steps)[2],
               const Clock::time_point (&deadline)[2], StepsOutcome (&out)[2]) {
    Progress progress[2];
    for (int s = 0; s < 2; ++s) {
        out[s] = {};
        progress[s].look_step = std::chrono::microseconds(20);
        if (steps[s].empty()) progress[s].phase = Progress::done;
    }
    for (;;) {
        auto now = Clock::now();
        Clock::time_point wake = now + MAX_POLL_STEP;
        bool busy = false;
        for (int s = 0; s < 2; ++s) {
            Progress& p = progress[s];
            if (p.phase == Progress::done) continue;
            advance(links, s, steps[s], p, out[s]);
            if (p.phase == Progress::done) continue;
            now = Clock::now();
            if (links.cancelled) {
                finish(p, out[s], WaitResult::cancelled);
            } else if (now >= deadline[s]) {
                if (p.phase == Progress::wait_reply) out[s].reply = {links.side[s].inbox, {}};
                finish(p, out[s], WaitResult::timeout);
            } else {
                busy = true;
                wake = std::min(wake, deadline[s]);
                if (p.phase != Progress::wait_reply) {
                    // No poll event says a pipe has been emptied, so look again
                    // after short sleeps, starting small: a waiting player reads
                    // within microseconds.
                    wake = std::min(wake, now + p.look_step);
                    p.look_step = std::min<Clock::duration>(p.look_step * 2, MAX_POLL_STEP);
                }
            }
        }
        if (!busy) return;
        pump(links, wake - Clock::now());
    }
}

std::string describe_closed(GameLinks& links, int side) {
    PlayerLink& link = links.side[side];
    int status = 0;
    // A player that closed its output is usually on its way out: give it a
    // moment, so the record can say how it ended.
    for (int i = 0; i < 20 && !player_has_exited(link.process, &status); ++i)
        usleep(5000);
    // What it wrote to standard error up to its end, some of which the
    // waits may not have read yet.
    if (link.process.err_fd >= 0) drain_stderr(link, links.log, side);
    if (player_has_exited(link.process, &status)) return describe_wait_status(status);
    if (link.out_closed) return "closed its output";
    if (link.in_broken) return "closed its input";
    return "stopped";
}

std::string stderr_note(const GameLinks& links, int side) {
    std::string log_path = links.log && links.log->player_stderr[side].fd >= 0
                               ? links.log->player_stderr[side].path
                               : std::string();
    return tail_note(links.side[side], log_path);
}

std::string silence_note(size_t bytes) {
    if (bytes == 0) {
        return "; no byte came: a program whose output is a pipe may keep its reply in a buffer "
               "until it flushes it (print(..., flush=True), std::endl, fflush(stdout))";
    }
    return "; " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
           " came, not the whole reply";
}

} // namespace referee
