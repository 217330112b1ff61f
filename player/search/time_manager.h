// How long one shot may think: the per-shot wish (--think, or a fixed
// amount of work with --nodes) bounded by what the game's clock has left, so
// that no shot ever costs the game on time.
#pragma once

// What the clock allows as the player knows it: the referee's TIME line when
// it came, else the player's own count against --game-time.
struct ClockView {
    double game_left;  // seconds left for the rest of the game's shots
    double shot_limit; // seconds this shot may take at most
};

// The clock for this shot: from the TIME line when `told_left` is not
// negative, else from `game_seconds` (the whole game's allowance) less
// `spent`, with the referee's default per-shot limit.
ClockView clock_view(double told_left, double told_shot, double game_seconds, double spent);

// The seconds this shot may use. `wish` is --think (seconds) when the work
// is by time, or 0 with --nodes, when the work is bounded by the clock alone.
// `own_shots_left` counts this side's shots still to come in the game, this
// one and any extra ends included. With a wish the shot gets at most its
// even share of the game's time left; with --nodes up to twice that share,
// never more than half of what is left, so a fixed amount of work that fits
// the time is done in full and one that does not is cut short in time.
double shot_seconds(const ClockView& clock, double wish, double own_shots_left);
