// The replay page: the game as JSON that no text of a player can break out
// of, with every shot's stones, the lie and the moving stones' paths.
#include "referee/report/html_replay_page.h"

#include "referee_picture_checks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace referee;
using namespace referee_test;

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(ReplayPage, NoTextOfAPlayerCanEndTheDataEarly) {
    GameRecord r = fixture();
    std::string page = replay_page(r);
    // Only the template's own two script elements close.
    EXPECT_EQ(count(page, "</script"), 2u);
    std::string data = page_data_text(page);
    EXPECT_EQ(data.find('<'), std::string::npos);
    EXPECT_EQ(data.find('>'), std::string::npos);
    auto json = nlohmann::json::parse(data);
    EXPECT_EQ(json["ends"][1]["shots"][15]["reply"], r.ends[1].shots[15].reply);
    EXPECT_EQ(json["faults"][0]["received"], "</script>");
    EXPECT_EQ(json["players"]["A"], "alpha <&> \"'\x01 \xef\xbf\xbd");
    // Nothing is fetched: no external script, style or image.
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("href="), std::string::npos);
}

TEST(ReplayPage, DataHoldsTheRecordsStonesTheLieAndTheMovingStonesPaths) {
    GameRecord r = fixture();
    ShotRecord& shot = r.ends[0].shots[15];
    for (int k = 0; k < 3; ++k) {
        SimFrame f{};
        f.t = 0.05f * k;
        f.stones[1] = {2.40f, 4.90f}; // lies still
        f.stones[15] = {2.375f, 33.226f - 10.0f * k};
        shot.trace.push_back(f);
    }
    auto data = replay_page_data(r);
    const auto& s = data["ends"][0]["shots"][15];
    EXPECT_EQ(s["stones"][15][0], 3.3123457);
    EXPECT_EQ(s["stones"][1][1], 4.9);
    EXPECT_EQ(s["lie"]["B"], 2);
    EXPECT_EQ(s["lie"]["A"], 0);
    ASSERT_EQ(s["motion"]["paths"].size(), 1u);
    EXPECT_EQ(s["motion"]["paths"][0]["slot"], 15);
    EXPECT_EQ(s["motion"]["paths"][0]["xy"],
              nlohmann::json({2375, 33226, 2375, 23226, 2375, 13226}));
    EXPECT_EQ(s["motion"]["t"], nlohmann::json({0.0, 0.05, 0.1}));
    EXPECT_FALSE(data["ends"][0]["shots"][14].contains("motion"));
    EXPECT_EQ(data["ends"][1]["total_after"], nlohmann::json({{"A", 0}, {"B", 2}}));
}
