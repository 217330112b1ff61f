// A game's record read back: every field the record holds comes back as it
// was written, and a line the referee did not write is refused with the
// field named, never half read.
#include "referee/game/game_record_json.h"
#include "referee/game/game_record_read.h"

#include "referee_picture_checks.h"

#include <gtest/gtest.h>

using namespace referee;
using json = nlohmann::ordered_json;

namespace {

std::string dumped(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json written(const GameRecord& r) {
    return json::parse(dumped(game_record_json(r)));
}

// The pictures' fixture as a game that could have been played: its third
// end, cut off by the fault, one of its regular ends.
GameRecord playable_fixture() {
    GameRecord r = referee_test::fixture();
    r.rules.ends = 3;
    return r;
}

} // namespace

TEST(RecordRead, GivesBackEveryFieldItWasWrittenWith) {
    GameRecord r = playable_fixture();
    r.seed = 18446744073709551615ull;
    r.player_seeds[0] = 12;
    r.ends[0].shots[4].vector = ShotVector{0.0625f, -2.125f, 1, {}};
    r.ends[0].shots[4].seconds = 0.25;
    r.ends[0].shots[4].free_guard_zone_restored = true;
    r.time_used[0] = 1.5;
    r.error = "a referee's own failure";
    json line = written(r);
    std::string error;
    std::optional<GameRecord> back = read_game_record(line, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(dumped(game_record_json(*back)), dumped(line));
    EXPECT_EQ(back->ends[0].shots[4].vector.spin, 1);
    EXPECT_EQ(back->ends[0].shots.back().stones[15].x, 3.3123457f);
}

TEST(RecordRead, ALineOfAnotherMakeIsRefusedWithTheFieldNamed) {
    const json good = written(playable_fixture());
    struct Case {
        const char* pointer;
        json value;
        const char* message;
    } cases[] = {
        {"/ends/0/shots/3/side", "A", "shot 3 of end 0 by the wrong side"},
        {"/ends/0/shots/2/shot", 16, "a shot's number is not a whole number from 0 to 15"},
        {"/ends/0/shots/2/shot", 3, "shot 3 of end 0 out of order"},
        {"/ends/0/shots/0/vector/x", 1e39, "a vector's x is not a finite single"},
        {"/ends/0/shots/0/vector/spin", 2, "a spin"},
        {"/ends/0/shots/0/stones", json::array(), "stones are not sixteen positions"},
        {"/ends/1/end", 4, "end 4 out of order"},
        {"/rules/spread", 11.0, "spread is not from 0 to 10"},
        {"/rules/ends", 0, "ends is not a whole number"},
        {"/seed", -1, "seed is not a seed"},
        {"/result", "maybe", "a name this referee does not know"},
        {"/players", 3, "not a game record of this referee"},
    };
    for (const Case& c : cases) {
        json line = good;
        line[json::json_pointer(c.pointer)] = c.value;
        std::string error;
        EXPECT_FALSE(read_game_record(line, error)) << c.pointer;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.pointer << ": " << error;
    }
    // A complete end must have its sixteen shots.
    json line = good;
    line["ends"][0]["shots"].erase(15);
    std::string error;
    EXPECT_FALSE(read_game_record(line, error));
    EXPECT_NE(error.find("complete without its 16 shots"), std::string::npos) << error;
}
