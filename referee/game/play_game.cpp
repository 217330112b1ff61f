#include "referee/game/play_game.h"

#include "curling/physics.h"
#include "curling/rng.h"
#include "referee/game/game_log.h"
#include "referee/game/player_link.h"
#include "referee/game/reply_reader.h"
#include "referee/game/shot_play.h"
#include "referee/game/start_position.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>

namespace referee {

namespace {

using Seconds = std::chrono::duration<double>;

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

// The shot limit and the game's time of side `s`: a seat's own, else the rules'.
double shot_limit_of(const GameSetup& setup, int s) {
    return setup.seats[s] ? setup.seats[s]->shot_limit : setup.rules.shot_limit;
}

double time_budget_of(const GameSetup& setup, int s) {
    return setup.seats[s] ? setup.seats[s]->time_budget : setup.rules.time_budget;
}

// Tells the seats served in the referee how the game stands.
void tell_seats(const Game& g, bool over) {
    for (const LocalSeat* seat : g.setup.seats)
        if (seat && seat->on_progress) seat->on_progress(g.record, over);
}

Fault make_fault(Side side, FaultKind kind, std::string detail, std::string_view received) {
    return {side, kind, std::move(detail), escape_bytes(received)};
}

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

// The fault for a failed wait on a player, `limit` seconds long, for `what`
// ("READYOK", "its reply to GO", "it to read SCORE"); none for ok and
// cancelled. `form` is the reply awaited, for a player that got it wrong, and
// `asked` the command that asks for it.
std::optional<Fault> fault_of(Game& g, Side side, WaitResult result, FaultKind on_timeout,
                              double limit, const std::string& what, std::string_view received = {},
                              const char* form = "", const char* asked = "") {
    switch (result) {
    case WaitResult::ok:
    case WaitResult::cancelled:
        return std::nullopt;
    case WaitResult::timeout: {
        // A reply awaited in vain ("it to read ..." awaits no reply): say
        // whether anything of it came.
        bool reply = *form && what.rfind("it to read", 0) != 0;
        const LocalSeat* seat = g.setup.seats[index_of(side)];
        std::string note = !reply                           ? std::string()
                           : seat && seat->describe_silence ? "; " + seat->describe_silence()
                                                            : silence_note(received.size());
        return make_fault(side, on_timeout, "waited " + seconds_text(limit) + " for " + what + note,
                          received);
    }
    case WaitResult::illegal:
        return make_fault(side, FaultKind::illegal_reply,
                          std::string("not a well-formed reply; ") + form, received);
    case WaitResult::early:
        return make_fault(side, FaultKind::illegal_reply,
                          std::string("bytes before ") + asked +
                              ", which they would answer: a reply comes after its command; " + form,
                          received);
    case WaitResult::closed:
        return make_fault(side, FaultKind::process_ended,
                          describe_closed(g.links, index_of(side)) +
                              " while the referee waited for " + what +
                              stderr_note(g.links, index_of(side)),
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

// NEWGAME, SENDINFO and ISREADY to both, then READYOK from both, each
// player on its own: one that does not read or reply uses up only its own
// startup limit. SENDINFO asks for INFO lines before each BESTSHOT of the
// game, an extension that players of the plain protocol ignore.
bool start_game(Game& g) {
    double limit = g.setup.rules.startup_limit;
    auto deadline = Clock::now() + to_duration(limit);
    const std::vector<Step> opening = {{"NEWGAME\n", true, nullptr},
                                       {"SENDINFO\n", true, nullptr},
                                       {"ISREADY\n", false, scan_readyok}};
    std::vector<Step> steps[2] = {opening, opening};
    // A game from a start position past the first end tells each player the
    // score so far as the protocol can: the whole lead as the first end's
    // SCORE, which a player keeps as it keeps any end's. A player that sums
    // its ends' scores then knows the lead it plays for.
    const std::optional<StartPosition>& start = g.setup.start;
    if (start && start->end > 0 && start->score[0] != start->score[1]) {
        const int ends = ends_to_play(g.setup.rules, start).ends;
        for (int s = 0; s < 2; ++s) {
            steps[s].push_back({setstate_command(0, 0, ends, false), true, nullptr});
            steps[s].push_back(
                {score_command(start->score[s], start->score[1 - s]), true, nullptr});
        }
    }
    StepsOutcome out[2];
    run_steps(g.links, steps, {deadline, deadline}, out);
    std::vector<Fault> faults;
    for (int s = 0; s < 2; ++s) {
        if (out[s].result == WaitResult::cancelled) return false;
        auto f = fault_of(g, static_cast<Side>(s), out[s].result, FaultKind::no_readyok, limit,
                          out[s].step == 0   ? "it to read NEWGAME"
                          : out[s].step == 1 ? "it to read SENDINFO"
                          : out[s].step == 2 ? "READYOK"
                                             : "it to read the score so far",
                          out[s].reply.bytes, READYOK_FORM, "ISREADY");
        if (f) faults.push_back(*f);
    }
    if (faults.empty()) return true;
    conclude_with_faults(g.record, std::move(faults));
    return false;
}

// TIME <seconds left in the game> <seconds for this shot>, in milliseconds
// rounded down so a player never reads more than it has; an extension that
// players of the plain protocol ignore as an unknown command.
std::string time_command(double game_left, double shot_limit) {
    auto ms = [](double s) {
        char text[32];
        const double v = std::floor(std::max(0.0, s) * 1000.0) / 1000.0;
        auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
        return std::string(text, r.ptr);
    };
    return "TIME " + ms(game_left) + ' ' + ms(shot_limit) + '\n';
}

// One delivery: the commands, the reply, the shot. False when the game ended.
// The turn's time runs from the write of its first command, POSITION, so a
// player that takes its time before it reads GO pays for it.
bool play_delivery(Game& g, GameState& state, EndRecord& end, int shot_number) {
    const GameRules& rules = g.setup.rules;
    Side side = side_to_deliver(end.hammer, shot_number);
    int s = index_of(side);

    double shot_limit = shot_limit_of(g.setup, s);
    double limit = std::min(shot_limit, g.budget_left[s]);
    FaultKind on_timeout =
        shot_limit <= g.budget_left[s] ? FaultKind::shot_time_limit : FaultKind::time_budget;
    std::vector<Step> steps[2];
    steps[s] = {{position_command(state), true, nullptr},
                {setstate_command(shot_number, end.number, ends_to_play(rules, g.setup.start).ends,
                                  side == end.hammer),
                 true, nullptr},
                {time_command(g.budget_left[s], limit), true, nullptr},
                {"GO\n", false, scan_bestshot, true}};
    auto turn_start = Clock::now();
    auto deadline = turn_start + to_duration(limit);
    StepsOutcome out[2];
    run_steps(g.links, steps, {deadline, deadline}, out);
    const StepsOutcome& o = out[s];
    auto fail = [&](std::optional<Fault> f) {
        if (f) {
            note(g, std::string("fault of ") + letter(side) + ": " + f->detail);
            conclude_with_faults(g.record, {*f});
        } else {
            conclude_interrupted(g.record);
        }
        return false;
    };
    auto charge = [&](Clock::time_point until) {
        double seconds = std::max(0.0, Seconds(until - turn_start).count());
        g.budget_left[s] -= seconds;
        g.record.time_used[s] += seconds;
        return seconds;
    };
    if (o.result != WaitResult::ok) {
        // A turn that ends in a fault still used its time, up to the fault.
        charge(Clock::now());
        static const char* const what[] = {"it to read POSITION", "it to read SETSTATE",
                                           "it to read TIME", "its reply to GO"};
        return fail(fault_of(g, side, o.result, on_timeout, limit,
                             what[std::min<size_t>(o.step, 3)], o.reply.bytes, BESTSHOT_FORM,
                             "GO"));
    }
    double seconds = charge(o.reply.at);
    BestShot best = read_bestshot(o.reply.bytes);
    if (!best.legal) {
        return fail(make_fault(side, FaultKind::illegal_reply,
                               std::string(best.error) + "; " + BESTSHOT_FORM, o.reply.bytes));
    }

    ShotRecord shot;
    shot.number = shot_number;
    shot.side = side;
    shot.reply = escape_bytes(o.reply.bytes);
    shot.vector = best.vector;
    shot.seconds = seconds;
    if (o.info) shot.info = parse_info_line(*o.info);
    GameState before = state;
    play_shot(state, best.vector, rules.spread, g.rng, g.setup.keep_traces, shot);
    if (rules.free_guard_zone) shot.free_guard_zone_restored = apply_free_guard_zone(before, state);
    std::copy(std::begin(state.stones), std::end(state.stones), shot.stones.begin());
    end.shots.push_back(std::move(shot));
    tell_seats(g, false);
    return true;
}

// SCORE to both players after an end, each on its own deadline. Mid-game a
// player must read it like any command; after the last end nothing depends
// on it any more.
bool send_scores(Game& g, const EndRecord& end, bool last) {
    double limit = last ? std::min(1.0, g.setup.rules.shot_limit) : g.setup.rules.shot_limit;
    auto deadline = Clock::now() + to_duration(limit);
    std::vector<Step> steps[2];
    for (int s = 0; s < 2; ++s) {
        steps[s] = {{score_command(end.points[s], end.points[1 - s]), true, nullptr}};
    }
    StepsOutcome out[2];
    run_steps(g.links, steps, {deadline, deadline}, out);
    if (last) return true;
    std::vector<Fault> faults;
    for (int s = 0; s < 2; ++s) {
        if (out[s].result == WaitResult::cancelled) {
            conclude_interrupted(g.record);
            return false;
        }
        auto f = fault_of(g, static_cast<Side>(s), out[s].result, FaultKind::shot_time_limit, limit,
                          "it to read SCORE");
        if (f) faults.push_back(*f);
    }
    if (faults.empty()) return true;
    conclude_with_faults(g.record, std::move(faults));
    return false;
}

void play_ends(Game& g) {
    GameRecord& r = g.record;
    const std::optional<StartPosition>& start = r.start;
    EndsToPlay to_play = ends_to_play(r.rules, start);
    Side hammer = start ? start->hammer : r.rules.first_hammer;
    if (start) r.total = start->score;
    tell_seats(g, false);
    for (int e = start ? start->end : 0;
         !game_is_over(to_play.ends, to_play.extra_ends, e, r.total[0], r.total[1]); ++e) {
        bool first = start && r.ends.empty();
        r.ends.push_back({});
        EndRecord& end = r.ends.back();
        end.number = e;
        end.hammer = hammer;
        GameState state = first ? start_state(*start) : empty_end_state(e);
        for (int shot = state.shot_index; shot < 16; ++shot) {
            if (!play_delivery(g, state, end, shot)) return;
        }
        EndScore score = score_end(state, hammer);
        end.points = {score.a, score.b};
        end.complete = true;
        for (int s = 0; s < 2; ++s)
            r.total[s] += end.points[s];
        tell_seats(g, false);
        note(g, "end " + std::to_string(e) + " scored A " + std::to_string(score.a) + " B " +
                    std::to_string(score.b));
        bool last = game_is_over(to_play.ends, to_play.extra_ends, e + 1, r.total[0], r.total[1]);
        if (!send_scores(g, end, last)) return;
        hammer = next_hammer(hammer, score.a, score.b);
    }
    r.ended_by = EndedBy::score;
    r.result = r.total[0] > r.total[1]   ? Result::a_wins
               : r.total[1] > r.total[0] ? Result::b_wins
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
    record.players = setup.names;
    record.seed = seed;
    for (Side side : {Side::A, Side::B})
        record.player_seeds[index_of(side)] = player_seed(seed, side);
    record.rules = setup.rules;
    record.start = setup.start;

    GameLog log;
    log.cap = setup.log_cap;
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
    for (int s = 0; s < 2; ++s) {
        StartResult started = setup.seats[s]
                                  ? setup.seats[s]->start(links.side[s].process)
                                  : start_player(setup.words[s], record.player_seeds[s],
                                                 links.side[s].process, setup.end_grace_ms);
        if (!started.started) {
            start_faults.push_back(
                make_fault(static_cast<Side>(s), FaultKind::failed_to_start, started.error, {}));
        }
    }

    Game game{setup, record, links};
    physics::seed_rng(game.rng, seed);
    for (int s = 0; s < 2; ++s)
        game.budget_left[s] = time_budget_of(setup, s);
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
        end_player(link.process);
    close_game_log(log);
    record.log_error = log.error;
    tell_seats(game, true);
    return record;
}

} // namespace referee
