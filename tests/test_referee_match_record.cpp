// Reading match records back: a last line cut off or without its line
// break, lines of other matches and shards refused, the match a record
// belongs to read from its first game, and the records of a match's parts
// merged into one with the games still missing named.
#include "referee/match/match_plan.h"
#include "referee/match/match_record.h"
#include "referee/match/record_merge.h"
#include "referee/report/match_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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
    r.players[0] = "a";
    r.players[1] = player_b;
    r.seed = match_game_seed(MATCH_SEED, index);
    r.rules = match_game_rules(match_rules(), index);
    // Two ends: A scores 3 + margin in the first, B 3 in the second; a draw
    // plays its two extra ends, both blank.
    for (int e = 0; e < (margin == 0 ? 4 : 2); ++e) {
        EndRecord end;
        end.number = e;
        end.complete = true;
        if (e < 2) end.points[e] = e == 0 ? 3 + margin : 3;
        for (int shot = 0; shot < 16; ++shot) {
            ShotRecord played;
            played.number = shot;
            played.side = side_to_deliver(end.hammer, shot);
            end.shots.push_back(played);
        }
        r.ends.push_back(end);
    }
    r.total = {3 + margin, 3};
    r.result = margin > 0 ? Result::a_wins : margin < 0 ? Result::b_wins : Result::draw;
    r.ended_by = EndedBy::score;
    return match_record_line(r, index, MATCH_SEED);
}

MatchIdentity identity(Shard shard = {}) {
    return {{"a", "b"}, match_rules(), std::nullopt, shard, MAX_MATCH_GAMES, false, {}};
}

// The line of game `index` with `edit` applied to its JSON.
template <typename Edit> std::string edited_line(int index, Edit edit) {
    auto line = nlohmann::json::parse(line_of(index));
    edit(line);
    return line.dump() + "\n";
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
        {"other seed",
         line_of(0),
         {{"a", "b"}, match_rules(), 41, {}, MAX_MATCH_GAMES, false, {}},
         "on seed 40, not 41"},
        {"other shard", line_of(0) + line_of(2), identity({1, 2}), "not one of shard 1 of 2"},
        {"no index", "{\"players\": {}}\n", identity(), "no index"},
        // Numbers a plain conversion would turn into undefined behaviour.
        {"huge index", "{\"index\": 1e300, \"match_seed\": 40}\n", identity(),
         "index is not a whole number from 0 to"},
        {"negative seed", "{\"index\": 0, \"match_seed\": -1}\n", identity(),
         "match_seed is not a seed"},
        {"huge score",
         [] {
             auto line = nlohmann::json::parse(line_of(0));
             line["score"]["A"] = 1e300;
             return line.dump() + "\n";
         }(),
         identity(), "a score is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecordRead read = read_match_record(files.write(c.bytes), c.id);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
    }
    // Shard 2 of 2 holds pairs 1, 3, ...: games 2, 3, 6, 7.
    MatchRecordRead shard =
        read_match_record(files.write(line_of(2) + line_of(7)), identity({2, 2}));
    EXPECT_EQ(shard.error, "");
    EXPECT_EQ(shard.games.size(), 2u);
}

// An edited line must not count as a game no match could play: an index past
// the match's size (which would cost memory by the index), a result the
// score contradicts, end scores out of reach, totals that are not the ends'.
TEST(MatchRecordReader, ImpossibleGamesAreRefusedWithTheirLine) {
    TempFiles files;
    using nlohmann::json;
    MatchIdentity four = identity();
    four.games = 4;
    four.games_given = true;
    auto index_edit = [](int64_t index) {
        return [index](json& l) {
            l["index"] = index;
            l["seed"] = MATCH_SEED + static_cast<uint64_t>(index / 2);
        };
    };
    struct Case {
        const char* name;
        std::string bytes;
        MatchIdentity id;
        const char* error;
    } cases[] = {
        {"index past the bound", edited_line(0, index_edit(2147483646)), identity(),
         "line 1: game 2147483647 (index 2147483646) is beyond the 1000000 games"},
        {"index past --games", line_of(0) + line_of(4), four,
         "line 2: game 5 (index 4) is beyond --games 4"},
        {"result against the score", edited_line(0, [](json& l) { l["result"] = "B"; }), identity(),
         "its result is B, where its ending (score) and score give A"},
        {"draw that is not", edited_line(0, [](json& l) { l["result"] = "draw"; }), identity(),
         "its result is draw"},
        {"fault result against the fault",
         edited_line(0,
                     [](json& l) {
                         l["ended_by"] = "fault";
                         l["faults"] = json::array({{{"side", "A"},
                                                     {"kind", "illegal_reply"},
                                                     {"detail", ""},
                                                     {"received", ""}}});
                     }),
         identity(), "its result is A, where its ending (fault) and score give B"},
        {"totals not the ends' sum", edited_line(0, [](json& l) { l["score"]["A"] = 20; }),
         identity(), "its score 20-3 is not the sum of its ends, 4-3"},
        {"negative total", edited_line(0, [](json& l) { l["score"]["B"] = -3; }), identity(),
         "not the sum of its ends"},
        {"huge end",
         edited_line(0,
                     [](json& l) {
                         l["ends"][0]["score"]["A"] = 2147483647;
                         l["score"]["A"] = 2147483647;
                     }),
         identity(), "end 1 scored 2147483647, where an end gives 0 to 8"},
        {"negative end", edited_line(0, [](json& l) { l["ends"][1]["score"]["B"] = -1; }),
         identity(), "end 2 scored -1"},
        {"both score an end", edited_line(0, [](json& l) { l["ends"][1]["score"]["A"] = 1; }),
         identity(), "end 2 scored for both sides"},
        {"too many ends",
         edited_line(0,
                     [](json& l) {
                         for (int e = 2; e < 5; ++e) {
                             l["ends"].push_back(l["ends"][1]);
                             l["ends"][e]["end"] = e;
                         }
                     }),
         identity(), "5 ends, where its rules allow 4"},
        {"went on once decided",
         edited_line(0,
                     [](json& l) {
                         l["ends"].push_back(l["ends"][1]);
                         l["ends"][2]["end"] = 2;
                         l["ends"][2]["score"]["B"] = 1;
                         l["score"]["B"] = 4;
                     }),
         identity(), "the game was decided after end 2, yet went on"},
        {"ended tied with extra ends left",
         edited_line(0,
                     [](json& l) {
                         l["ends"][0]["score"]["A"] = 3;
                         l["score"]["A"] = 3;
                         l["result"] = "draw";
                     }),
         identity(), "it ended tied after 2 ends, with extra ends still to play"},
        {"ended by score too soon",
         edited_line(0,
                     [](json& l) {
                         l["ends"].erase(1);
                         l["score"]["B"] = 0;
                     }),
         identity(), "it ended by score after 1 complete ends of 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecordRead read = read_match_record(files.write(c.bytes), c.id);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(".jsonl line "), std::string::npos) << read.error;
    }
    // The merge refuses them too, with or without --games.
    std::string huge = files.write(edited_line(0, index_edit(2147483646)));
    EXPECT_NE(merge_match_records({huge}, std::nullopt).error.find("beyond the 1000000"),
              std::string::npos);
    EXPECT_NE(merge_match_records({huge}, 10).error.find("beyond --games 10"), std::string::npos);
    // The highest index a match may have costs no more than a game.
    MergedRecords last =
        merge_match_records({files.write(edited_line(0, index_edit(999999)))}, std::nullopt);
    ASSERT_EQ(last.error, "");
    EXPECT_EQ(last.planned, 1000000);
    EXPECT_EQ(last.games.size(), 1u);
    EXPECT_EQ(format_missing_games(last.games, last.planned),
              "Missing: 999999 of 1000000 games: 1-999999\n");
}

// A tournament's record: each line read against its own pairing, on the
// seeds drawn for it, in one pass; a pairing or a size no tournament has,
// other names or seeds, refused; a record of old, every pairing on the
// tournament's seed, read alone but never mixed with a newer one.
TEST(MatchRecordReader, TournamentLinesAreReadByPairing) {
    TempFiles files;
    using nlohmann::json;
    // Game `index` of `pairing`; `shared`: as an older referee wrote it.
    // A gauntlet of n0, n1 and n2: pairing p is n0 against n(p+1).
    auto tagged = [](int index, int pairing, std::string b_name = "", bool shared = false) {
        if (b_name.empty()) b_name = "n" + std::to_string(pairing + 1);
        uint64_t seed = shared ? MATCH_SEED : pairing_match_seed(MATCH_SEED, pairing);
        GameRecord r;
        r.players = {"a", "b"};
        r.seed = match_game_seed(seed, index);
        r.rules = match_game_rules(match_rules(), index);
        r.ended_by = EndedBy::fault;
        r.result = Result::a_wins;
        r.faults = {{Side::B, FaultKind::illegal_reply, "", ""}};
        PairingTag tag{pairing, 2, {"n0", b_name}, MATCH_SEED};
        json line = json::parse(match_record_line(r, index, seed, tag));
        if (shared) line.erase("tournament_seed");
        return line.dump() + "\n";
    };
    std::string both = files.write(tagged(0, 0) + tagged(0, 1) + tagged(1, 1));
    std::string error;
    std::vector<MatchIdentity> ids = record_identities(both, error);
    ASSERT_EQ(ids.size(), 2u) << error;
    EXPECT_EQ(ids[1].tag.pairing, 1);
    EXPECT_EQ(ids[1].tag.names[1], "n2");
    EXPECT_EQ(ids[1].match_seed, MATCH_SEED); // the tournament's
    MatchRecordRead read = read_match_record(both, ids);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.match_seed, MATCH_SEED);
    ASSERT_EQ(read.games.size(), 3u);
    EXPECT_EQ(read.games[2].pairing, 1);
    EXPECT_EQ(read.games[2].index, 1);
    EXPECT_NE(read_match_record(both, identity()).error.find("a game of a tournament"),
              std::string::npos);

    auto edited = [&](auto edit) {
        json line = json::parse(tagged(0, 1));
        edit(line);
        return files.write(line.dump() + "\n");
    };
    struct Case {
        const char* name;
        std::string path;
        const char* error;
    } cases[] = {
        {"other names", files.write(tagged(0, 0) + tagged(1, 0, "other")), "its names are"},
        {"pairing past the size", edited([](json& l) { l["pairing"] = 2; }), "out of range"},
        {"huge size", edited([](json& l) { l["pairings"] = 2147483647; }),
         "pairings is not a whole number"},
        {"no names", edited([](json& l) { l.erase("names"); }), "not a game record"},
        {"pairing 0's seeds", edited([](json& l) { l["pairing"] = 0; }), "is not pairing 1's"},
        {"another tournament's seed",
         edited([](json& l) { l["tournament_seed"] = MATCH_SEED + 1; }), "is not pairing 2's"},
        {"old and new lines", files.write(tagged(0, 1, "", true) + tagged(1, 1)),
         "whose pairing has seeds of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MatchIdentity> found = record_identities(c.path, error);
        std::string got = error;
        std::vector<MatchIdentity> slots(2); // each pairing's identity in its place
        for (const MatchIdentity& id : found)
            slots[static_cast<size_t>(std::clamp(id.tag.pairing, 0, 1))] = id;
        if (!found.empty()) got = read_match_record(c.path, slots).error;
        EXPECT_NE(got.find(c.error), std::string::npos) << got;
    }
    MergedTournament merged = merge_tournament_records({both}, 2);
    ASSERT_EQ(merged.error, "");
    ASSERT_EQ(merged.pairings.size(), 2u);
    EXPECT_EQ(merged.pairings[0].games.size(), 1u);
    EXPECT_EQ(merged.pairings[1].games.size(), 2u);
    EXPECT_NE(merge_match_records({both}, 2).error.find("a tournament's"), std::string::npos);

    std::string old = files.write(tagged(0, 0, "", true) + tagged(0, 1, "", true));
    MergedTournament read_old = merge_tournament_records({old}, 2);
    EXPECT_EQ(read_old.error, "");
    EXPECT_EQ(read_old.pairings[1].games.size(), 1u);
    EXPECT_NE(merge_tournament_records({old, both}, 2).error.find("an older referee's"),
              std::string::npos);
    // Resumed as a tournament of today (its identities from the options).
    EXPECT_NE(read_match_record(old, ids).error.find("cannot be resumed"), std::string::npos);
}

TEST(MatchRecordReader, IdentityComesFromTheFirstGame) {
    TempFiles files;
    std::string error;
    // Game 1 has the first hammer swapped: the match's is that of game 0.
    std::optional<MatchIdentity> id = record_identity(files.write("\n" + line_of(1)), error);
    ASSERT_TRUE(id) << error;
    EXPECT_EQ(id->players[0], "a");
    EXPECT_EQ(id->players[1], "b");
    EXPECT_EQ(id->rules.first_hammer, match_rules().first_hammer);
    EXPECT_EQ(id->rules.ends, 2);
    EXPECT_EQ(id->match_seed, MATCH_SEED);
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
    MergedRecords merged = merge_match_records({empty, first, second}, 8);
    ASSERT_EQ(merged.error, "");
    ASSERT_EQ(merged.planned, 8);
    ASSERT_EQ(merged.games.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(merged.games.count(i), 1u) << i;
    EXPECT_EQ(merged.games[1].result, Result::b_wins);
    EXPECT_EQ(format_missing_games(merged.games, merged.planned), "Missing: 4 of 8 games: 5-8\n");

    // Without --games: as many as the highest game recorded, said so.
    MergedRecords guessed = merge_match_records({first}, std::nullopt);
    EXPECT_EQ(guessed.planned, 4);
    EXPECT_EQ(guessed.notes.size(), 1u);
    EXPECT_EQ(format_missing_games(guessed.games, guessed.planned), "Missing: 2 of 4 games: 1-2\n");

    // A shard still writing its last game: the games before it count.
    std::string running = files.write(line_of(4) + line_of(5).substr(0, 60));
    MergedRecords live = merge_match_records({running}, 8);
    ASSERT_EQ(live.error, "");
    EXPECT_TRUE(live.games.count(4) && !live.games.count(5));
    ASSERT_EQ(live.notes.size(), 1u);
    EXPECT_NE(live.notes[0].find("last line is not whole"), std::string::npos) << live.notes[0];
    // Without --games the game cut off is still one the match lacks, so the
    // report does not take the match as complete.
    std::string cut_whole = files.write(line_of(0) + line_of(1) + line_of(2).substr(0, 60));
    MergedRecords cut = merge_match_records({cut_whole}, std::nullopt);
    ASSERT_EQ(cut.error, "");
    EXPECT_EQ(cut.planned, 3);
    EXPECT_EQ(format_missing_games(cut.games, cut.planned), "Missing: 1 of 3 games: 3\n");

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

    MatchGames gaps;
    for (int i = 0; i < 50; i += 2)
        gaps[i] = GameOutcome{};
    std::string many = format_missing_games(gaps, 50);
    EXPECT_EQ(many.rfind("Missing: 25 of 50 games: 2, 4, 6,", 0), 0u) << many;
    EXPECT_NE(many.find(", 40, ...\n"), std::string::npos) << many;
}
