// curling-selfplay-data: plays games of the search against itself on the
// simulator library and writes, for every shot of every end, the position
// before the shot and what the end finally scored, as one NumPy .npy file of
// float32 rows that training/ reads. Several worker processes play at once,
// each with its own copy of the library loaded (the library serialises its
// callers behind one lock, so threads would gain nothing).
#include "app/options.h"
#include "app/selfplay_npy.h"
#include "app/selfplay_output.h"
#include "app/selfplay_progress.h"
#include "app/selfplay_workers.h"
#include "eval/win_table.h"
#include "model/end_rules.h"
#include "model/output.h"
#include "search/play_out.h"
#include "search/search.h"
#include "sim/simulator_api.h"

#include "curling/rules.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One row of the output, as the .npy file holds it.
constexpr int32_t SELF_PLAY_COLUMNS = 37;
struct SelfPlayRecord {
    float stones[32]; // x y of slot 0..15; 0 0 when not delivered or not in play
    float shot;       // stones delivered before this shot
    float hammer;     // 1 when the side to deliver has the hammer
    float lead;       // the hammer's lead before this end
    float end;        // the end, counted from 0
    float result;     // the hammer's points in this end
};
static_assert(sizeof(SelfPlayRecord) == SELF_PLAY_COLUMNS * sizeof(float));

SelfPlayRecord make_record(const GameState& state, int32_t hammer_lead) {
    SelfPlayRecord r{};
    for (int32_t i = 0; i < 16; ++i) {
        if (!stone_in_play(state, i)) continue;
        r.stones[2 * i] = state.stones[i].x;
        r.stones[2 * i + 1] = state.stones[i].y;
    }
    r.shot = static_cast<float>(state.shot_index);
    r.hammer = static_cast<float>(state.shot_index & 1);
    r.lead = static_cast<float>(hammer_lead);
    r.end = static_cast<float>(state.current_end);
    return r;
}

// The strategies' diagnostic lines have nowhere to go here.
struct Silent final : Output {
    bool reply(const char*) override { return true; }
    void diagnostic(std::string_view, std::string_view) override {}
};

struct DataOptions {
    uint64_t games = 10;
    uint64_t jobs = 1;
    uint64_t seed = 1;
    double explore = 0.15; // share of shots the play-out policy chooses instead
    std::string out;
    std::string playouts_of; // rows to value by play-outs instead of playing games
    uint64_t playouts = 64;
};

// The whole of `text` as a count; a sign, a fraction or trailing letters
// are refused rather than read in part.
bool read_count(std::string_view text, uint64_t& value) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return !text.empty() && r.ec == std::errc{} && r.ptr == end;
}

// The whole of `text` as a share from 0 to 1.
bool read_share(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return !text.empty() && r.ec == std::errc{} && r.ptr == end && value >= 0.0 && value <= 1.0;
}

// This program's own options, the search's that it passes on, and those of
// the player that do nothing here: every shot is the search's, its work set
// by --nodes, on one thread in each worker.
const std::vector<std::string> OWN_OPTIONS = {"--games", "--jobs",        "--seed",    "--explore",
                                              "--out",   "--playouts-of", "--playouts"};
const std::vector<std::string> SEARCH_OPTIONS = {"--nodes", "--spread", "--eval", "--search",
                                                 "--game-time"};
const std::vector<std::string> IDLE_OPTIONS = {"--threads", "--think", "--strategy"};

// Reads the command line: this program's options into `o`, the search's
// through the player's own option table into `options`. Unlike the player, which
// a server may start with arguments of its own, this program refuses any
// argument it does not know, naming the option meant when one is near, so
// that a mistyped option does not quietly run the defaults.
bool parse_data_options(int argc, char** argv, DataOptions& o, PlayerOptions& options,
                        std::string& error) {
    // The search's options, set once this program's own have been read.
    std::vector<std::pair<const PlayerOption*, std::string_view>> search_values;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view name = arg, value;
        const size_t eq = arg.find('=');
        const bool has_value = arg.starts_with("--") && eq != std::string_view::npos;
        if (has_value) name = arg.substr(0, eq), value = arg.substr(eq + 1);
        const std::string key(name);
        const auto known = [&](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), key) != list.end();
        };
        if (known(IDLE_OPTIONS)) {
            const char* why = key == "--threads"
                                  ? "each of the --jobs processes plays on one thread"
                              : key == "--think" ? "the work per shot is --nodes (default 10000)"
                                                 : "every shot is the search's";
            error = key + " has no effect here: " + why;
            return false;
        }
        if (!known(OWN_OPTIONS) && !known(SEARCH_OPTIONS)) {
            std::vector<std::string> all = OWN_OPTIONS;
            all.insert(all.end(), SEARCH_OPTIONS.begin(), SEARCH_OPTIONS.end());
            const std::string meant = nearest_option(name, all);
            error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") +
                    std::string(arg) + (meant.empty() ? "" : " (did you mean " + meant + "?)") +
                    "; --help lists the options";
            return false;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                error = key + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (known(SEARCH_OPTIONS)) {
            search_values.emplace_back(find_player_option(key), value);
            continue;
        }
        bool ok = true;
        if (key == "--games")
            ok = read_count(value, o.games) && o.games > 0;
        else if (key == "--jobs")
            ok = read_count(value, o.jobs) && o.jobs > 0 && o.jobs <= 256;
        else if (key == "--seed")
            ok = read_count(value, o.seed);
        else if (key == "--explore")
            ok = read_share(value, o.explore);
        else if (key == "--playouts")
            ok = read_count(value, o.playouts) && o.playouts > 0 && o.playouts <= 100000;
        else if (key == "--playouts-of")
            o.playouts_of = value;
        else
            o.out = value;
        if (!ok) {
            const char* want = key == "--explore"    ? "a share from 0 to 1"
                               : key == "--jobs"     ? "a whole number from 1 to 256"
                               : key == "--playouts" ? "a whole number from 1 to 100000"
                               : key == "--seed"     ? "a whole number"
                                                     : "a whole number above 0";
            error = key + " " + std::string(value) + ": " + want;
            return false;
        }
    }
    if (o.out.empty()) {
        error = "--out FILE.npy is required";
        return false;
    }
    for (const auto& [option, value] : search_values) {
        std::string why;
        if (!option->set(value, options, why)) {
            error = refused_value(*option, value, why);
            return false;
        }
    }
    return true;
}

// One game of 10 regular ends (and up to the extra ends a tie allows),
// both sides played by the search, a share `explore` of the shots chosen by
// the play-out policy so that the positions spread wider than the search's
// own line. Appends one record per shot, counting each in `done`.
void play_game(const SimulatorApi& api, const PlayerOptions& options, double explore,
               SearchRng& rng, std::vector<SelfPlayRecord>& records, uint64_t& sims,
               std::atomic<uint64_t>& done) {
    constexpr int32_t ENDS = 10;
    Silent silent;
    SearchPlayer player[2];
    int32_t scores[2][10] = {};
    int32_t lead[2] = {0, 0}; // each team's lead
    int32_t hammer_team = static_cast<int32_t>(rng.next() & 1);
    for (int32_t t = 0; t < 2; ++t) {
        player[t].settings = options.settings;
        new_search_game(player[t]);
    }
    // The rule book's end of the game; team 0's lead stands for the totals.
    for (int32_t end = 0; !physics::game_is_over(ENDS, WIN_TABLE_EXTRA_ENDS, end, lead[0], 0);
         ++end) {
        const size_t first = records.size();
        GameState state{};
        set_regular_ends(state, ENDS);
        state.current_end = end;
        while (state.shot_index < 16) {
            // Odd slots are the hammer's.
            const int32_t team = (state.shot_index & 1) ? hammer_team : 1 - hammer_team;
            std::memcpy(state.end_scores, scores[team], sizeof state.end_scores);
            set_has_hammer(state, team == hammer_team);
            records.push_back(make_record(state, lead[hammer_team]));
            ShotVector vec{};
            if (rng.uniform() < explore)
                vec = rollout_shot(api, state, rng);
            else
                search_shot(api, state, player[team], vec, silent);
            play_shot(api, state, vec, options.settings.spread, sims);
            done.fetch_add(1, std::memory_order_relaxed);
        }
        const int32_t points = end_points(state, 1); // the hammer's
        for (size_t i = first; i < records.size(); ++i)
            records[i].result = static_cast<float>(points);
        if (end < 10) {
            scores[hammer_team][end] = points;
            scores[1 - hammer_team][end] = -points;
        }
        lead[hammer_team] += points;
        lead[1 - hammer_team] -= points;
        int32_t team_points[2] = {};
        team_points[points > 0 ? hammer_team : 1 - hammer_team] = points > 0 ? points : -points;
        hammer_team = physics::next_hammer(hammer_team, team_points[0], team_points[1]);
    }
}

// Loads the library in a worker, with the simulator's seed set first.
bool load_worker_simulator(const DataOptions& o, uint64_t index, SimulatorApi& api,
                           std::string& error) {
    const std::string sim_seed = std::to_string(o.seed * 1000003ull + index);
    setenv("CURLING_SIM_SEED", sim_seed.c_str(), 1);
    if (load_simulator(api)) return true;
    error = "failed to load CurlingSimulator.dll";
    return false;
}

// A self-play worker: its share of the games, one record per shot.
bool play_games(const DataOptions& o, const PlayerOptions& options, uint64_t index,
                std::atomic<uint64_t>& done, std::vector<float>& out, std::string& error) {
    SimulatorApi api;
    if (!load_worker_simulator(o, index, api, error)) return false;
    const uint64_t games = o.games / o.jobs + (index < o.games % o.jobs ? 1 : 0);
    SearchRng rng{o.seed * 0x9E3779B97F4A7C15ull + index};
    std::vector<SelfPlayRecord> records;
    uint64_t sims = 0;
    for (uint64_t g = 0; g < games; ++g)
        play_game(api, options, o.explore, rng, records, sims, done);
    const float* f = reinterpret_cast<const float*>(records.data());
    out.assign(f, f + records.size() * SELF_PLAY_COLUMNS);
    return true;
}

// A play-out worker: for its share of `rows`, the hammer's points in each of
// o.playouts play-outs of the end by the search's play-out policy.
bool play_outs(const DataOptions& o, const PlayerOptions& options, uint64_t index,
               const std::vector<float>& rows, std::atomic<uint64_t>& done, std::vector<float>& out,
               std::string& error) {
    SimulatorApi api;
    if (!load_worker_simulator(o, index, api, error)) return false;
    const uint64_t n = rows.size() / SELF_PLAY_COLUMNS;
    const uint64_t first = n * index / o.jobs, last = n * (index + 1) / o.jobs;
    SearchRng rng{o.seed * 0x9E3779B97F4A7C15ull + index};
    uint64_t sims = 0;
    for (uint64_t r = first; r < last; ++r) {
        const float* row = rows.data() + r * SELF_PLAY_COLUMNS;
        GameState start{};
        set_regular_ends(start, 10);
        start.shot_index = static_cast<int32_t>(row[32]);
        for (int32_t i = 0; i < 16; ++i)
            start.stones[i] = {row[2 * i], row[2 * i + 1]};
        for (uint64_t k = 0; k < o.playouts; ++k) {
            GameState s = start;
            play_out_end(api, s, options.settings.spread, rng, sims);
            out.push_back(static_cast<float>(end_points(s, 1)));
        }
        done.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

// The rows to value by play-outs: a file this program wrote, whole, every
// row's shot number one the end can go on from.
bool read_rows(const std::string& path, std::vector<float>& rows, std::string& error) {
    if (!read_npy_rows(path, SELF_PLAY_COLUMNS, rows, error)) return false;
    for (size_t r = 0; r < rows.size(); r += SELF_PLAY_COLUMNS) {
        const float shot = rows[r + 32];
        if (!(shot >= 0.0f && shot <= 15.0f) ||
            shot != static_cast<float>(static_cast<int>(shot))) {
            error = path + ": row " + std::to_string(r / SELF_PLAY_COLUMNS) +
                    " has a shot number that is not 0 to 15";
            return false;
        }
    }
    return true;
}

const char* const HELP =
    "Usage: curling-selfplay-data --out FILE.npy [--games N] [--jobs J] [--seed S]\n"
    "                             [--explore P] [--nodes N] [--spread M]\n"
    "                             [--eval rollout|net] [--search flat|tree]\n"
    "                             [--game-time SECONDS]\n"
    "       curling-selfplay-data --out FILE.npy --playouts-of ROWS.npy [--playouts K]\n"
    "                             [--jobs J] [--seed S] [--spread M]\n"
    "Plays N games of 10 ends of the search against itself (--nodes simulations a\n"
    "shot, default 10000; a share P of the shots, default 0.15, by the play-out policy)\n"
    "in J processes and writes one float32 row per shot: the 16 stones' x y\n"
    "(0 0 when not in play), the shot number, 1 when the side to deliver has the\n"
    "hammer, the hammer's lead before the end, the end, and the hammer's points\n"
    "in the end.\n"
    "With --playouts-of ROWS.npy [--playouts K] (default 64) it plays K play-outs\n"
    "of the end from each row's position with the search's play-out policy\n"
    "instead and writes the hammer's points in each, one row per position.\n"
    "The output is written as FILE.npy.tmp, from the workers' FILE.npy.partK, and\n"
    "renamed to FILE.npy only when whole. Progress goes to standard error: the\n"
    "positions so far (of about 160 a game), their rate and the time left.\n";

// Ends a run that did not complete: its message, and no file that looks
// like data.
int fail_run(const OutputFiles& files, const std::string& why) {
    remove_run_files(files, true);
    std::fprintf(stderr, "curling-selfplay-data: %s; %s not written\n", why.c_str(),
                 files.out.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(HELP, stdout);
            return 0;
        }
    DataOptions o;
    PlayerOptions options;
    std::string error;
    if (!parse_data_options(argc, argv, o, options, error)) {
        std::fprintf(stderr, "curling-selfplay-data: %s\n", error.c_str());
        return 2;
    }
    if (options.settings.nodes == 0) options.settings.nodes = 10000;
    std::vector<float> in;
    if (!o.playouts_of.empty() && !read_rows(o.playouts_of, in, error)) {
        std::fprintf(stderr, "curling-selfplay-data: %s\n", error.c_str());
        return 2;
    }
    // A write past the file-size limit then fails, and is reported, rather
    // than ending the program with its files half written.
    std::signal(SIGXFSZ, SIG_IGN);
    install_stop_handlers();
    OutputFiles files;
    if (!prepare_output(o.out, o.jobs, files, error)) {
        std::fprintf(stderr, "curling-selfplay-data: %s\n", error.c_str());
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    ProgressPrinter progress = stderr_progress_printer();
    RunOutcome run;
    uint64_t columns;
    if (!o.playouts_of.empty()) {
        columns = o.playouts;
        run = run_workers(
            files, in.size() / SELF_PLAY_COLUMNS,
            [&](uint64_t k, std::atomic<uint64_t>& done, std::vector<float>& out, std::string& e) {
                return play_outs(o, options, k, in, done, out, e);
            },
            progress);
    } else {
        columns = SELF_PLAY_COLUMNS;
        // 16 shots an end, 10 ends a game; extra ends come on top.
        run = run_workers(
            files, o.games * 160,
            [&](uint64_t k, std::atomic<uint64_t>& done, std::vector<float>& out, std::string& e) {
                return play_games(o, options, k, done, out, e);
            },
            progress);
    }
    clear_selfplay_progress(progress);
    if (run.end == RunEnd::stopped || stop_signal()) {
        const int signal = stop_signal();
        fail_run(files,
                 "stopped by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")");
        die_by_signal(signal);
    }
    if (run.end == RunEnd::failed) {
        for (const std::string& line : run.errors)
            std::fprintf(stderr, "curling-selfplay-data: %s\n", line.c_str());
        return fail_run(files, run.errors.size() > 1 ? "workers failed" : "a worker failed");
    }
    uint64_t rows = 0;
    if (!join_parts(files, columns, rows, error)) {
        std::fprintf(stderr, "curling-selfplay-data: %s\n", error.c_str());
        return 1;
    }
    remove_run_files(files, true);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (o.playouts_of.empty())
        std::fprintf(stderr,
                     "%" PRIu64 " positions from %" PRIu64 " games in %.1f s: %.0f a second, "
                     "%.0f a second per process\n",
                     rows, o.games, seconds, rows / seconds, rows / seconds / o.jobs);
    else
        std::fprintf(stderr, "%" PRIu64 " positions, %" PRIu64 " play-outs each, in %.1f s\n", rows,
                     o.playouts, seconds);
    return 0;
}
