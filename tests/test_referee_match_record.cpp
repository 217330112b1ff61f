// Reading match records back: a last line cut off or without its line
// break, lines of other matches and shards refused, the match a record
// belongs to read from its first game, and the records of a match's parts
// merged into one with the games still missing named.
#include "referee/match/match_plan.h"
#include "referee/match/match_record.h"
#include "referee/match/match_report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace referee;
namespace fs = std::filesystem;

namespace {

// Builds game records in memory, writes them to temporary files and checks what read_match_record,
// record_identity and merge_match_records make of the bytes. line_of makes each valid line through
// match_game_seed, match_game_rules and match_record_line, so the tests cut, join and repeat whole
// lines instead of spelling out their format. identity gives the reader the same players and
// rules, so the two agree until a case changes one of them. Some messages expected below spell out
// seed 40 and have to change with MATCH_SEED.
constexpr uint64_t MATCH_SEED = 40;

GameRules match_rules() {
    GameRules rules;
    rules.ends = 2;
    return rules;
}

// The line of game `index` of the match, A winning by `margin` (a draw at 0).
std::string line_of(int index, int margin = 1, const std::string& player_b = "b") {
    GameRecord r;
    r.player_a = "a";
    r.player_b = player_b;
    // Seed and rules both follow from the index: a game's rules are not simply the match's, as the
    // first hammer is swapped in game 1.
    r.seed = match_game_seed(MATCH_SEED, index);
    r.rules = match_game_rules(match_rules(), index);
    // B's total stays at 3, so margin -1 gives 2 to 3 and margin 0 gives 3 to 3; the result below
    // has to agree with these totals.
    r.total_a = 3 + margin;
    r.total_b = 3;
    r.result = margin > 0 ? Result::a_wins : margin < 0 ? Result::b_wins : Result::draw;
    r.ended_by = EndedBy::score;
    return match_record_line(r, index, MATCH_SEED);
}

MatchIdentity identity(Shard shard = {}) {
    // The match seed is left open, so the reader has to take it from the record itself; the first
    // test expects 40 back.
    return {"a", "b", match_rules(), std::nullopt, shard};
}

// Has to outlive every read of its files, since they are deleted when it goes out of scope, also
// when an ASSERT leaves the test early.
struct TempFiles {
    std::vector<fs::path> paths;
    std::string write(const std::string& bytes) {
        // The process id keeps test programs running side by side apart, and the count of files so
        // far keeps those of one test apart: the first ends in _0, the second in _1.
        fs::path p =
            fs::temp_directory_path() / ("referee_match_record_" + std::to_string(getpid()) + "_" +
                                         std::to_string(paths.size()) + ".jsonl");
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned. Binary mode keeps the line breaks exactly as given.
        std::ofstream(p, std::ios::binary) << bytes;
        paths.push_back(p);
        return p.string();
    }
    ~TempFiles() {
        for (const fs::path& p : paths)
            fs::remove(p);
    }
};

} // namespace

// cut_at is the byte where an unfinished last line begins, or -1 if there is none: two lines less
// 40 bytes leave game 0 whole, so it equals the size of that line. A last line that lacks only its
// break still counts as a game and is told by no_line_break instead.
TEST(MatchRecordReader, LastLineWithoutBreakOrCutOff) {
    TempFiles files;
    std::string two = line_of(0) + line_of(1);
    struct Case {
        const char* name;
        std::string bytes;
        size_t games;
        long long cut_at;
        bool no_line_break;
    } cases[] = {
        {"whole", two, 2, -1, false},
        {"no line break", two.substr(0, two.size() - 1), 2, -1, true},
        {"cut off", two.substr(0, two.size() - 40), 1, static_cast<long long>(line_of(0).size()),
         false},
        {"cut after a brace", line_of(0) + "{", 1, static_cast<long long>(line_of(0).size()),
         false},
        {"blank lines", "\n" + line_of(0) + "\n\n", 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecordRead read = read_match_record(files.write(c.bytes), identity());
        // An unfinished last line is reported through cut_at, not as an error, so the games before
        // it stay usable.
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.games.size(), c.games);
        EXPECT_EQ(read.cut_at, c.cut_at);
        EXPECT_EQ(read.no_line_break, c.no_line_break);
        EXPECT_EQ(read.match_seed, MATCH_SEED);
    }
    // Only the last line can be cut off: a broken line before others is not
    // a record this referee wrote.
    MatchRecordRead broken =
        read_match_record(files.write(line_of(0).substr(0, 50) + "\n" + line_of(1)), identity());
    EXPECT_NE(broken.error.find("line 1: not a line of JSON"), std::string::npos) << broken.error;
}

// Each case looks for a part of the message. In "other shard", shard 1 of 2 holds pairs 0, 2, ...,
// that is games 0, 1, 4, 5, so game 0 fits and game 2, of pair 1, is refused.
TEST(MatchRecordReader, GamesOfAnotherMatchOrShardAreRefused) {
    TempFiles files;
    struct Case {
        const char* name;
        std::string bytes;
        MatchIdentity id;
        const char* error;
    } cases[] = {
        {"twice", line_of(0) + line_of(0), identity(), "game 0 is recorded twice"},
        {"other player", line_of(0, 1, "c"), identity(), "its players are"},
        {"other seed", line_of(0), {"a", "b", match_rules(), 41, {}}, "on seed 40, not 41"},
        {"other shard", line_of(0) + line_of(2), identity({1, 2}), "not one of shard 1 of 2"},
        {"no index", "{\"players\": {}}\n", identity(), "no index"},
        // Numbers a plain conversion would turn into undefined behaviour.
        {"huge index", "{\"index\": 1e300, \"match_seed\": 40}\n", identity(), "in range"},
        {"negative seed", "{\"index\": 0, \"match_seed\": -1}\n", identity(), "in range"},
        {"huge score",
         [] {
             // Starts from a valid line so that the score is the only thing wrong with it.
             auto line = nlohmann::json::parse(line_of(0));
             line["score"]["A"] = 1e300;
             return line.dump() + "\n";
         }(),
         identity(), "in range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecordRead read = read_match_record(files.write(c.bytes), c.id);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
    }
    // Shard 2 of 2 holds pairs 1, 3, ...: games 2, 3, 6, 7.
    MatchRecordRead shard =
        read_match_record(files.write(line_of(2) + line_of(7)), identity({2, 2}));
    // Games 3 and 6 are absent between the two given, and that is no error: gaps are left for the
    // merge to name.
    EXPECT_EQ(shard.error, "");
    EXPECT_EQ(shard.games.size(), 2u);
}

TEST(MatchRecordReader, IdentityComesFromTheFirstGame) {
    TempFiles files;
    std::string error;
    // Game 1 has the first hammer swapped: the match's is that of game 0.
    std::optional<MatchIdentity> id = record_identity(files.write("\n" + line_of(1)), error);
    ASSERT_TRUE(id) << error;
    EXPECT_EQ(id->player_a, "a");
    EXPECT_EQ(id->player_b, "b");
    EXPECT_EQ(id->rules.first_hammer, match_rules().first_hammer);
    EXPECT_EQ(id->rules.ends, 2);
    EXPECT_EQ(id->match_seed, MATCH_SEED);
    // The identity taken from game 1 alone has to accept game 0 as well, which it could not do if
    // it kept game 1's swapped hammer.
    EXPECT_EQ(read_match_record(files.write(line_of(0) + line_of(1)), *id).error, "");

    EXPECT_FALSE(record_identity(files.write(""), error));
    EXPECT_NE(error.find("holds no game"), std::string::npos) << error;
    EXPECT_FALSE(record_identity("/nonexistent/record.jsonl", error));
}

TEST(MatchReport, MergesPartsInAnyOrderAndNamesMissingGames) {
    TempFiles files;
    std::string first = files.write(line_of(2) + line_of(3));
    std::string second = files.write(line_of(0) + line_of(1, -1) + line_of(2));
    std::string empty = files.write("");
    // The empty part comes first and game 2 stands in both others with the same result; neither is
    // an error.
    MergedRecords merged = merge_match_records({empty, first, second}, 8);
    ASSERT_EQ(merged.error, "");
    ASSERT_EQ(merged.games.size(), 8u);
    // The merged list is indexed by game, with an empty slot for a missing one: games 0 to 3 are
    // there, 4 to 7 are not.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(merged.games[static_cast<size_t>(i)].has_value(), i < 4) << i;
    EXPECT_EQ(merged.games[1]->result, Result::b_wins);
    // Messages count games from 1, so the empty slots 4 to 7 read as 5-8.
    EXPECT_EQ(format_missing_games(merged.games), "Missing: 4 of 8 games: 5-8\n");

    // Without --games: as many as the highest game recorded, said so.
    MergedRecords guessed = merge_match_records({first}, std::nullopt);
    // The highest index in the first part is 3, so four games are taken as planned and slots 0 and
    // 1 are missing.
    EXPECT_EQ(guessed.planned, 4);
    EXPECT_EQ(guessed.notes.size(), 1u);
    EXPECT_EQ(format_missing_games(guessed.games), "Missing: 2 of 4 games: 1-2\n");

    // A shard still writing its last game: the games before it count.
    std::string running = files.write(line_of(4) + line_of(5).substr(0, 60));
    MergedRecords live = merge_match_records({running}, 8);
    ASSERT_EQ(live.error, "");
    EXPECT_TRUE(live.games[4] && !live.games[5]);
    ASSERT_EQ(live.notes.size(), 1u);
    EXPECT_NE(live.notes[0].find("last line is not whole"), std::string::npos) << live.notes[0];

    // Game 3 is a win for A in the first part and a draw in the other; with two games planned only
    // indexes 0 and 1 fit, but the first part holds 2 and 3. An empty part, fine beside others
    // above, is refused when no part holds a game.
    struct Refused {
        const char* name;
        std::vector<std::string> paths;
        std::optional<int> games;
        const char* error;
    } refused[] = {
        {"different results", {first, files.write(line_of(3, 0))}, 8, "different results"},
        {"other players", {first, files.write(line_of(4, 1, "c"))}, 8, "its players are"},
        {"beyond --games", {first}, 2, "beyond --games 2"},
        {"no game anywhere", {empty}, 8, "no game"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_NE(merge_match_records(r.paths, r.games).error.find(r.error), std::string::npos)
            << merge_match_records(r.paths, r.games).error;
    }

    // Filling the even slots leaves 25 single gaps, numbered 2, 4, ..., 50, that cannot join into
    // ranges. The list has to stop after twenty of them, at 40.
    std::vector<std::optional<GameOutcome>> gaps(50);
    for (size_t i = 0; i < gaps.size(); i += 2)
        gaps[i] = GameOutcome{};
    std::string many = format_missing_games(gaps);
    EXPECT_EQ(many.rfind("Missing: 25 of 50 games: 2, 4, 6,", 0), 0u) << many;
    EXPECT_NE(many.find(", 40, ...\n"), std::string::npos) << many;
}
