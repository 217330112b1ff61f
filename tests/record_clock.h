// A game record (one JSON line of --record) without the fields the clock
// decides: the time each side used and each reply's seconds. What is left is
// the same for the same seed and players, however loaded the machine.
#pragma once

namespace referee_test {

// `record` without its "time_used" and every shot's "seconds"; for any of
// nlohmann's JSON types.
template <class Json> Json without_clock_fields(Json record) {
    record.erase("time_used");
    for (auto& end : record["ends"]) {
        for (auto& shot : end["shots"])
            shot.erase("seconds");
    }
    return record;
}

} // namespace referee_test
