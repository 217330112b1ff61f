// A person's seat at the sheet: a small web server on the loopback address
// that shows the game on a page and takes the person's shots, and the
// LocalSeat through which a game asks for them. To the game the seat is a
// player like any other: it reads the referee's commands from a pipe and
// answers GO with a BESTSHOT line when the page throws, under the same
// deadlines and reply checks as a program's. Every request must carry the
// seat's random token; one page holds the seat and throws, any other only
// watches. The server lives as long as the seat.
#pragma once

#include "referee/game/play_game.h"

#include <memory>
#include <string>

namespace referee {

struct SeatSettings {
    Side side = Side::A;
    double shot_time = 300.0; // seconds the person has for each shot
    int games = 1;            // games the run plays, for the page
    int port = 0;             // 0: any free port
    int cancel_fd = -1;       // readable when the referee is interrupted
};

struct HumanSeatState;

struct HumanSeat {
    std::shared_ptr<HumanSeatState> state;
};

// Starts the seat's server on 127.0.0.1; false with `error` when it cannot.
bool open_human_seat(const SeatSettings& settings, HumanSeat& seat, std::string& error);

// The address to open in a browser, token included.
std::string seat_address(const HumanSeat& seat);

// The port the server listens on.
int seat_port(const HumanSeat& seat);

// The seat as a game's setup takes it; valid while the seat is open.
const LocalSeat* seat_link(const HumanSeat& seat);

// Stops the server, and with it every page's stream; done too when the last
// copy of the seat goes. Safe to repeat.
void close_human_seat(HumanSeat& seat);

} // namespace referee
