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

// This program's own options; the search's (--nodes, --spread) are read by
// parse_options from the same line.
bool parse_data_options(int argc, char** argv, DataOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a != "--games" && a != "--jobs" && a != "--seed" && a != "--explore" && a != "--out")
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
        else
            o.out = v;
        if (!ok) {
            error = std::string(a) + " " + v + ": " +
                    (a == "--explore" ? "a share from 0 to 1" : "a whole number in range");
            return false;
        }
    }
    if (o.out.empty()) {
        error = "--out FILE.npy is required";
        return false;
    }
    return true;
}

// One game of `ends` regular ends (and up to the extra ends a tie allows),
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
    for (int32_t end = 0; end < ENDS + 2; ++end) {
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

// A worker: its own seeds, its share of the games, its records written raw
// to `path`. The simulator's seed is set before the library loads.
int run_worker(const DataOptions& o, const PlayerOptions& options, uint64_t index, uint64_t games,
               const std::string& path) {
    const std::string sim_seed = std::to_string(o.seed * 1000003ull + index);
    setenv("CURLING_SIM_SEED", sim_seed.c_str(), 1);
    SimulatorApi api;
    if (!load_simulator(api)) {
        std::fprintf(stderr, "failed to load CurlingSimulator.dll\n");
        return 1;
    }
    SearchRng rng{o.seed * 0x9E3779B97F4A7C15ull + index};
    std::vector<SelfPlayRecord> records;
    uint64_t sims = 0;
    for (uint64_t g = 0; g < games; ++g)
        play_game(api, options, o.explore, rng, records, sims);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const bool ok =
        std::fwrite(records.data(), sizeof(SelfPlayRecord), records.size(), f) == records.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

// The .npy header of a float32 array of `rows` x SELF_PLAY_COLUMNS, padded
// so that the data starts on a 64-byte boundary.
std::string npy_header(uint64_t rows) {
    std::string dict = "{'descr': '<f4', 'fortran_order': False, 'shape': (" +
                       std::to_string(rows) + ", " + std::to_string(SELF_PLAY_COLUMNS) + "), }";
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

// Joins the workers' parts into the one .npy file and removes them.
bool join_parts(const std::string& out, const std::vector<std::string>& parts, uint64_t& rows) {
    std::vector<std::vector<char>> data;
    rows = 0;
    for (const std::string& p : parts) {
        std::FILE* f = std::fopen(p.c_str(), "rb");
        if (!f) return false;
        std::vector<char> bytes;
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        rows += bytes.size() / sizeof(SelfPlayRecord);
        data.push_back(std::move(bytes));
    }
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return false;
    const std::string header = npy_header(rows);
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    for (const auto& d : data)
        ok = ok && std::fwrite(d.data(), 1, d.size(), f) == d.size();
    ok = std::fclose(f) == 0 && ok;
    for (const std::string& p : parts)
        std::remove(p.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::printf(
            "Usage: curling-selfplay-data --out FILE.npy [--games N] [--jobs J] [--seed S]\n"
            "                             [--explore P] [--nodes N] [--spread M]\n"
            "Plays N games of 10 ends of the search against itself (N simulations a shot,\n"
            "default 10000; a share P of the shots, default 0.15, by the play-out policy)\n"
            "in J processes and writes one float32 row per shot: the 16 stones' x y\n"
            "(0 0 when not in play), the shot number, 1 when the side to deliver has the\n"
            "hammer, the hammer's lead before the end, the end, and the hammer's points\n"
            "in the end.\n");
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
    std::vector<std::string> parts;
    std::vector<pid_t> children;
    for (uint64_t k = 0; k < o.jobs; ++k) {
        const uint64_t games = o.games / o.jobs + (k < o.games % o.jobs ? 1 : 0);
        parts.push_back(o.out + ".part" + std::to_string(k));
        if (games == 0) {
            std::FILE* f = std::fopen(parts.back().c_str(), "wb");
            if (f) std::fclose(f);
            continue;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) _exit(run_worker(o, options, k, games, parts.back()));
        children.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : children) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    uint64_t rows = 0;
    if (!ok || !join_parts(o.out, parts, rows)) {
        std::fprintf(stderr, "curling-selfplay-data: a worker failed; %s not written\n",
                     o.out.c_str());
        for (const std::string& p : parts)
            std::remove(p.c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr,
                 "%" PRIu64 " positions from %" PRIu64 " games in %.1f s: %.0f a second, "
                 "%.0f a second per process\n",
                 rows, o.games, seconds, rows / seconds, rows / seconds / o.jobs);
    return 0;
}
