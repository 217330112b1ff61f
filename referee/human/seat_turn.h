// What a person's seat has been told by the referee, as any player is told
// it: the position and the stone to be thrown (POSITION, SETSTATE), the time
// (TIME), and whether a reply is awaited (GO). The seat reads the commands
// into it; the page's requests are judged against it.
#pragma once

#include "curling/curling_simulator.h"
#include "referee/game/game_rules.h"

#include <string_view>

namespace referee {

struct SeatTurn {
    Side seat = Side::A;
    GameState state{}; // the stones, and the shot to be thrown as shot_index
    int end = 0;
    bool has_hammer = false;
    double game_left = 0.0;  // seconds, from TIME
    double shot_limit = 0.0; // seconds for this shot, from TIME
    bool asked = false;      // GO read and no reply sent yet
};

// What the seat must answer to a command line (without its line break):
// READYOK to ISREADY, nothing to the rest. Every command updates `turn`;
// a line the seat cannot read leaves it as it was. SENDINFO asks for INFO
// lines, which a person's seat has none of: it is read and left unanswered,
// as a player of the plain protocol does, and so is the SCORE that tells a
// game from a start position its lead.
std::string_view read_seat_command(std::string_view line, SeatTurn& turn);

// The side that holds the hammer in the end being played.
Side hammer_of(const SeatTurn& turn);

} // namespace referee
