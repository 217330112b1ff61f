// curling-selfplay-data: plays games of the search against itself on the
// simulator library and writes, for every shot of every end, the position
// before the shot and what the end finally scored, as one NumPy .npy file of
// float32 rows that training/ reads. Several worker processes play at once,
// each with its own copy of the library loaded (the library serialises its
// callers behind one lock, so threads would gain nothing).
#include "app/options.h"
#include "model/output.h"
#include "sim/simulator_api.h"
#include "strategy/end_rules.h"
#include "strategy/search.h"
#include "strategy/search_rollout.h"
#include "strategy/win_table.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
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

bool read_count(const char* text, uint64_t& value) {
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    return r.ec == std::errc{} && r.ptr == end;
}

bool read_share(const char* text, double& value) {
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    return r.ec == std::errc{} && r.ptr == end && value >= 0.0 && value <= 1.0;
}

// This program's own options; the search's (--nodes, --spread, --eval) are
// read by parse_options from the same line.
bool parse_data_options(int argc, char** argv, DataOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a != "--games" && a != "--jobs" && a != "--seed" && a != "--explore" && a != "--out" &&
            a != "--playouts-of" && a != "--playouts")
            continue;
        if (i + 1 >= argc) {
            error = std::string(a) + " needs a value";
            return false;
        }
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--games")
            ok = read_count(v, o.games) && o.games > 0;
        else if (a == "--jobs")
            ok = read_count(v, o.jobs) && o.jobs > 0 && o.jobs <= 256;
        else if (a == "--seed")
            ok = read_count(v, o.seed);
        else if (a == "--explore")
            ok = read_share(v, o.explore);
        else if (a == "--playouts")
            ok = read_count(v, o.playouts) && o.playouts > 0 && o.playouts <= 100000;
        else if (a == "--playouts-of")
            o.playouts_of = v;
        else
            o.out = v;
        if (!ok) {
            const char* want = a == "--explore"    ? "a share from 0 to 1"
                               : a == "--jobs"     ? "a whole number from 1 to 256"
                               : a == "--playouts" ? "a whole number from 1 to 100000"
                               : a == "--seed"     ? "a whole number"
                                                   : "a whole number above 0";
            error = std::string(a) + " " + v + ": " + want;
            return false;
        }
    }
    if (o.out.empty()) {
        error = "--out FILE.npy is required";
        return false;
    }
    return true;
}

// One game of 10 regular ends (and up to the extra ends a tie allows),
// both sides played by the search, a share `explore` of the shots chosen by
// the play-out policy so that the positions spread wider than the search's
// own line. Appends one record per shot.
void play_game(const SimulatorApi& api, const PlayerOptions& options, double explore,
               SearchRng& rng, std::vector<SelfPlayRecord>& records, uint64_t& sims) {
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
    for (int32_t end = 0; end < ENDS + WIN_TABLE_EXTRA_ENDS; ++end) {
        if (end >= ENDS && lead[0] != 0) break;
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
        if (points > 0) hammer_team = 1 - hammer_team;
    }
}

// Loads the library in a worker, with the simulator's seed set first.
bool load_worker_simulator(const DataOptions& o, uint64_t index, SimulatorApi& api) {
    const std::string sim_seed = std::to_string(o.seed * 1000003ull + index);
    setenv("CURLING_SIM_SEED", sim_seed.c_str(), 1);
    if (load_simulator(api)) return true;
    std::fprintf(stderr, "failed to load CurlingSimulator.dll\n");
    return false;
}

// A self-play worker: its share of the games, one record per shot.
bool play_games(const DataOptions& o, const PlayerOptions& options, uint64_t index,
                std::vector<float>& out) {
    SimulatorApi api;
    if (!load_worker_simulator(o, index, api)) return false;
    const uint64_t games = o.games / o.jobs + (index < o.games % o.jobs ? 1 : 0);
    SearchRng rng{o.seed * 0x9E3779B97F4A7C15ull + index};
    std::vector<SelfPlayRecord> records;
    uint64_t sims = 0;
    for (uint64_t g = 0; g < games; ++g)
        play_game(api, options, o.explore, rng, records, sims);
    const float* f = reinterpret_cast<const float*>(records.data());
    out.assign(f, f + records.size() * SELF_PLAY_COLUMNS);
    return true;
}

// A play-out worker: for its share of `rows`, the hammer's points in each of
// o.playouts play-outs of the end by the search's play-out policy.
bool play_outs(const DataOptions& o, const PlayerOptions& options, uint64_t index,
               const std::vector<float>& rows, std::vector<float>& out) {
    SimulatorApi api;
    if (!load_worker_simulator(o, index, api)) return false;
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
    }
    return true;
}

// The .npy header of a float32 array of `rows` x `columns`, padded so that
// the data starts on a 64-byte boundary.
std::string npy_header(uint64_t rows, uint64_t columns) {
    std::string dict = "{'descr': '<f4', 'fortran_order': False, 'shape': (" +
                       std::to_string(rows) + ", " + std::to_string(columns) + "), }";
    const size_t unpadded = 10 + dict.size() + 1;
    dict.append((64 - unpadded % 64) % 64, ' ');
    dict += '\n';
    std::string h = "\x93NUMPY";
    h += '\x01';
    h += '\x00';
    h += static_cast<char>(dict.size() & 0xff);
    h += static_cast<char>(dict.size() >> 8);
    return h + dict;
}

// The rows of a .npy file this program wrote (float32, SELF_PLAY_COLUMNS
// wide), or false with `error` set.
bool read_rows(const std::string& path, std::vector<float>& rows, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot be opened";
        return false;
    }
    std::vector<char> bytes;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    const std::string wide = ", " + std::to_string(SELF_PLAY_COLUMNS) + "), }";
    if (bytes.size() < 10 || std::memcmp(bytes.data(), "\x93NUMPY\x01\x00", 8) != 0) {
        error = path + ": not a .npy file of version 1";
        return false;
    }
    const size_t header = 10 + static_cast<unsigned char>(bytes[8]) +
                          256 * static_cast<size_t>(static_cast<unsigned char>(bytes[9]));
    const std::string dict(bytes.data() + 10, std::min(bytes.size(), header) - 10);
    if (header > bytes.size() || dict.find("'descr': '<f4'") == std::string::npos ||
        dict.find("'fortran_order': False") == std::string::npos ||
        dict.find(wide) == std::string::npos ||
        (bytes.size() - header) % (SELF_PLAY_COLUMNS * sizeof(float)) != 0) {
        error = path + ": not rows of curling-selfplay-data (float32, " +
                std::to_string(SELF_PLAY_COLUMNS) + " columns)";
        return false;
    }
    rows.resize((bytes.size() - header) / sizeof(float));
    std::memcpy(rows.data(), bytes.data() + header, rows.size() * sizeof(float));
    for (size_t r = 0; r < rows.size(); r += SELF_PLAY_COLUMNS) {
        const float shot = rows[r + 32];
        if (!(shot >= 0.0f && shot <= 15.0f) ||
            shot != static_cast<float>(static_cast<int>(shot))) {
            error = path + ": a row whose shot number is not 0 to 15";
            return false;
        }
    }
    return true;
}

// Runs `work` in o.jobs worker processes, each writing its floats to a part
// file, and joins the parts in order into one .npy of `columns` columns.
template <typename Work>
bool run_workers(const DataOptions& o, uint64_t columns, Work work, uint64_t& rows_out) {
    std::vector<std::string> parts;
    std::vector<pid_t> children;
    bool ok = true;
    for (uint64_t k = 0; k < o.jobs && ok; ++k) {
        parts.push_back(o.out + ".part" + std::to_string(k));
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            ok = false;
            break;
        }
        if (pid == 0) {
            std::vector<float> out;
            if (!work(k, out)) _exit(1);
            std::FILE* f = std::fopen(parts.back().c_str(), "wb");
            if (!f) _exit(1);
            const bool written =
                std::fwrite(out.data(), sizeof(float), out.size(), f) == out.size();
            _exit(std::fclose(f) == 0 && written ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    std::vector<char> data;
    for (const std::string& p : parts) {
        std::FILE* f = ok ? std::fopen(p.c_str(), "rb") : nullptr;
        if (f) {
            char buffer[1 << 16];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                data.insert(data.end(), buffer, buffer + n);
            std::fclose(f);
        } else {
            ok = false;
        }
        std::remove(p.c_str());
    }
    if (!ok) return false;
    rows_out = data.size() / (columns * sizeof(float));
    std::FILE* f = std::fopen(o.out.c_str(), "wb");
    if (!f) return false;
    const std::string header = npy_header(rows_out, columns);
    ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    ok = ok && std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::printf(
            "Usage: curling-selfplay-data --out FILE.npy [--games N] [--jobs J] [--seed S]\n"
            "                             [--explore P] [--nodes N] [--spread M]\n"
            "                             [--eval rollout|net]\n"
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
            "instead and writes the hammer's points in each, one row per position.\n");
        return 0;
    }
    DataOptions o;
    PlayerOptions options;
    std::string error;
    if (!parse_data_options(argc, argv, o, error) || !parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "curling-selfplay-data: %s\n", error.c_str());
        return 2;
    }
    if (options.settings.nodes == 0) options.settings.nodes = 10000;
    const auto start = std::chrono::steady_clock::now();
    uint64_t rows = 0;
    bool ok;
    if (!o.playouts_of.empty()) {
        std::vector<float> in;
        if (!read_rows(o.playouts_of, in, error)) {
            std::fprintf(stderr, "curling-selfplay-data: %s\n", error.c_str());
            return 2;
        }
        ok = run_workers(
            o, o.playouts,
            [&](uint64_t k, std::vector<float>& out) { return play_outs(o, options, k, in, out); },
            rows);
    } else {
        ok = run_workers(
            o, SELF_PLAY_COLUMNS,
            [&](uint64_t k, std::vector<float>& out) { return play_games(o, options, k, out); },
            rows);
    }
    if (!ok) {
        std::fprintf(stderr, "curling-selfplay-data: a worker failed; %s not written\n",
                     o.out.c_str());
        return 1;
    }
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
