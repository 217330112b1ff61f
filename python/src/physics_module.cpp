// curling._physics: the simulator's C++ interface for Python, on NumPy arrays.
// Every argument is checked here, before the simulator sees it, so that bad
// input from Python raises an exception with a clear message and nothing
// else; the friendlier records (GameState, Shot) live in the Python package.
#include "batch.h"

#include "curling/physics.h"
#include "curling/rules.h"
#include "curling/sheet.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#ifndef CURLING_VERSION
#define CURLING_VERSION "unknown"
#endif

namespace py = pybind11;

namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;
using IndexArray = py::array_t<int64_t, py::array::c_style | py::array::forcecast>;

// One generator per object, so objects on different threads never share one;
// the lock keeps two threads that do share an object from corrupting it.
struct Simulator {
    // Once the object is constructed, simulate, simulate_batch and reseed touch this only while
    // holding the mutex.
    physics::Rng rng{};
    std::mutex mutex;
};

// A number as people write it: 3, 0.5, nan.
std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string dtype_name(const py::array& a) {
    return py::str(a.dtype()).cast<std::string>();
}

// Follows Python's way of writing a tuple: one dimension gives "(32,)" with its comma, two give
// "(3, 4)", and a scalar gives "()".
std::string shape_text(const py::array& a) {
    std::string out = "(";
    for (py::ssize_t i = 0; i < a.ndim(); ++i) {
        if (i) out += ", ";
        out += std::to_string(a.shape(i));
    }
    return out + (a.ndim() == 1 ? ",)" : ")");
}

py::array as_array(py::handle value, const char* name) {
    // ensure clears the Python error and returns an empty handle on failure, so the exception
    // raised here can name the argument instead.
    py::array a = py::array::ensure(value);
    if (!a) throw py::type_error(std::string(name) + " must be an array of numbers");
    return a;
}

// NumPy's conversion of a real array fails only when the copy cannot be
// allocated; it drops NumPy's own error, so the cause is named here.
[[noreturn]] void throw_out_of_memory(const char* name, const py::array& a, size_t item_size) {
    const double gib = static_cast<double>(a.size()) * static_cast<double>(item_size) / (1 << 30);
    const std::string text = std::string(name) + " of shape " + shape_text(a) +
                             " does not fit in memory as a C-order copy (" + number_text(gib) +
                             " GiB)";
    PyErr_SetString(PyExc_MemoryError, text.c_str());
    throw py::error_already_set();
}

// `value` as a C-order float32 array, refusing anything but real numbers and
// any value that is not finite once in single precision.
FloatArray real_array(py::handle value, const char* name) {
    py::array a = as_array(value, name);
    const char kind = a.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::type_error(std::string(name) + " must hold real numbers, not " + dtype_name(a));
    }
    FloatArray f = FloatArray::ensure(a);
    if (!f) throw_out_of_memory(name, a, sizeof(float));
    const float* p = f.data();
    for (py::ssize_t i = 0; i < f.size(); ++i) {
        if (!std::isfinite(p[i])) {
            throw py::value_error(std::string(name) + " holds a value that is not finite in " +
                                  "single precision (element " + std::to_string(i) + ")");
        }
    }
    return f;
}

// The number of states in a stones array: (16, 2) or (32,) is one state,
// (n, 16, 2) or (n, 32) is n of them.
int64_t state_count(const FloatArray& stones) {
    // The shapes cannot be confused, as the last dimension is 2 in one form and 32 in the other. A
    // leading n of 0 is accepted and gives no states.
    const auto n = stones.ndim();
    if (n == 2 && stones.shape(0) == 16 && stones.shape(1) == 2) return 1;
    if (n == 1 && stones.shape(0) == 32) return 1;
    if (n == 3 && stones.shape(1) == 16 && stones.shape(2) == 2) return stones.shape(0);
    if (n == 2 && stones.shape(1) == 32) return stones.shape(0);
    throw py::value_error("stones must have shape (16, 2) or (n, 16, 2), not " +
                          shape_text(stones));
}

// For the entry points that take exactly one state: (16, 2) or (32,).
void require_one_state(const FloatArray& stones) {
    // state_count has already thrown for a wrong shape. The ndim test also refuses (1, 16, 2),
    // which counts as one state but is written as a batch.
    if (state_count(stones) != 1 || stones.ndim() == 3)
        throw py::value_error("stones must have shape (16, 2), not " + shape_text(stones));
}

// Shot indices, one per state: an integer or an array of `states` integers,
// each within lo..hi.
std::vector<int32_t> shot_indices(py::handle value, int64_t states, int lo, int hi,
                                  const char* why) {
    py::array a = as_array(value, "shot_index");
    const char kind = a.dtype().kind();
    if (kind != 'i' && kind != 'u') {
        throw py::type_error("shot_index must be integers, not " + dtype_name(a));
    }
    // Unsigned values past the int64 range would wrap in the conversion: report them as given.
    if (kind == 'u') {
        using Unsigned = py::array_t<uint64_t, py::array::c_style | py::array::forcecast>;
        Unsigned u = Unsigned::ensure(a);
        if (!u) throw_out_of_memory("shot_index", a, sizeof(uint64_t));
        for (py::ssize_t k = 0; k < u.size(); ++k) {
            if (u.data()[k] > static_cast<uint64_t>(hi)) {
                throw py::value_error("shot_index " + std::to_string(u.data()[k]) + " is outside " +
                                      std::to_string(lo) + ".." + std::to_string(hi) + ": " + why);
            }
        }
    }
    IndexArray ix = IndexArray::ensure(a);
    if (!ix) throw_out_of_memory("shot_index", a, sizeof(int64_t));
    const bool one = ix.ndim() == 0 || (ix.ndim() == 1 && ix.shape(0) == 1);
    if (!one && !(ix.ndim() == 1 && ix.shape(0) == states)) {
        throw py::value_error("shot_index must be one integer or one per state (" +
                              std::to_string(states) + "), not shape " + shape_text(ix));
    }
    std::vector<int32_t> out(static_cast<size_t>(states));
    const int64_t* p = ix.data();
    for (int64_t k = 0; k < states; ++k) {
        const int64_t v = p[one ? 0 : k];
        if (v < lo || v > hi) {
            throw py::value_error("shot_index " + std::to_string(v) + " is outside " +
                                  std::to_string(lo) + ".." + std::to_string(hi) + ": " + why);
        }
        out[static_cast<size_t>(k)] = static_cast<int32_t>(v);
    }
    return out;
}

// These two texts end the range errors, after the limits, and tell the caller why 16 is refused
// for playing a shot but allowed for scoring.
constexpr const char* PLAYABLE = "a shot is played while 0 to 15 stones are delivered";
constexpr const char* SCORABLE = "0 to 16 stones can have been delivered";

// Finite once in single precision too: the simulator takes an infinite
// spread for no error at all.
float check_spread(double spread) {
    if (!std::isfinite(static_cast<float>(spread)) || spread < 0.0) {
        throw py::value_error("spread must be a number of metres, 0 or more and finite in "
                              "single precision, not " +
                              number_text(spread));
    }
    return static_cast<float>(spread);
}

uint8_t check_spin(int spin) {
    // Checked as an int, before narrowing: 256 would otherwise become 0 in a uint8_t and pass as a
    // valid spin.
    if (spin != 0 && spin != 1) {
        throw py::value_error("spin must be 0 (clockwise) or 1 (counter-clockwise), not " +
                              std::to_string(spin));
    }
    return static_cast<uint8_t>(spin);
}

void check_finite(double v, const char* name) {
    // Narrows first and then tests, as the physics works on the float. The message prints the
    // double that the caller gave, so 1e39 is shown as 1e+39 and not as inf.
    if (!std::isfinite(static_cast<float>(v))) {
        throw py::value_error(std::string(name) + " must be finite in single precision, not " +
                              number_text(v));
    }
}

// Needs an array of exactly one state in C order, which real_array and require_one_state
// establish; the copy reads all 32 floats without looking at the shape.
GameState state_of(const FloatArray& stones, int32_t shot_index) {
    GameState s{};
    s.shot_index = shot_index;
    std::memcpy(s.stones, stones.data(), sizeof s.stones);
    return s;
}

// The new array owns its memory, so it stays valid after the local GameState it was copied from is
// gone.
FloatArray stones_array(const GameState& s) {
    FloatArray out({16, 2});
    std::memcpy(out.mutable_data(), s.stones, sizeof s.stones);
    return out;
}

// The order matches simulate's vx, vy, spin arguments and the rows of simulate_batch, so a built
// shot can be passed on as it is.
py::tuple shot_tuple(const ShotVector& v) {
    return py::make_tuple(v.x, v.y, static_cast<int>(v.spin));
}

// One shot from one state; with `trace`, also the times and positions of
// every frame of its motion.
py::object simulate_one(Simulator& sim, py::handle stones_in, int shot_index, double vx, double vy,
                        int spin, double spread, bool trace) {
    FloatArray stones = real_array(stones_in, "stones");
    require_one_state(stones);
    if (shot_index < 0 || shot_index > 15) {
        throw py::value_error("shot_index " + std::to_string(shot_index) +
                              " is outside 0..15: " + PLAYABLE);
    }
    check_finite(vx, "the shot's x velocity");
    check_finite(vy, "the shot's y velocity");
    const ShotVector shot{static_cast<float>(vx), static_cast<float>(vy), check_spin(spin), {}};
    const float s = check_spread(spread);
    GameState state = state_of(stones, shot_index);

    std::vector<SimFrame> frames;
    {
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(sim.mutex);
        if (!trace) {
            physics::simulate(&state, shot, s, sim.rng, nullptr, 0);
        } else {
            frames = physics::simulate_traced(&state, shot, s, sim.rng).frames;
        }
    }
    if (!trace) return stones_array(state);
    const auto n = static_cast<py::ssize_t>(frames.size());
    FloatArray times({n});
    FloatArray positions({n, py::ssize_t{16}, py::ssize_t{2}});
    for (py::ssize_t i = 0; i < n; ++i) {
        times.mutable_data()[i] = frames[static_cast<size_t>(i)].t;
        std::memcpy(positions.mutable_data() + 32 * i, frames[static_cast<size_t>(i)].stones,
                    sizeof(SimFrame::stones));
    }
    return py::make_tuple(stones_array(state), times, positions);
}

// Many shots from many states; see BatchArgs for how the two are paired.
FloatArray simulate_many(Simulator& sim, py::handle stones_in, py::handle shot_index_in,
                         py::handle shots_in, double spread) {
    FloatArray stones = real_array(stones_in, "stones");
    const int64_t states = state_count(stones);
    std::vector<int32_t> index = shot_indices(shot_index_in, states, 0, 15, PLAYABLE);
    FloatArray shots = real_array(shots_in, "shots");
    int64_t shot_count = 0;
    if (shots.ndim() == 1 && shots.shape(0) == 3) {
        shot_count = 1;
    } else if (shots.ndim() == 2 && shots.shape(1) == 3) {
        shot_count = shots.shape(0);
    } else {
        throw py::value_error("shots must have shape (3,) or (n, 3): rows of vx, vy, spin; not " +
                              shape_text(shots));
    }
    // The spin has to be exact here, as simulate_batch reads anything other than 0 as 1 and would
    // play 0.5 as a valid spin.
    const float* rows = shots.data();
    for (int64_t k = 0; k < shot_count; ++k) {
        const float spin = rows[3 * k + 2];
        if (spin != 0.0f && spin != 1.0f) {
            throw py::value_error("shots[" + std::to_string(k) + "] has spin " + number_text(spin) +
                                  ": spin must be 0 or 1");
        }
    }
    // One state with 50 shots, or 50 states with one shot, gives 50 rows; 4 states with 6 shots
    // are refused. No states with no shots give an empty result, but no states with one shot are
    // an error, since 0 is neither 1 nor the count.
    const int64_t count = std::max(states, shot_count);
    if ((states != 1 && states != count) || (shot_count != 1 && shot_count != count)) {
        throw py::value_error("stones hold " + std::to_string(states) + " states and shots " +
                              std::to_string(shot_count) +
                              " shots: give as many of each, or one of either");
    }
    // The record only borrows pointers. The arrays and the index vector behind them are locals of
    // this function and so outlive the call.
    pycurling::BatchArgs args;
    args.stones = stones.data();
    args.shot_index = index.data();
    args.states = states;
    args.shots = rows;
    args.shot_count = shot_count;
    args.spread = check_spread(spread);
    args.count = count;
    FloatArray out({static_cast<py::ssize_t>(count), py::ssize_t{16}, py::ssize_t{2}});
    args.out_stones = out.mutable_data();
    {
        // The mutex is held for the whole batch, so its rows draw an unbroken run from the
        // generator even when another thread uses the same object. The order of the two locks
        // matters as in simulate_one.
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(sim.mutex);
        pycurling::simulate_batch(args, sim.rng);
    }
    return out;
}

// A free function rather than a method of Simulator: building a shot takes no generator, so there
// is nothing to lock.
py::tuple make_shot(double x, double y, int spin) {
    check_finite(x, "the target's x");
    check_finite(y, "the target's y");
    ShotVector v{};
    physics::create_shot(
        ShotTarget{static_cast<float>(x), static_cast<float>(y), check_spin(spin), {}}, &v);
    return shot_tuple(v);
}

py::tuple make_hit_shot(double x, double y, int spin, double power) {
    check_finite(x, "the target's x");
    check_finite(y, "the target's y");
    check_finite(power, "power");
    // A bad spin raises while the target is being built, before create_hit_shot runs.
    ShotVector v{};
    physics::create_hit_shot(
        ShotTarget{static_cast<float>(x), static_cast<float>(y), check_spin(spin), {}},
        static_cast<float>(power), &v);
    return shot_tuple(v);
}

int score_one(py::handle stones_in, int shot_index) {
    FloatArray stones = real_array(stones_in, "stones");
    require_one_state(stones);
    // Allows 16, unlike simulate_one: after the last stone there is no shot left to play, but the
    // end can still be scored.
    if (shot_index < 0 || shot_index > 16) {
        throw py::value_error("shot_index " + std::to_string(shot_index) +
                              " is outside 0..16: " + SCORABLE);
    }
    const GameState s = state_of(stones, shot_index);
    return physics::get_score(&s);
}

py::array_t<int32_t> score_many(py::handle stones_in, py::handle shot_index_in) {
    FloatArray stones = real_array(stones_in, "stones");
    const int64_t states = state_count(stones);
    std::vector<int32_t> index = shot_indices(shot_index_in, states, 0, 16, SCORABLE);
    py::array_t<int32_t> out({static_cast<py::ssize_t>(states)});
    {
        // Scoring draws no random numbers, so the interpreter's lock is released without taking
        // any mutex.
        py::gil_scoped_release release;
        pycurling::score_batch(stones.data(), index.data(), states, out.mutable_data());
    }
    return out;
}

// The value the referee's record writes for a coordinate: the shortest text
// that reads back as the same single-precision number, read as a double.
double short_float(double value) {
    // For example, 0.1 as a float widens to 0.10000000149011612; writing it as "0.1" and reading
    // that back gives the double 0.1.
    const float v = static_cast<float>(value);
    char buf[32];
    // to_chars writes no terminator and strtod needs one, so the last byte of the buffer is kept
    // back for it.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// The rules of curling/rules.h for Python. Sides are 0 and 1, as there.

void check_shot_index(int shot_index, int hi, const char* why) {
    if (shot_index < 0 || shot_index > hi) {
        throw py::value_error("shot_index " + std::to_string(shot_index) + " is outside 0.." +
                              std::to_string(hi) + ": " + why);
    }
}

int check_side(int side, const char* name) {
    if (side != 0 && side != 1)
        throw py::value_error(std::string(name) + " must be side 0 or 1, not " +
                              std::to_string(side));
    return side;
}

// Two integers given as any sequence of two: a tuple, a list, an array.
std::pair<int32_t, int32_t> int_pair(py::handle value, const char* name) {
    if (!py::isinstance<py::sequence>(value) || py::len(value) != 2)
        throw py::type_error(std::string(name) + " must be a pair of integers, one per side");
    int32_t out[2];
    for (int k = 0; k < 2; ++k) {
        py::object v = value[py::int_(k)];
        if (py::isinstance<py::bool_>(v) || !PyIndex_Check(v.ptr()))
            throw py::type_error(std::string(name) + " must be a pair of integers, not " +
                                 py::repr(value).cast<std::string>());
        const long long n = py::int_(v).cast<long long>();
        if (n < INT32_MIN || n > INT32_MAX)
            throw py::value_error(std::string(name) + " holds " + std::to_string(n) +
                                  ", beyond 32 bits");
        out[k] = static_cast<int32_t>(n);
    }
    return {out[0], out[1]};
}

// The side to deliver shot `shot`, its arguments checked.
int deliverer(int hammer, int shot) {
    check_side(hammer, "hammer");
    check_shot_index(shot, 15, PLAYABLE);
    return physics::side_to_deliver(hammer, shot);
}

// The next end's hammer after an end that scored the pair `points`.
int hammer_after(int hammer, py::handle points) {
    const auto [p0, p1] = int_pair(points, "points");
    return physics::next_hammer(check_side(hammer, "hammer"), p0, p1);
}

// Whether the game is over, the score the pair `totals`.
bool over(int ends, int extra_ends, int ends_played, py::handle totals) {
    const auto [t0, t1] = int_pair(totals, "totals");
    return physics::game_is_over(ends, extra_ends, ends_played, t0, t1);
}

// Each side's points, a pair, for one state's end.
py::tuple points_of_sides(py::handle stones_in, int shot_index, int hammer) {
    check_side(hammer, "hammer");
    FloatArray stones = real_array(stones_in, "stones");
    require_one_state(stones);
    check_shot_index(shot_index, 16, SCORABLE);
    const int32_t score = physics::end_score(physics::end_lie(state_of(stones, shot_index)));
    return py::make_tuple(physics::points_of_side(score, hammer, 0),
                          physics::points_of_side(score, hammer, 1));
}

// Which of one state's slots count: delivered and in play.
py::array_t<bool> counting_slots(py::handle stones_in, int shot_index) {
    FloatArray stones = real_array(stones_in, "stones");
    require_one_state(stones);
    check_shot_index(shot_index, 16, SCORABLE);
    const physics::EndLie lie = physics::end_lie(state_of(stones, shot_index));
    py::array_t<bool> out({py::ssize_t{16}});
    for (int32_t i = 0; i < 16; ++i)
        out.mutable_data()[i] = physics::counts(lie, i);
    return out;
}

// A stones array that a rule changes in place, so it must be the caller's
// own float32 array in C order (GameState.stones and the batch results are):
// anything else would be converted into a copy and the change lost.
py::array writable_stones(py::handle value, const char* name) {
    py::array a = as_array(value, name);
    if (!a.is(value) || a.dtype().kind() != 'f' || a.dtype().itemsize() != 4 ||
        !(a.flags() & py::array::c_style) || !a.writeable())
        throw py::type_error(std::string(name) + " must be a writable float32 array in C order, " +
                             "changed in place");
    return a;
}

// The five-rock rule on every state of `after`, each changed in place when
// restored; a bool per state.
py::array_t<bool> free_guard_zone_many(py::handle before_in, int shot_index, py::handle after_in) {
    FloatArray before = real_array(before_in, "before");
    require_one_state(before);
    check_shot_index(shot_index, 15, PLAYABLE);
    py::array after = writable_stones(after_in, "after");
    const int64_t count = state_count(FloatArray::ensure(after));
    py::array_t<bool> restored({static_cast<py::ssize_t>(count)});
    pycurling::free_guard_zone_batch(before.data(), shot_index,
                                     static_cast<float*>(after.mutable_data()), count,
                                     restored.mutable_data());
    return restored;
}

// The batch form on a single state: `after` must be one (16, 2) array.
bool free_guard_zone_one(py::handle before_in, int shot_index, py::handle after_in) {
    require_one_state(FloatArray::ensure(writable_stones(after_in, "after")));
    return free_guard_zone_many(before_in, shot_index, after_in).at(0);
}

} // namespace

PYBIND11_MODULE(_physics, m) {
    m.doc() = "The curling simulator's C++ interface on NumPy arrays (use the curling package).";
    // The project's version, from CMake's project(): the package reads it here.
    m.attr("__version__") = CURLING_VERSION;

    py::class_<Simulator>(m, "Simulator")
        .def(py::init([](uint64_t seed) {
                 auto* s = new Simulator;
                 physics::seed_rng(s->rng, seed);
                 return s;
             }),
             py::arg("seed"))
        .def(
            "reseed",
            [](Simulator& s, uint64_t seed) {
                std::lock_guard<std::mutex> lock(s.mutex);
                physics::seed_rng(s.rng, seed);
            },
            py::arg("seed"))
        .def("simulate", &simulate_one, py::arg("stones"), py::arg("shot_index"), py::arg("vx"),
             py::arg("vy"), py::arg("spin"), py::arg("spread"), py::arg("trace") = false)
        .def("simulate_batch", &simulate_many, py::arg("stones"), py::arg("shot_index"),
             py::arg("shots"), py::arg("spread"));

    m.def("create_shot", &make_shot, py::arg("x"), py::arg("y"), py::arg("spin"));
    m.def("create_hit_shot", &make_hit_shot, py::arg("x"), py::arg("y"), py::arg("spin"),
          py::arg("power"));
    m.def("score", &score_one, py::arg("stones"), py::arg("shot_index"));
    m.def("score_batch", &score_many, py::arg("stones"), py::arg("shot_index"));
    m.def("short_float", &short_float, py::arg("value"));
    m.def(
        "in_play", [](double x, double y) { return physics::in_play(x, y); }, py::arg("x"),
        py::arg("y"));
    m.def(
        "in_house", [](double x, double y) { return physics::in_house(x, y); }, py::arg("x"),
        py::arg("y"));
    m.def(
        "in_free_guard_zone", [](double x, double y) { return physics::in_free_guard_zone(x, y); },
        py::arg("x"), py::arg("y"));

    m.def("side_to_deliver", &deliverer, py::arg("hammer"), py::arg("shot"),
          "The side (0 or 1) that delivers shot `shot` (0..15) of an end: the side "
          "without the hammer throws the even-numbered stones.");
    m.def("next_hammer", &hammer_after, py::arg("hammer"), py::arg("points"),
          "The hammer of the next end after an end that scored `points` (a pair, per side): "
          "the side that scored throws first; after a blank end it stays.");
    m.def("game_is_over", &over, py::arg("ends"), py::arg("extra_ends"), py::arg("ends_played"),
          py::arg("totals"),
          "All regular ends played and the score (a pair, per side) not tied, or the last "
          "extra end played (then tied, a draw).");
    m.def("end_points", &points_of_sides, py::arg("stones"), py::arg("shot_index"),
          py::arg("hammer"), "The points of each side (a pair) for an end that lies as `stones`.");
    m.def("in_play_slots", &counting_slots, py::arg("stones"), py::arg("shot_index"),
          "A bool array of the 16 slots: a delivered stone lying in play, the only kind "
          "that counts for anything.");
    m.def("apply_free_guard_zone", &free_guard_zone_one, py::arg("before"), py::arg("shot_index"),
          py::arg("after"),
          "The five-rock rule after the shot played from `before` (`shot_index` stones "
          "delivered) left `after`: when it removed a guard of the side not delivering, "
          "every stone goes back where it lay and the delivered stone is out of play "
          "(`after`, a float32 array, is changed in place). Returns whether that happened.");
    m.def("apply_free_guard_zone_batch", &free_guard_zone_many, py::arg("before"),
          py::arg("shot_index"), py::arg("after"),
          "As apply_free_guard_zone for every row of `after`, (n, 16, 2), all played from "
          "`before`; a bool array of the rows restored.");

    m.attr("SHEET_WIDTH") = physics::SHEET_WIDTH;
    m.attr("TEE_X") = physics::TEE_X;
    m.attr("TEE_Y") = physics::TEE_Y;
    m.attr("HOUSE_RADIUS") = physics::HOUSE_RADIUS;
    m.attr("BACK_LINE_Y") = physics::BACK_LINE_Y;
    m.attr("HOG_LINE_Y") = physics::HOG_LINE_Y;
    m.attr("FAR_BACK_LINE_Y") = physics::FAR_BACK_LINE_Y;
    m.attr("RELEASE_X") = physics::RELEASE_X;
    m.attr("RELEASE_Y") = physics::RELEASE_Y;
    m.attr("STONE_RADIUS") = physics::STONE_RADIUS;
    m.attr("FREE_GUARD_ZONE_SHOTS") = physics::FREE_GUARD_ZONE_SHOTS;
}
