#include "search/tree.h"

#include "search/calls.h"
#include "search/leaf_value.h"
#include "search/play_out.h"
#include "search/refine.h"
#include "search/search_params.h"
#include "search/stop_rule.h"
#include "search/utility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

// Positions one tree keeps at most, so that a long think (up to the shot
// limit) stays within about 320 MB a thread: 1.3 to 2.4 KB a kept position,
// the most late in an end, where the positions hold more calls (measured by
// bench_tree_memory, some seconds of a thread's think to reach). Past it
// every visit samples afresh.
constexpr size_t MAX_NODES = size_t{1} << 17;
// The least spread of values the exploration assumes at a node, so that a
// node whose first visits all agree still tries its other shots.
constexpr double MIN_VALUE_SPREAD = 0.02;
// Neighbours whose kernel weight is below this are not shared with.
constexpr float KERNEL_FLOOR = 0.05f;
// The root's refinements: at these visit counts the best shots get variants.
constexpr uint32_t REFINE_AT[] = {300, 1200, 4800, 19200};
// Root visits a shot needs before its mean counts for a refinement.
constexpr uint32_t REFINE_MIN_VISITS = 6;

struct Neighbour {
    uint32_t action;
    float weight;
};

struct Action {
    Candidate shot;
    double sum = 0.0; // the mover's utility
    double win_sum = 0.0, points_sum = 0.0;
    uint32_t n = 0;
    double kr_sum = 0.0, kr_n = 0.0;   // kernel-weighted over the neighbours
    std::vector<Neighbour> neighbours; // itself included
    std::vector<uint32_t> outcomes;    // kept positions, node indices
    uint32_t next_outcome = 0;
};

struct Node {
    GameState state;
    std::vector<Action> actions;
    uint32_t active = 0; // actions widened so far, in order
    uint32_t visits = 0;
    uint32_t depth = 0;
    bool expanded = false;
    // The mover's utilities met here, for the spread the exploration is
    // scaled to.
    double value_sum = 0.0, value_squares = 0.0;
    uint32_t valued = 0;
};

// How alike two shots' values are: a Gaussian kernel over the aim (target
// and weight), between shots of one spin and one family (draws or hits).
float kernel(const Candidate& a, const Candidate& b) {
    if (a.target.spin != b.target.spin) return 0.0f;
    if ((a.power > 0.0f) != (b.power > 0.0f)) return 0.0f;
    const float dx = a.target.x - b.target.x, dy = a.target.y - b.target.y;
    float d2;
    if (a.power > 0.0f) {
        const float dp = (a.power - b.power) / (0.25f * std::max(a.power, b.power));
        d2 = (dx * dx + dy * dy) / (0.08f * 0.08f) + dp * dp;
    } else {
        d2 = (dx * dx + dy * dy) / (0.2f * 0.2f);
    }
    return d2 > 6.0f ? 0.0f : std::exp(-0.5f * d2);
}

// The standard deviation of the utilities met at `nd`: a node whose shots
// all win or all lose needs little exploring, one poised between the two
// needs much.
double value_spread(const Node& nd) {
    if (nd.valued < 2) return 0.5;
    const double n = static_cast<double>(nd.valued);
    const double m = nd.value_sum / n;
    const double var = std::max(0.0, nd.value_squares / n - m * m);
    return std::max(MIN_VALUE_SPREAD, std::sqrt(var));
}

struct Tree {
    const SimulatorApi& api;
    LeafContext leaf;
    SearchRng rng;
    uint64_t sims = 0;
    uint32_t depth = 0;
    std::vector<Node> nodes;

    // Makes action `a` of node `nd` active: its neighbours among the active
    // ones, both ways, and its regressed sums from theirs.
    void activate(Node& nd, uint32_t a) {
        Action& x = nd.actions[a];
        x.neighbours.push_back({a, 1.0f});
        x.kr_sum = x.sum;
        x.kr_n = x.n;
        for (uint32_t b = 0; b < nd.active; ++b) {
            const float w = kernel(x.shot, nd.actions[b].shot);
            if (w < KERNEL_FLOOR) continue;
            Action& y = nd.actions[b];
            x.neighbours.push_back({b, w});
            y.neighbours.push_back({a, w});
            x.kr_sum += w * y.sum;
            x.kr_n += w * y.n;
        }
        nd.active = std::max(nd.active, a + 1);
    }

    void expand(uint32_t index) {
        Node& nd = nodes[index];
        nd.expanded = true;
        std::vector<Candidate> calls;
        calls.reserve(64);
        const int32_t mover = nd.state.shot_index & 1;
        curler_calls(api, nd.state, outlook_of(leaf.root, leaf.root_parity, mover), calls);
        if (calls.empty()) {
            Candidate c{};
            c.target.x = 2.375f;
            c.target.y = 4.88f;
            make_shot(api, c);
            calls.push_back(c);
        }
        nd.actions.resize(calls.size());
        for (size_t i = 0; i < calls.size(); ++i)
            nd.actions[i].shot = calls[i];
    }

    // Widens the node's actions with its visits, best first by the calls'
    // order; the root has all of its shots from the start.
    void widen(Node& nd) {
        const uint32_t want = std::min<uint32_t>(
            static_cast<uint32_t>(nd.actions.size()),
            2u + static_cast<uint32_t>(std::sqrt(static_cast<double>(nd.visits))));
        while (nd.active < want)
            activate(nd, nd.active);
    }

    uint32_t select(const Node& nd) const {
        const double log_n = std::log(static_cast<double>(nd.visits) + 1.0);
        const double explore = search_params().tree_explore * value_spread(nd);
        uint32_t best = 0;
        double best_score = -1e300;
        for (uint32_t a = 0; a < nd.active; ++a) {
            const Action& x = nd.actions[a];
            if (x.kr_n < 1e-9) return a; // unseen and unshared: first in order
            const double score = x.kr_sum / x.kr_n + explore * std::sqrt(log_n / x.kr_n);
            if (score > best_score) best_score = score, best = a;
        }
        return best;
    }

    void update(Node& nd, uint32_t a, const LeafValue& v) {
        const bool root_side = (nd.state.shot_index & 1) == leaf.root_parity;
        const double win = root_side ? v.win : 1.0 - v.win;
        const double points = root_side ? v.points : -v.points;
        const double u = utility(win, points, search_params().point_weight);
        Action& x = nd.actions[a];
        x.sum += u;
        x.win_sum += win;
        x.points_sum += points;
        ++x.n;
        for (const Neighbour& nb : x.neighbours) {
            Action& y = nd.actions[nb.action];
            y.kr_sum += nb.weight * u;
            y.kr_n += nb.weight;
        }
        ++nd.visits;
        nd.value_sum += u;
        nd.value_squares += u * u;
        ++nd.valued;
    }

    // Variants near the best root shots, added as actions of their own.
    void refine_root(float scale) {
        Node& root = nodes[0];
        std::vector<uint32_t> order;
        for (uint32_t a = 0; a < root.active; ++a)
            if (root.actions[a].n >= REFINE_MIN_VISITS) order.push_back(a);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const Action &x = root.actions[a], &y = root.actions[b];
            return x.kr_sum / x.kr_n > y.kr_sum / y.kr_n;
        });
        std::vector<Candidate> best;
        for (uint32_t a : order)
            best.push_back(root.actions[a].shot);
        for (const Candidate& c : refinements(api, best, scale)) {
            Action x;
            x.shot = c;
            root.actions.push_back(std::move(x));
            activate(root, static_cast<uint32_t>(root.actions.size() - 1));
        }
    }

    // One descent from the root: down the kept positions by the bound, one
    // new outcome sampled and valued, the value carried back up.
    void iterate(std::vector<std::pair<uint32_t, uint32_t>>& path, float spread) {
        path.clear();
        uint32_t index = 0;
        LeafValue v{};
        for (;;) {
            if (!nodes[index].expanded) expand(index);
            widen(nodes[index]);
            const uint32_t a = select(nodes[index]);
            path.emplace_back(index, a);
            Node& nd = nodes[index];
            Action& x = nd.actions[a];
            const SearchParams& p = search_params();
            const bool keep = nd.depth + 1 < static_cast<uint32_t>(p.tree_depth) &&
                              nd.state.shot_index < 15 && nodes.size() < MAX_NODES;
            const size_t allowed = static_cast<size_t>(
                std::ceil(std::pow(static_cast<double>(x.n) + 1.0, p.tree_outcome_widening)));
            if (!keep || x.outcomes.size() < allowed) {
                GameState s;
                std::memcpy(&s, &nd.state, sizeof s);
                play_shot(api, s, x.shot.vec, spread, sims);
                v = value_leaf(leaf, s, rng, sims);
                if (keep && s.shot_index < 16) {
                    const uint32_t child = static_cast<uint32_t>(nodes.size());
                    const uint32_t child_depth = nd.depth + 1;
                    x.outcomes.push_back(child);
                    Node fresh;
                    fresh.state = s;
                    fresh.depth = child_depth;
                    fresh.visits = 1;
                    nodes.push_back(std::move(fresh)); // nd and x are stale from here
                    depth = std::max(depth, child_depth);
                }
                break;
            }
            index = x.outcomes[x.next_outcome++ % x.outcomes.size()];
        }
        for (const auto& [node, a] : path)
            update(nodes[node], a, v);
    }
};

} // namespace

TreeOutcome grow_tree(const SimulatorApi& api, const GameState& state, uint64_t nodes,
                      Clock::time_point deadline, float spread, uint64_t seed, SearchEval eval) {
    const GameOutlook outlook = game_outlook(state);
    const int32_t parity = state.shot_index & 1;
    Tree tree{api, LeafContext{&api, outlook, parity, spread, eval}, SearchRng{seed}, 0, 0, {}};
    tree.nodes.reserve(4096);
    tree.nodes.emplace_back();
    Node& root = tree.nodes[0];
    std::memcpy(&root.state, &state, sizeof state);
    root.expanded = true;
    std::vector<Candidate> cands;
    cands.reserve(1024);
    generate_candidates(api, state, cands);
    curler_calls(api, state, outlook, cands);
    root.actions.resize(cands.size());
    for (size_t i = 0; i < cands.size(); ++i)
        tree.nodes[0].actions[i].shot = cands[i];
    for (uint32_t a = 0; a < cands.size(); ++a)
        tree.activate(tree.nodes[0], a);

    std::vector<std::pair<uint32_t, uint32_t>> path;
    const StopRule stop{nodes, deadline};
    size_t refined = 0;
    uint32_t iterations = 0;
    // The clock is read every few descents: each is some tens of
    // microseconds of simulation.
    while (!should_stop(stop, tree.sims, (iterations & 7) == 0)) {
        tree.iterate(path, spread);
        ++iterations;
        if (refined < std::size(REFINE_AT) && tree.nodes[0].visits >= REFINE_AT[refined]) {
            tree.refine_root(1.0f / static_cast<float>(1u << refined));
            ++refined;
        }
    }

    TreeOutcome out{};
    out.simulations = tree.sims;
    out.nodes = static_cast<uint32_t>(tree.nodes.size());
    out.depth = tree.depth;
    for (const Action& x : tree.nodes[0].actions)
        out.root.push_back(RootAction{x.shot, x.sum, x.win_sum, x.points_sum, x.n});
    out.tree = std::make_shared<std::vector<Node>>(std::move(tree.nodes));
    return out;
}

size_t choose_root_action(const std::vector<RootAction>& actions) {
    // The regression over all of them, then the best mean. A lower bound
    // (the mean less a share of its standard error) measured weaker in
    // matches: the error counts kernel-weighted visits, most for the draws
    // of the dense grid and fewest for the hits and the late refinements.
    size_t best = 0;
    double best_score = -1e300;
    if (search_params().root_most_visited) {
        for (size_t a = 1; a < actions.size(); ++a)
            if (actions[a].visits > actions[best].visits) best = a;
        return best;
    }
    for (size_t a = 0; a < actions.size(); ++a) {
        if (actions[a].visits == 0) continue;
        double sum = 0.0, n = 0.0;
        for (const RootAction& b : actions) {
            if (b.visits == 0) continue;
            const float w = kernel(actions[a].shot, b.shot);
            if (w < KERNEL_FLOOR) continue;
            sum += w * b.utility_sum;
            n += w * b.visits;
        }
        const double score = sum / n;
        if (score > best_score) best_score = score, best = a;
    }
    return best;
}

void merge_root_actions(std::vector<RootAction>& into, const std::vector<RootAction>& more) {
    for (const RootAction& m : more) {
        auto same = [&](const RootAction& a) {
            return std::memcmp(&a.shot.vec, &m.shot.vec, sizeof m.shot.vec) == 0;
        };
        auto it = std::find_if(into.begin(), into.end(), same);
        if (it == into.end()) {
            into.push_back(m);
            continue;
        }
        it->utility_sum += m.utility_sum;
        it->win_sum += m.win_sum;
        it->points_sum += m.points_sum;
        it->visits += m.visits;
    }
}
