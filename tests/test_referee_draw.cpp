// curling-match --draw: a record's pictures drawn again are those the game
// made when it was played, byte for byte, for a single game, for every game
// of a match and for one chosen game; a record whose shots no longer replay
// to its stones is drawn as recorded, said so; bad records and options are
// refused with a message.
#include "referee_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace referee_test;
using nlohmann::json;

namespace {

// Every file under `dir` by its path within it, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            out[fs::relative(entry.path(), dir).string()] = read_file(entry.path());
        }
    }
    return out;
}

struct Folder {
    fs::path dir = temp_path("draw");
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

} // namespace

TEST(RefereeDraw, DrawsEveryGameOfARecordAsItWasPlayed) {
    Folder f;
    const std::string good = scripted("good");
    // A single game, and a match of four whose third game ends in a fault.
    MatchRun game = run_match({"--seed", "5", "--ends", "2", "--quiet", "--record", f / "one.jsonl",
                               "--html", f / "live.html", "--svg", f / "live-svg", good, good});
    ASSERT_EQ(game.status, 0) << game.err;
    MatchRun match = run_match({"--seed", "9", "--ends", "1", "--games", "4", "--quiet", "--record",
                                f / "m.jsonl", "--html", f / "lm.html", "--svg", f / "lm-svg", good,
                                scripted("deaf_after_8")});
    ASSERT_EQ(match.status, 0) << match.err;

    MatchRun again = run_match(
        {"--draw", f / "one.jsonl", "--html", f / "again.html", "--svg", f / "again-svg"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(read_file(f / "again.html"), read_file(f / "live.html"));
    EXPECT_EQ(files_under(f / "again-svg"), files_under(f / "live-svg"));
    EXPECT_EQ(files_under(f / "again-svg").size(), 2u);
    EXPECT_NE(again.out.find("Game 1: Result: "), std::string::npos) << again.out;

    MatchRun all =
        run_match({"--draw", f / "m.jsonl", "--html", f / "m.html", "--svg", f / "m-svg"});
    ASSERT_EQ(all.status, 0) << all.err;
    for (const char* suffix : {"", "-2", "-3", "-4"}) {
        std::string page = std::string("m") + suffix + ".html";
        EXPECT_EQ(read_file(f / page), read_file(f / ("l" + page))) << page;
    }
    EXPECT_EQ(files_under(f / "m-svg"), files_under(f / "lm-svg"));

    // One game: to the paths as given.
    MatchRun third = run_match({"--draw", f / "m.jsonl", "--game", "3", "--html", f / "g3.html"});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(read_file(f / "g3.html"), read_file(f / "lm-3.html"));
}

TEST(RefereeDraw, AShotThatNoLongerReplaysKeepsItsStonesAndLosesItsMotion) {
    Folder f;
    const std::string good = scripted("good");
    ASSERT_EQ(
        run_match({"--seed", "3", "--ends", "1", "--quiet", "--record", f / "r.jsonl", good, good})
            .status,
        0);
    // The tenth shot's vector changed by hand: the stones after it stay as
    // recorded, its motion and that of the shots after it are gone.
    json game = json::parse(read_file(f / "r.jsonl"));
    json& shot = game["ends"][0]["shots"][9];
    shot["vector"]["x"] = shot["vector"]["x"].get<double>() + 0.01;
    std::ofstream(f / "edited.jsonl") << game.dump() << "\n";
    MatchRun r = run_match({"--draw", f / "edited.jsonl", "--html", f / "e.html"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("game 1 from end 1 shot 10 on does not replay"), std::string::npos)
        << r.err;
    std::string page = read_file(f / "e.html");
    size_t from = page.find("id=\"game-data\">") + 15;
    json data = json::parse(page.substr(from, page.find("</script>", from) - from));
    const json& shots = data["ends"][0]["shots"];
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(shots[k].contains("motion"), k < 9) << k;
        EXPECT_EQ(shots[k]["stones"], game["ends"][0]["shots"][k]["stones"]) << k;
    }
}

TEST(RefereeDraw, BadRecordsAndOptionsAreRefused) {
    Folder f;
    ASSERT_EQ(run_match({"--seed", "3", "--ends", "1", "--games", "2", "--quiet", "--record",
                         f / "r.jsonl", scripted("good"), scripted("good")})
                  .status,
              0);
    std::ofstream(f / "junk.jsonl") << "{\"players\": 1}\n";
    std::ofstream(f / "text.jsonl") << "hello\n" << read_file(f / "r.jsonl");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c : {
             Case{{"--draw", f / "missing.jsonl", "--html", f / "p.html"}, "No such file"},
             Case{{"--draw", f / "r.jsonl", "--game", "3", "--html", f / "p.html"},
                  "--game 3: " + f / "r.jsonl" + " holds games 1 to 2"},
             Case{{"--draw", f / "junk.jsonl", "--html", f / "p.html"},
                  "not a game record of this referee"},
             Case{{"--draw", f / "text.jsonl", "--html", f / "p.html"},
                  "line 1: not a line of JSON"},
             Case{{"--draw", f / "r.jsonl"}, "--draw: name what to draw"},
             Case{{"--game", "2", "--html", f / "p.html", "a", "b"},
                  "--game: names a game of --draw"},
             Case{{"--draw", f / "r.jsonl", "--html", f / "r.jsonl/p.html"},
                  "--html " + f / "r.jsonl/p.html: " + f / "r.jsonl: not a folder"},
         }) {
        MatchRun r = run_match(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(f / "p.html"));
    }
}
