#include "referee/match/match.h"

#include "referee/match/match_plan.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace referee {

namespace {

// A game as a worker hands it over: its record line already made, so that
// the costly part runs on the worker's thread.
struct FinishedGame {
    GameOutcome outcome;
    std::string record_line; // empty for a game cut short
    std::string log_error;
};

// A pipe whose read end becomes readable once anything was written to it.
struct Signal {
    int fd[2] = {-1, -1};
    bool open() { return pipe2(fd, O_CLOEXEC | O_NONBLOCK) == 0; }
    void raise() const {
        char byte = 1;
        ssize_t ignored = write(fd[1], &byte, 1);
        (void)ignored;
    }
    void drain() const {
        char buf[64];
        while (read(fd[0], buf, sizeof buf) > 0) {
        }
    }
    ~Signal() {
        for (int f : fd) {
            if (f >= 0) close(f);
        }
    }
};

// What the workers share with the coordinating thread.
struct Shared {
    std::mutex mutex;
    std::map<int, FinishedGame> finished; // by index, not yet taken
    int workers_done = 0;
};

// A worker: takes the next game to play until there is none or the match
// stops, and hands each over.
void worker(const MatchSetup& setup, const std::vector<int>& to_play, std::atomic<size_t>& next,
            const std::atomic<bool>& stop, int stop_fd, Shared& shared, const Signal& wake) {
    for (;;) {
        if (stop.load()) break;
        size_t slot = next.fetch_add(1);
        if (slot >= to_play.size()) break;
        int index = to_play[slot];
        GameSetup game = setup.game;
        game.rules = match_game_rules(setup.game.rules, index);
        if (!setup.positions.empty()) game.start = match_game_start(setup.positions, index);
        game.cancel_fd = stop_fd;
        if (!game.log_dir.empty()) {
            game.log_tag = "game" + std::to_string(index + 1) + ".";
            if (setup.tag.pairing >= 0)
                game.log_tag =
                    "pairing" + std::to_string(setup.tag.pairing + 1) + "." + game.log_tag;
        }
        GameInMatch where{index, setup.games, match_game_seed(setup.seed, index),
                          game.start ? game.start->hammer : game.rules.first_hammer, setup.tag};
        if (setup.output) setup.output->game_started(where);
        GameRecord record = play_game(game, where.seed);
        FinishedGame done{outcome_of(record), {}, record.log_error};
        if (record.ended_by != EndedBy::interrupted) {
            if (setup.output) setup.output->game_finished(where, record);
            drop_traces(record); // the record line is the same with pictures or without
            done.record_line = match_record_line(record, index, setup.seed, setup.tag);
        }
        {
            std::lock_guard lock(shared.mutex);
            shared.finished.emplace(index, std::move(done));
        }
        wake.raise();
    }
    {
        std::lock_guard lock(shared.mutex);
        ++shared.workers_done;
    }
    wake.raise();
}

// The coordinating side of a match: counts games in the order of their
// index, writes them, runs the test and reports the progress.
struct Coordinator {
    const MatchSetup& setup;
    MatchSummary& summary;
    std::vector<int> to_play;
    size_t next_to_count = 0;   // in `to_play`
    int pairs_known = 0;        // pairs 0 .. pairs_known-1 are all counted
    Pentanomial known_counts{}; // of those pairs
    int stop_after_pair = -1;   // the test was decided on the pairs before this one
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    int total_pairs() const { return (setup.games + 1) / 2; }

    bool counted(int index) const { return index >= setup.games || summary.games.count(index) > 0; }

    // Runs the test on every pair known from the start; true once decided.
    bool advance_test() {
        while (pairs_known < total_pairs() && counted(2 * pairs_known) &&
               counted(2 * pairs_known + 1)) {
            int points = pair_points(summary.games, pairs_known);
            if (points >= 0) ++known_counts[points];
            ++pairs_known;
        }
        if (!setup.sprt || stop_after_pair >= 0) return stop_after_pair >= 0;
        SprtReport report{*setup.sprt, sprt(known_counts, *setup.sprt), pair_count(known_counts),
                          true};
        summary.sprt = report;
        if (report.state.decision == SprtDecision::undecided) return false;
        stop_after_pair = pairs_known;
        return true;
    }

    // Counts one game: into the summary and the record.
    void count(int index, FinishedGame& game) {
        if (setup.record && summary.error.empty()) {
            std::string error = append_record_line(*setup.record, game.record_line);
            if (!error.empty()) {
                // Not counted: the record holds what was counted, and a resumed match plays it.
                summary.error = "--record " + error;
                return;
            }
        }
        if (summary.log_error.empty()) summary.log_error = game.log_error;
        summary.games[index] = std::move(game.outcome);
        ++summary.played;
    }

    // Counts the finished games that are next in order. True when the match
    // is to stop: decided, or the record failed.
    bool count_in_order(std::map<int, FinishedGame>& finished) {
        while (next_to_count < to_play.size()) {
            int index = to_play[next_to_count];
            auto it = finished.find(index);
            if (it == finished.end()) break;
            ++next_to_count;
            bool beyond_decision = stop_after_pair >= 0 && index / 2 >= stop_after_pair;
            if (!beyond_decision && !it->second.record_line.empty()) count(index, it->second);
            finished.erase(it);
            if (!summary.error.empty()) return true;
            if (advance_test()) return true;
        }
        return stop_after_pair >= 0;
    }

    // The interval report of the games counted so far.
    void report_progress(bool last = false) {
        if (!setup.output) return;
        ProgressCounts c;
        c.done = static_cast<int>(summary.games.size());
        c.total = shard_games(setup.shard, setup.games);
        c.played = summary.played;
        c.to_play = static_cast<int>(to_play.size());
        auto now = std::chrono::steady_clock::now();
        c.seconds = std::chrono::duration<double>(now - start).count();
        const RunAround& around = setup.around;
        c.run_played = around.played_before + c.played;
        c.run_to_play = around.played_before + c.to_play + around.to_play_after;
        c.run_seconds = std::chrono::duration<double>(now - around.start.value_or(start)).count();
        setup.output->interval_report(c, setup.tag, summary.games, last);
    }
};

} // namespace

MatchSummary run_match(const MatchSetup& setup) {
    MatchSummary summary;
    for (const RecordedGame& g : setup.recorded) {
        if (g.index < setup.games) summary.games[g.index] = g.outcome;
    }
    Coordinator c{setup, summary, {}};
    for (int i = 0; i < setup.games; ++i) {
        if (shard_holds(setup.shard, i) && summary.games.count(i) == 0) c.to_play.push_back(i);
    }
    if (c.advance_test() || c.to_play.empty()) return summary;

    Signal stop_signal, wake;
    if (!stop_signal.open() || !wake.open()) {
        summary.error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return summary;
    }
    std::atomic<bool> stop{false};
    std::atomic<size_t> next{0};
    Shared shared;
    int workers = std::max(1, std::min<int>(setup.concurrency, static_cast<int>(c.to_play.size())));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back(worker, std::cref(setup), std::cref(c.to_play), std::ref(next),
                             std::cref(stop), stop_signal.fd[0], std::ref(shared), std::cref(wake));
    }
    auto stop_all = [&] {
        stop.store(true);
        stop_signal.raise(); // every running game ends its players and returns
    };

    c.report_progress();
    std::map<int, FinishedGame> finished;
    for (bool all_done = false; !all_done;) {
        // The interrupt pipe is never drained, so it is watched until seen once.
        pollfd fds[2] = {{wake.fd[0], POLLIN, 0}, {setup.interrupt_fd, POLLIN, 0}};
        bool watch_interrupt = setup.interrupt_fd >= 0 && !summary.interrupted;
        int ready = poll(fds, watch_interrupt ? 2 : 1, 1000);
        if (ready > 0 && (fds[1].revents & POLLIN) && !summary.interrupted) {
            summary.interrupted = true;
            stop_all();
        }
        wake.drain();
        {
            std::lock_guard lock(shared.mutex);
            finished.merge(shared.finished);
            all_done = shared.workers_done == workers;
        }
        if (!summary.interrupted && !stop.load() && c.count_in_order(finished)) stop_all();
        c.report_progress();
    }
    for (std::thread& t : threads)
        t.join();
    // After an interruption, games that finished out of order still count:
    // they carry their index, so a resumed match skips them.
    if (summary.interrupted) {
        for (auto& [index, game] : finished) {
            if (!game.record_line.empty() && summary.error.empty()) c.count(index, game);
        }
    }
    c.report_progress(true);
    return summary;
}

} // namespace referee
