// shot-vocabulary: how often each shot the search and its play-outs throw
// does what it is named for under the delivery error. A lone stone on the tee
// (or in the top of the house) is hit at every weight, a centre guard peeled,
// draws, guards, freezes and come-arounds thrown; each row is N deliveries
// from one scene. The play-out rows throw the play-out policy's own reply.
// The table shows which weights a family needs and what the searches lack.
#include "search/play_out.h"
#include "search/search_params.h"
#include "sim/simulator_api.h"

#include "curling/sheet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float TEE_X = static_cast<float>(physics::TEE_X);
constexpr float TEE_Y = static_cast<float>(physics::TEE_Y);
constexpr float R = static_cast<float>(physics::STONE_RADIUS);
constexpr float FOUR_FOOT = 0.61f + R; // a stone touching the four-foot circle counts

// The scenes' stones are the opponent's (odd slots) and the shooter is
// stone `shot` (an even slot), so the shooter's parity is 0.
GameState scene(int32_t shot) {
    GameState s{};
    s.shot_index = shot;
    set_regular_ends(s, 10);
    set_has_hammer(s, false);
    return s;
}

bool in_house(const StonePos& p, bool in_play) {
    return in_play && physics::in_house(p.x, p.y);
}

bool stone_in(const GameState& s, int32_t i) {
    return physics::in_play(s.stones[i].x, s.stones[i].y);
}

struct Row {
    std::string family;
    float weight; // CreateHitShot's power; 0 for a draw
    std::string goal;
    double share;
};

using Judge = std::function<bool(const GameState&)>;
using Maker = std::function<ShotVector(const GameState&, SearchRng&)>;

// Plays `make` `trials` times from `start`; each judge counts the results it
// accepts, all judges over the same deliveries.
std::vector<double> shares(const SimulatorApi& api, const GameState& start, const Maker& make,
                           const std::vector<Judge>& judges, int trials, float spread) {
    SearchRng rng{0x5EEDull};
    uint64_t sims = 0;
    std::vector<int> counts(judges.size());
    for (int k = 0; k < trials; ++k) {
        GameState s;
        std::memcpy(&s, &start, sizeof s);
        const ShotVector v = make(s, rng);
        play_shot(api, s, v, spread, sims);
        for (size_t j = 0; j < judges.size(); ++j)
            counts[j] += judges[j](s) ? 1 : 0;
    }
    std::vector<double> out;
    for (int c : counts)
        out.push_back(static_cast<double>(c) / trials);
    return out;
}

double share(const SimulatorApi& api, const GameState& start, const Maker& make, const Judge& done,
             int trials, float spread) {
    return shares(api, start, make, {done}, trials, spread)[0];
}

} // namespace

int main(int argc, char** argv) {
    const int trials = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (trials <= 0 || trials > 10000000) {
        std::fprintf(stderr, "usage: shot-vocabulary [TRIALS per row, default 2000]\n");
        return 2;
    }
    const float spread = DEFAULT_SPREAD;
    SimulatorApi api;
    if (!load_simulator(api)) {
        std::fprintf(stderr, "failed to load CurlingSimulator.dll\n");
        return 1;
    }
    std::vector<Row> rows;
    auto add = [&](std::string family, float weight, std::string goal, double value) {
        rows.push_back({std::move(family), weight, std::move(goal), value});
    };

    // A lone opponent stone on the tee, and one in the top twelve-foot.
    GameState tee = scene(2);
    tee.stones[1] = {TEE_X, TEE_Y};
    GameState top = scene(2);
    top.stones[1] = {TEE_X + 0.6f, TEE_Y + 0.7f};
    auto removed = [](const GameState& s) { return !in_house(s.stones[1], stone_in(s, 1)); };
    auto stays = [](const GameState& s) {
        return !in_house(s.stones[1], stone_in(s, 1)) && in_house(s.stones[2], stone_in(s, 2));
    };
    for (float power : {2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 20.0f}) {
        for (const GameState* g : {&tee, &top}) {
            const StonePos t = g->stones[1];
            auto make = [&](const GameState&, SearchRng& rng) {
                return hit_shot(api, t.x, t.y, power, static_cast<uint8_t>(rng.next() & 1));
            };
            const std::string family =
                std::string("hit, ") + (g == &tee ? "on the tee" : "top twelve-foot");
            const std::vector<double> v = shares(api, *g, make, {removed, stays}, trials, spread);
            add(family, power, "removes it", v[0]);
            add(family, power, "removes it, shooter stays in the house", v[1]);
        }
    }
    // A tap: the stone pushed back and both left in the house.
    auto tapped = [](const GameState& s) {
        return in_house(s.stones[1], stone_in(s, 1)) && in_house(s.stones[2], stone_in(s, 2)) &&
               s.stones[1].y < TEE_Y - 0.1f;
    };
    for (float power : {0.5f, 1.0f, 1.5f}) {
        auto make = [&](const GameState&, SearchRng& rng) {
            return hit_shot(api, TEE_X, TEE_Y, power, static_cast<uint8_t>(rng.next() & 1));
        };
        add("tap, on the tee", power, "pushes it back, both in the house",
            share(api, tee, make, tapped, trials, spread));
    }
    // Rolled: off centre by 0.12 m, the shooter rolls away from the line.
    for (float power : {3.0f, 8.0f, 16.0f}) {
        auto make = [&](const GameState&, SearchRng& rng) {
            return hit_shot(api, TEE_X + 0.12f, TEE_Y, power, static_cast<uint8_t>(rng.next() & 1));
        };
        const std::vector<double> v = shares(api, tee, make, {removed, stays}, trials, spread);
        add("hit-and-roll 0.12 m off, on the tee", power, "removes it", v[0]);
        add("hit-and-roll 0.12 m off, on the tee", power, "removes it, shooter stays in the house",
            v[1]);
    }
    // A centre guard, peeled: struck full it stops the shooter where it lay,
    // struck thin both roll away.
    GameState guard = scene(6);
    guard.stones[1] = {TEE_X, TEE_Y + 3.5f};
    auto out_of_zone = [](const GameState& s, int32_t i) {
        return !stone_in(s, i) || !physics::in_free_guard_zone(s.stones[i].x, s.stones[i].y);
    };
    auto guard_gone = [&](const GameState& s) { return out_of_zone(s, 1); };
    auto both_gone = [&](const GameState& s) { return out_of_zone(s, 1) && (out_of_zone(s, 6)); };
    for (float off : {0.0f, 0.1f}) {
        for (float power : {4.0f, 8.0f, 16.0f}) {
            auto make = [&](const GameState&, SearchRng& rng) {
                return hit_shot(api, TEE_X + off, TEE_Y + 3.5f, power,
                                static_cast<uint8_t>(rng.next() & 1));
            };
            const std::vector<double> v =
                shares(api, guard, make, {guard_gone, both_gone}, trials, spread);
            const std::string family =
                off > 0.0f ? "peel 0.1 m off, centre guard" : "peel, centre guard";
            add(family, power, "guard out of the guard zone", v[0]);
            add(family, power, "guard and shooter out of the guard zone", v[1]);
        }
    }
    // Draws and guards on an empty sheet.
    GameState empty = scene(0);
    auto draw_to = [&](float x, float y) {
        return [&api, x, y](const GameState&, SearchRng& rng) {
            return draw_shot(api, x, y, static_cast<uint8_t>(rng.next() & 1));
        };
    };
    add("draw to the button", 0.0f, "rests in the four-foot",
        share(
            api, empty, draw_to(TEE_X, TEE_Y),
            [](const GameState& s) {
                return stone_in(s, 0) &&
                       physics::dist2_to_tee(s.stones[0].x, s.stones[0].y) < FOUR_FOOT * FOUR_FOOT;
            },
            trials, spread));
    add("draw to the button", 0.0f, "rests in the house",
        share(
            api, empty, draw_to(TEE_X, TEE_Y),
            [](const GameState& s) { return in_house(s.stones[0], stone_in(s, 0)); }, trials,
            spread));
    add("centre guard, 3.2 m above the tee", 0.0f, "rests in the guard zone",
        share(
            api, empty, draw_to(TEE_X, TEE_Y + 3.2f),
            [](const GameState& s) {
                return physics::in_free_guard_zone(s.stones[0].x, s.stones[0].y);
            },
            trials, spread));
    // A freeze onto the stone on the tee, and a come-around behind a guard.
    add("freeze to a stone on the tee", 0.0f, "rests within 0.1 m of it, in front",
        share(
            api, tee, draw_to(TEE_X, TEE_Y + 2.0f * R + 0.02f),
            [](const GameState& s) {
                if (!stone_in(s, 2) || !stone_in(s, 1)) return false;
                const float dx = s.stones[2].x - s.stones[1].x, dy = s.stones[2].y - s.stones[1].y;
                return std::sqrt(dx * dx + dy * dy) < 2.0f * R + 0.1f && dy > 0.0f;
            },
            trials, spread));
    GameState cover = scene(4);
    cover.stones[1] = {TEE_X, TEE_Y + 2.8f};
    add("come-around 2.2 m behind a centre guard", 0.0f, "rests in the house, hidden by it",
        share(
            api, cover, draw_to(TEE_X, TEE_Y + 0.6f),
            [](const GameState& s) {
                return in_house(s.stones[4], stone_in(s, 4)) && stone_in(s, 1) &&
                       std::abs(s.stones[4].x - s.stones[1].x) < 2.0f * R;
            },
            trials, spread));
    // The play-outs' own reply to a lone shot stone of the opponent's.
    auto rollout = [&](const GameState& s, SearchRng& rng) { return rollout_shot(api, s, rng); };
    add("play-out reply, stone on the tee", 0.0f, "removes it",
        share(api, tee, rollout, removed, trials, spread));
    add("play-out reply, top twelve-foot", 0.0f, "removes it",
        share(api, top, rollout, removed, trials, spread));

    std::printf("%d deliveries a row, delivery error %.3f m; weight: CreateHitShot's power, 0 for "
                "a draw; firm_power %.0f\n",
                trials, static_cast<double>(spread),
                static_cast<double>(search_params().firm_power));
    std::printf("%-38s %6s  %-40s %7s\n", "shot", "weight", "does what it is named for", "share");
    for (const Row& r : rows)
        std::printf("%-38s %6.1f  %-40s %6.1f%%\n", r.family.c_str(), static_cast<double>(r.weight),
                    r.goal.c_str(), 100.0 * r.share);
    return 0;
}
