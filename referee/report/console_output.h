// What a running match shows: a line for each game as it finishes (off a
// terminal, where no progress line can be seen, or when asked for), the
// progress line on a terminal's standard error, an interval report of the
// score and the Elo every so many games off a terminal, and each game's
// pictures when asked for.
#pragma once

#include "referee/match/match_output.h"
#include "referee/report/html_svg_files.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace referee {

struct ConsoleSettings {
    std::FILE* out = nullptr;   // the lines of games and interval reports; null: none
    bool game_lines = false;    // a line for each game finished
    bool started_lines = false; // a line for each game as it starts
    int interval = 0;           // an interval report on `out` every N games counted; 0: none
    bool progress_line = false; // the progress line on standard error, a terminal
    PictureTargets pictures;    // each game's page and diagrams, when asked for
};

// Where the pictures of a tournament's pairing go: the page FILE with
// "-pairing-P" before its extension (replay-pairing-2.html, then
// replay-pairing-2-3.html for its game 3), the diagrams in DIR/pairing-P;
// a plain match's are `targets` themselves.
PictureTargets pairing_picture_targets(const PictureTargets& targets, const PairingTag& tag);

// "Game 3 of 10, seed 12, hammer B: Result: B wins 4-3 after 1 extra end".
std::string format_game_line(const GameInMatch& game, const GameRecord& record);

class ConsoleOutput : public MatchOutput {
  public:
    explicit ConsoleOutput(ConsoleSettings settings) : settings_(std::move(settings)) {}

    void game_started(const GameInMatch& game) override;
    void game_finished(const GameInMatch& game, const GameRecord& record) override;
    void interval_report(const ProgressCounts& counts, const PairingTag& tag,
                         const MatchGames& games, bool last) override;

    // The first picture that could not be written, or empty.
    std::string picture_error() const;

  private:
    void write_line(const std::string& line); // with the lock held

    ConsoleSettings settings_;
    mutable std::mutex mutex_; // the games' threads write lines and pictures at once
    std::string picture_error_;
    std::chrono::steady_clock::time_point last_drawn_{};
    int reported_ = -1; // games known at the last interval report; -1 before the first call
};

} // namespace referee
