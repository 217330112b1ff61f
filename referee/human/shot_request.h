// The page's requests of a person's seat, judged as a player's reply is:
// a shot to throw (the release vector the aim gave), and a call to aim (a
// point with a weight and a turn). Each is checked in full before anything
// is done with it: a bad one gets a message for the page and changes nothing.
#pragma once

#include "curling/curling_simulator.h"
#include "referee/human/seat_turn.h"

#include <nlohmann/json.hpp>
#include <string>

namespace referee {

// The largest release speed across or along the sheet a shot may have: far
// beyond the hardest peel, well within what the simulator plays.
inline constexpr double MAX_RELEASE_SPEED = 10.0;
// The heaviest weight of a hit, in metres the stone would still travel past
// the point it is aimed through.
inline constexpr double MAX_HIT_POWER = 30.0;

struct ShotCheck {
    bool ok = false;
    ShotVector vector{};
    std::string error; // for the page, when not ok
};

// A throw: {"side": "A"|"B", "end": n, "shot": n, "x": vx, "y": vy, "spin": 0|1}
// for the stone the seat was asked for by GO.
ShotCheck check_shot_request(const nlohmann::json& body, const SeatTurn& turn);

// An aim: {"x": m, "y": m, "spin": 0|1, "power": m}, a point on the sheet
// and a weight (0: the stone comes to rest there; more: a hit through it
// that would carry that many metres further). The vector is made through
// the simulator as a program makes its shots.
ShotCheck check_aim_request(const nlohmann::json& body);

// The reply a program would send for `vector`: BESTSHOT with plain
// decimals that read back to the same single-precision numbers.
std::string bestshot_reply(ShotVector vector);

} // namespace referee
