#include "referee/game/play_game.h"

#include "curling/physics.h"
#include "curling/rng.h"
#include "referee/game/game_log.h"
#include "referee/game/player_link.h"
#include "referee/game/reply_reader.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>

namespace referee {

namespace {

using Seconds = std::chrono::duration<double>;

// Frames asked for first when traces are kept; a longer shot is played again.
constexpr int FIRST_TRACE_CAPACITY = 1024;

// A player that is gone makes writes fail with EPIPE; the signal would end
// the referee instead. Ignoring it is process-wide, and done once.
void ignore_sigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

Clock::duration to_duration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(Seconds(std::max(0.0, seconds)));
}

// A game in progress.
struct Game {
    const GameSetup& setup;
    GameRecord& record;
    GameLinks& links;
    physics::Rng rng{};
    double budget_left[2] = {0.0, 0.0};
};

Fault make_fault(Side side, FaultKind kind, std::string detail, std::string_view received) {
    return {side, kind, std::move(detail), escape_bytes(received)};
}

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

// The fault for a failed wait on a player, `limit` seconds long, for `what`
// ("READYOK", "its reply to GO", "it to read SCORE"); none for ok and cancelled.
std::optional<Fault> fault_of(Game& g, Side side, WaitResult result, FaultKind on_timeout,
                              double limit, const std::string& what,
                              std::string_view received = {}) {
    switch (result) {
    case WaitResult::ok:
    case WaitResult::cancelled:
        return std::nullopt;
    case WaitResult::timeout:
        return make_fault(side, on_timeout, "waited " + seconds_text(limit) + " for " + what,
                          received);
    case WaitResult::illegal:
        return make_fault(side, FaultKind::illegal_reply, "not a well-formed reply", received);
    case WaitResult::closed:
        return make_fault(side, FaultKind::process_ended,
                          describe_closed(g.links.side[index_of(side)]) +
                              " while the referee waited for " + what,
                          received);
    }
    return std::nullopt;
}

// Ends the game on the faults found at one moment: one player at fault loses,
// both at once make it void.
void conclude_with_faults(GameRecord& r, std::vector<Fault> faults) {
    r.faults = std::move(faults);
    if (r.faults.size() >= 2) {
        r.result = Result::void_game;
        r.ended_by = EndedBy::both_failed;
    } else {
        r.result = r.faults[0].side == Side::A ? Result::b_wins : Result::a_wins;
        r.ended_by = EndedBy::fault;
    }
    for (const Fault& f : r.faults) {
        if (f.kind == FaultKind::failed_to_start) {
            r.result = Result::void_game; // nobody played: no one wins that
            r.ended_by = EndedBy::failed_to_start;
        }
    }
}

void conclude_interrupted(GameRecord& r) {
    r.result = Result::void_game;
    r.ended_by = EndedBy::interrupted;
}

void note(Game& g, const std::string& text) {
    log_note(*g.links.log, text);
}

// NEWGAME and ISREADY to both, then READYOK from both, all within the one
// startup limit. Waiting on one side after the other with a shared deadline
// judges both as if at once, since the other's bytes are read all the while.
bool start_game(Game& g) {
    auto deadline = Clock::now() + to_duration(g.setup.rules.startup_limit);
    std::optional<Fault> fault[2];
    double limit = g.setup.rules.startup_limit;
    auto step = [&](int s, WaitResult r, const std::string& what, std::string_view got = {}) {
        if (r == WaitResult::cancelled) return false;
        fault[s] = fault_of(g, static_cast<Side>(s), r, FaultKind::no_readyok, limit, what, got);
        return true;
    };
    for (int s = 0; s < 2; ++s) {
        WaitResult r = send_command(g.links, s, "NEWGAME\n", deadline, true);
        if (!step(s, r, "it to read NEWGAME")) return false;
    }
    for (int s = 0; s < 2; ++s) {
        if (fault[s]) continue;
        WaitResult r = send_command(g.links, s, "ISREADY\n", deadline, false);
        if (!step(s, r, "it to read ISREADY")) return false;
    }
    for (int s = 0; s < 2; ++s) {
        if (fault[s]) continue;
        Reply reply = wait_reply(g.links, s, classify_readyok, deadline);
        if (!step(s, reply.result, "READYOK", reply.bytes)) return false;
    }
    std::vector<Fault> faults;
    for (auto& f : fault) {
        if (f) faults.push_back(*f);
    }
    if (faults.empty()) return true;
    conclude_with_faults(g.record, std::move(faults));
    return false;
}

// Plays the delivered vector on `state`, keeping the motion when asked.
void play_shot(Game& g, GameState& state, ShotVector vector, ShotRecord& shot) {
    float spread = g.setup.rules.spread;
    int result;
    if (g.setup.keep_traces) {
        GameState state_copy = state;
        physics::Rng rng_copy = g.rng;
        shot.trace.resize(FIRST_TRACE_CAPACITY);
        result = physics::simulate(&state, vector, spread, g.rng, shot.trace.data(),
                                   FIRST_TRACE_CAPACITY);
        if (result > FIRST_TRACE_CAPACITY) {
            // Again from the same state and draws, with room for all of it.
            state = state_copy;
            g.rng = rng_copy;
            shot.trace.resize(static_cast<size_t>(result));
            result = physics::simulate(&state, vector, spread, g.rng, shot.trace.data(), result);
        }
        shot.trace.resize(static_cast<size_t>(std::max(0, result)));
    } else {
        result = physics::simulate(&state, vector, spread, g.rng, nullptr, 0);
    }
    if (result < 0) {
        // Cannot happen for a finite vector; should it, the stone is not played.
        state.stones[shot.number] = {0.0f, 0.0f};
        state.shot_index = shot.number + 1;
    }
}

// One delivery: the commands, the reply, the shot. False when the game ended.
bool play_delivery(Game& g, GameState& state, EndRecord& end, int shot_number) {
    const GameRules& rules = g.setup.rules;
    Side side = side_to_deliver(end.hammer, shot_number);
    int s = index_of(side);
    auto fail = [&](std::optional<Fault> f) {
        if (f) {
            note(g, std::string("fault of ") + letter(side) + ": " + f->detail);
            conclude_with_faults(g.record, {*f});
        } else {
            conclude_interrupted(g.record);
        }
        return false;
    };

    auto read_deadline = Clock::now() + to_duration(rules.shot_limit);
    WaitResult r = send_command(g.links, s, position_command(state), read_deadline, true);
    if (r != WaitResult::ok) {
        return fail(fault_of(g, side, r, FaultKind::shot_time_limit, rules.shot_limit,
                             "it to read POSITION"));
    }
    r = send_command(g.links, s,
                     setstate_command(shot_number, end.number, rules.ends, side == end.hammer),
                     read_deadline, true);
    if (r != WaitResult::ok) {
        return fail(fault_of(g, side, r, FaultKind::shot_time_limit, rules.shot_limit,
                             "it to read SETSTATE"));
    }

    double limit = std::min(rules.shot_limit, g.budget_left[s]);
    FaultKind on_timeout =
        rules.shot_limit <= g.budget_left[s] ? FaultKind::shot_time_limit : FaultKind::time_budget;
    auto go = Clock::now();
    r = send_command(g.links, s, "GO\n", go + to_duration(limit), false);
    if (r != WaitResult::ok) return fail(fault_of(g, side, r, on_timeout, limit, "it to read GO"));
    Reply reply = wait_reply(g.links, s, classify_bestshot, go + to_duration(limit));
    if (reply.result != WaitResult::ok) {
        return fail(
            fault_of(g, side, reply.result, on_timeout, limit, "its reply to GO", reply.bytes));
    }
    double seconds = std::max(0.0, Seconds(reply.at - go).count());
    g.budget_left[s] -= seconds;
    (side == Side::A ? g.record.time_used_a : g.record.time_used_b) += seconds;
    BestShot best = read_bestshot(reply.bytes);
    if (!best.legal) {
        return fail(make_fault(side, FaultKind::illegal_reply, best.error, reply.bytes));
    }

    ShotRecord shot;
    shot.number = shot_number;
    shot.side = side;
    shot.reply = escape_bytes(reply.bytes);
    shot.vector = best.vector;
    shot.seconds = seconds;
    GameState before = state;
    play_shot(g, state, best.vector, shot);
    if (rules.free_guard_zone) shot.free_guard_zone_restored = apply_free_guard_zone(before, state);
    std::copy(std::begin(state.stones), std::end(state.stones), shot.stones.begin());
    end.shots.push_back(std::move(shot));
    return true;
}

// SCORE to both players after an end. Mid-game a player must read it like
// any command; after the last end nothing depends on it any more.
bool send_scores(Game& g, const EndRecord& end, bool last) {
    auto deadline = Clock::now() + to_duration(last ? std::min(1.0, g.setup.rules.shot_limit)
                                                    : g.setup.rules.shot_limit);
    std::vector<Fault> faults;
    for (int s = 0; s < 2; ++s) {
        int mine = s == 0 ? end.points_a : end.points_b;
        int theirs = s == 0 ? end.points_b : end.points_a;
        WaitResult r = send_command(g.links, s, score_command(mine, theirs), deadline, true);
        if (last) continue;
        if (r == WaitResult::cancelled) {
            conclude_interrupted(g.record);
            return false;
        }
        auto f = fault_of(g, static_cast<Side>(s), r, FaultKind::shot_time_limit,
                          g.setup.rules.shot_limit, "it to read SCORE");
        if (f) faults.push_back(*f);
    }
    if (faults.empty()) return true;
    conclude_with_faults(g.record, std::move(faults));
    return false;
}

void play_ends(Game& g) {
    GameRecord& r = g.record;
    Side hammer = r.rules.first_hammer;
    for (int e = 0; !game_is_over(r.rules.ends, r.rules.extra_ends, e, r.total_a, r.total_b); ++e) {
        r.ends.push_back({});
        EndRecord& end = r.ends.back();
        end.number = e;
        end.hammer = hammer;
        GameState state = empty_end_state(e);
        for (int shot = 0; shot < 16; ++shot) {
            if (!play_delivery(g, state, end, shot)) return;
        }
        EndScore score = score_end(state, hammer);
        end.points_a = score.a;
        end.points_b = score.b;
        end.complete = true;
        r.total_a += score.a;
        r.total_b += score.b;
        note(g, "end " + std::to_string(e) + " scored A " + std::to_string(score.a) + " B " +
                    std::to_string(score.b));
        bool last = game_is_over(r.rules.ends, r.rules.extra_ends, e + 1, r.total_a, r.total_b);
        if (!send_scores(g, end, last)) return;
        hammer = next_hammer(hammer, score.a, score.b);
    }
    r.ended_by = EndedBy::score;
    r.result = r.total_a > r.total_b   ? Result::a_wins
               : r.total_b > r.total_a ? Result::b_wins
                                       : Result::draw;
}

} // namespace

uint64_t player_seed(uint64_t game_seed, Side side) {
    // Kept below 2^63, so a reader that takes the variable as signed still can.
    return physics::mix_seed(game_seed ^ (side == Side::A ? 0xa11ce5eedULL : 0xb0b5eedULL)) >> 1;
}

GameRecord play_game(const GameSetup& setup, uint64_t seed) {
    ignore_sigpipe();
    GameRecord record;
    record.player_a = setup.name_a;
    record.player_b = setup.name_b;
    record.seed = seed;
    record.player_seed_a = player_seed(seed, Side::A);
    record.player_seed_b = player_seed(seed, Side::B);
    record.rules = setup.rules;

    GameLog log;
    std::string log_error;
    if (!open_game_log(log, setup.log_dir, setup.log_tag, log_error)) {
        record.result = Result::void_game;
        record.ended_by = EndedBy::failed_to_start;
        record.error = log_error;
        return record;
    }
    GameLinks links;
    links.log = &log;
    links.cancel_fd = setup.cancel_fd;

    std::vector<Fault> start_faults;
    const std::vector<std::string>* words[2] = {&setup.words_a, &setup.words_b};
    for (int s = 0; s < 2; ++s) {
        uint64_t sim_seed = s == 0 ? record.player_seed_a : record.player_seed_b;
        StartResult started = start_player(*words[s], sim_seed, links.side[s].process);
        if (!started.started) {
            start_faults.push_back(
                make_fault(static_cast<Side>(s), FaultKind::failed_to_start, started.error, {}));
        }
    }

    Game game{setup, record, links};
    physics::seed_rng(game.rng, seed);
    game.budget_left[0] = game.budget_left[1] = setup.rules.time_budget;
    if (!start_faults.empty()) {
        conclude_with_faults(record, std::move(start_faults));
    } else if (start_game(game)) {
        play_ends(game);
    } else if (record.faults.empty()) {
        conclude_interrupted(record);
    }
    note(game, "game over");

    // Both are asked first, so their grace periods run side by side.
    for (PlayerLink& link : links.side)
        ask_player_to_end(link.process);
    for (PlayerLink& link : links.side)
        end_player(link.process, setup.end_grace_ms);
    close_game_log(log);
    return record;
}

} // namespace referee
