// The picture files: their paths in a match, targets refused before the
// game, and a real game's page and diagrams written where the options say.
#include "referee/report/html_svg_files.h"

#include "referee/game/play_game.h"
#include "referee_picture_checks.h"
#include "referee_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace referee;
using namespace referee_test;

namespace {

namespace fs = std::filesystem;

// A fresh folder of this test's own.
fs::path temp_dir(const std::string& what) {
    fs::path p = temp_path("pictures_" + what);
    fs::remove_all(p);
    return p;
}

} // namespace

TEST(PictureFiles, PathsOfSeveralGames) {
    EXPECT_EQ(numbered_html_path("out/replay.html", 1), "out/replay.html");
    EXPECT_EQ(numbered_html_path("out/replay.html", 2), "out/replay-2.html");
    EXPECT_EQ(numbered_html_path("replay", 12), "replay-12");
    EXPECT_EQ(game_svg_dir("pics", 1, 1), "pics");
    EXPECT_EQ(game_svg_dir("pics", 3, 4), "pics/game-3");
    EXPECT_EQ(end_svg_name(0), "end-01.svg");
    EXPECT_EQ(end_svg_name(10), "end-11.svg");
}

TEST(PictureFiles, BadTargetsAreRefusedBeforeTheGame) {
    fs::path dir = temp_dir("targets");
    fs::create_directories(dir);
    std::string error;
    // The page's folder is made when missing, as the diagrams' is.
    EXPECT_TRUE(prepare_picture_targets({(dir / "missing" / "r.html").string(), ""}, error))
        << error;
    EXPECT_TRUE(fs::is_directory(dir / "missing"));
    EXPECT_FALSE(prepare_picture_targets({dir.string(), ""}, error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    std::ofstream(dir / "file") << "x";
    error.clear();
    EXPECT_FALSE(prepare_picture_targets({"", (dir / "file").string()}, error));
    EXPECT_NE(error.find("--svg"), std::string::npos) << error;
    EXPECT_NE(error.find("file: not a folder"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(prepare_picture_targets({(dir / "file" / "r.html").string(), ""}, error));
    EXPECT_NE(error.find("--html"), std::string::npos) << error;
    EXPECT_NE(error.find("file: not a folder"), std::string::npos) << error;
    // A device is never renamed over.
    error.clear();
    EXPECT_FALSE(prepare_picture_targets({"/dev/null", ""}, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(prepare_picture_targets({(dir / "r.html").string(), (dir / "new").string()}, error))
        << error;
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    fs::remove_all(dir);
}

// A real game between scripted players, with traces: a diagram per scored
// end that matches the record, and a page that holds every shot's motion.
TEST(PictureFiles, GameWritesItsPageAndADiagramPerScoredEnd) {
    GameSetup s;
    s.words = {{{SCRIPTED_PLAYER, "good"}, {SCRIPTED_PLAYER, "good"}}};
    s.rules.ends = 2;
    s.rules.extra_ends = 0;
    s.end_grace_ms = 100;
    s.keep_traces = true;
    GameRecord r = play_game(s, 5);
    ASSERT_EQ(r.ended_by, EndedBy::score);

    fs::path dir = temp_dir("game");
    fs::create_directories(dir);
    PictureTargets targets{(dir / "replay.html").string(), (dir / "svg").string()};
    std::string error;
    ASSERT_TRUE(prepare_picture_targets(targets, error)) << error;
    std::vector<std::string> written;
    ASSERT_TRUE(write_game_pictures(r, targets, 2, 3, written, error)) << error;
    ASSERT_EQ(written.size(), 1 + r.ends.size());
    EXPECT_EQ(written[0], (dir / "replay-2.html").string());
    for (size_t e = 0; e < r.ends.size(); ++e) {
        fs::path svg = dir / "svg" / "game-2" / end_svg_name(static_cast<int>(e));
        EXPECT_EQ(written[1 + e], svg.string());
        std::string text = read_file(svg);
        expect_stones_drawn(r, e, parse_xml(text));
        // xmllint, a second XML reader beside the test's own, is a
        // dependency of the tests: a missing one fails here, never skips.
        ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0)
            << "xmllint not found: scripts/install-deps base installs it (libxml2-utils)";
        std::string check = "xmllint --noout '" + svg.string() + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << text;
    }
    auto data = nlohmann::json::parse(page_data_text(read_file(written[0])));
    for (const auto& end : data["ends"]) {
        for (const auto& shot : end["shots"]) {
            ASSERT_TRUE(shot.contains("motion"));
            EXPECT_FALSE(shot["motion"]["paths"].empty());
        }
    }
    EXPECT_FALSE(fs::exists(dir / "replay-2.html.part"));
    fs::remove_all(dir);
}
