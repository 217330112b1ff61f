// The game's pictures: the end diagrams are well-formed XML with one circle
// per stone in play where the stone lies, the replay page holds the game as
// JSON that no text of a player can break out of, and the files go where the
// options say.
#include "curling/sheet.h"
#include "referee/game/play_game.h"
#include "referee/report/html_replay_page.h"
#include "referee/report/html_svg_files.h"
#include "referee/report/palette.h"
#include "referee/report/svg_end_diagram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace referee;

namespace {

namespace fs = std::filesystem;

struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text; // character data directly inside, entities resolved
};

// A small XML well-formedness check, enough for what the diagrams use:
// a declaration, elements, quoted attributes, character data and the five
// predefined entities. Returns every element in document order, or sets
// `error` at the first fault.
struct XmlCheck {
    const std::string& in;
    size_t at = 0;
    std::string error;
    std::vector<Element> elements;

    explicit XmlCheck(const std::string& text) : in(text) {}
    bool fail(const std::string& what) {
        if (error.empty()) error = what + " at byte " + std::to_string(at);
        return false;
    }
    static bool name_char(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
               c == '.';
    }
    bool name(std::string& out) {
        size_t from = at;
        while (at < in.size() && name_char(in[at]))
            ++at;
        out = in.substr(from, at - from);
        return !out.empty() || fail("name expected");
    }
    void blanks() {
        while (at < in.size() && std::isspace(static_cast<unsigned char>(in[at])))
            ++at;
    }
    // Character data up to `stop`, with entities resolved and no '<'.
    bool chars(char stop, std::string& out) {
        static const std::map<std::string, std::string> entities = {
            {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
        while (at < in.size() && in[at] != stop) {
            unsigned char c = in[at];
            if (c == '<') return fail("'<' in character data");
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return fail("control character");
            if (c == '&') {
                size_t semi = in.find(';', at);
                if (semi == std::string::npos) return fail("unended entity");
                auto e = entities.find(in.substr(at + 1, semi - at - 1));
                if (e == entities.end()) return fail("unknown entity");
                out += e->second;
                at = semi + 1;
            } else {
                out += in[at++];
            }
        }
        return true;
    }
    bool element() {
        if (in.compare(at, 1, "<") != 0) return fail("'<' expected");
        ++at;
        Element e;
        if (!name(e.name)) return false;
        for (;;) {
            blanks();
            if (in.compare(at, 2, "/>") == 0) {
                at += 2;
                elements.push_back(e);
                return true;
            }
            if (in.compare(at, 1, ">") == 0) break;
            std::string key, value;
            if (!name(key)) return false;
            if (in.compare(at, 2, "=\"") != 0) return fail("=\" expected");
            at += 2;
            if (!chars('"', value)) return false;
            if (at >= in.size()) return fail("unended attribute");
            ++at;
            if (!e.attrs.emplace(key, value).second) return fail("repeated attribute " + key);
        }
        ++at;
        size_t index = elements.size();
        elements.push_back(e);
        for (;;) {
            std::string text;
            if (!chars('<', text)) return false;
            elements[index].text += text;
            if (at >= in.size()) return fail("unclosed <" + e.name + ">");
            if (in.compare(at, 2, "</") == 0) {
                at += 2;
                std::string closing;
                if (!name(closing)) return false;
                if (closing != e.name) return fail("</" + closing + "> closes <" + e.name + ">");
                if (in.compare(at, 1, ">") != 0) return fail("'>' expected");
                ++at;
                return true;
            }
            if (!element()) return false;
        }
    }
    bool document() {
        if (in.compare(0, 5, "<?xml") == 0) {
            at = in.find("?>");
            if (at == std::string::npos) return fail("unended declaration");
            at += 2;
        }
        blanks();
        if (!element()) return false;
        blanks();
        return at == in.size() || fail("content after the root element");
    }
};

std::vector<Element> parse_xml(const std::string& text) {
    XmlCheck check{text};
    bool ok = check.document();
    EXPECT_TRUE(ok) << check.error;
    return check.elements;
}

fs::path temp_dir(const std::string& what) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    fs::path p = fs::temp_directory_path() /
                 ("pictures_" + what + "_" + info->name() + "_" + std::to_string(getpid()));
    fs::remove_all(p);
    return p;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game of two ends: B scores two in the first, the second is blank, a third
// was cut short by a fault. The player names and a reply hold markup and
// bytes that are not UTF-8.
GameRecord fixture() {
    GameRecord r;
    r.player_a = "alpha <&> \"'\x01 \xff";
    r.player_b = "beta";
    r.rules.ends = 2;
    EndRecord first;
    first.number = 0;
    first.hammer = Side::B;
    first.complete = true;
    first.points_b = 2;
    for (int i = 0; i < 16; ++i) {
        ShotRecord s;
        s.number = i;
        s.side = side_to_deliver(first.hammer, i);
        s.reply = "BESTSHOT 0.1 -2.2 1";
        first.shots.push_back(s);
    }
    auto& last = first.shots.back().stones;
    last[1] = {2.40f, 4.90f}; // B, at the tee
    last[2] = {2.0f, 6.5f};   // A, in the house behind B's
    last[3] = {2.2f, 4.7f};   // B
    last[4] = {2.0f, 2.5f};   // behind the back line: out of play
    last[5] = {1.1f, 12.9f};  // B, a struck stone past the hog line
    last[6] = {0.1f, 5.0f};   // over the side line: out of play
    last[15] = {3.3123457f, 8.0f};
    EndRecord blank = first;
    blank.number = 1;
    blank.points_b = 0;
    blank.shots.back().stones = {};
    blank.shots.back().reply = "BESTSHOT 1 2 0</script><script>alert(1)</script><!--";
    EndRecord cut;
    cut.number = 2;
    cut.hammer = Side::B;
    cut.shots.push_back(first.shots[0]);
    r.ends = {first, blank, cut};
    r.total_b = 2;
    r.result = Result::b_wins;
    r.ended_by = EndedBy::fault;
    r.faults.push_back({Side::A, FaultKind::illegal_reply, "not a well-formed reply", "</script>"});
    return r;
}

std::vector<const Element*> stones_of(const std::vector<Element>& elements) {
    std::vector<const Element*> out;
    for (const Element& e : elements) {
        auto cls = e.attrs.find("class");
        if (e.name == "circle" && cls != e.attrs.end() && cls->second.rfind("stone", 0) == 0) {
            out.push_back(&e);
        }
    }
    return out;
}

// The diagram of end `e` shows exactly the stones in play of its last shot,
// each circle where its data says and its data the stone's exact position.
void expect_stones_drawn(const GameRecord& r, size_t e, const std::vector<Element>& elements) {
    const EndRecord& end = r.ends[e];
    const auto& stones = end.shots.back().stones;
    std::vector<int> expected, drawn;
    for (int slot = 0; slot < 16; ++slot) {
        if (in_play(stones[slot])) expected.push_back(slot);
    }
    for (const Element* c : stones_of(elements)) {
        int slot = std::stoi(c->attrs.at("data-slot"));
        drawn.push_back(slot);
        ASSERT_TRUE(slot >= 0 && slot < 16);
        EXPECT_EQ(std::strtof(c->attrs.at("data-x").c_str(), nullptr), stones[slot].x);
        EXPECT_EQ(std::strtof(c->attrs.at("data-y").c_str(), nullptr), stones[slot].y);
        EXPECT_NEAR(std::stod(c->attrs.at("cx")), stones[slot].x, 1e-4);
        EXPECT_NEAR(std::stod(c->attrs.at("cy")), stones[slot].y, 1e-4);
        // The dark band is a stroke on the circle's edge: the stone ends at its radius.
        double outer = std::stod(c->attrs.at("r")) + std::stod(c->attrs.at("stroke-width")) / 2;
        EXPECT_NEAR(outer, physics::STONE_RADIUS, 1e-4);
        Side side = side_to_deliver(end.hammer, slot);
        EXPECT_EQ(c->attrs.at("data-side"), std::string(1, letter(side)));
        EXPECT_EQ(c->attrs.at("fill"), side == Side::A ? STONE_A_COLOUR : STONE_B_COLOUR);
    }
    EXPECT_EQ(drawn, expected);
}

// The JSON inside the page's data element.
std::string page_data_text(const std::string& page) {
    std::string open = "<script type=\"application/json\" id=\"game-data\">";
    size_t from = page.find(open);
    EXPECT_NE(from, std::string::npos);
    from += open.size();
    size_t to = page.find("</script>", from);
    EXPECT_NE(to, std::string::npos);
    return page.substr(from, to - from);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(EndDiagram, IsWellFormedXmlWithOneCirclePerStoneInPlaceAndTheScore) {
    GameRecord r = fixture();
    struct Case {
        size_t end;
        std::string title;
        size_t stones;
    };
    for (const Case& c :
         {Case{0, "End 1: B scores 2 (A 0, B 2)", 5}, Case{1, "End 2: blank end (A 0, B 0)", 0}}) {
        SCOPED_TRACE(c.title);
        std::string svg = svg_end_diagram(r, c.end);
        std::vector<Element> elements = parse_xml(svg);
        ASSERT_FALSE(elements.empty());
        EXPECT_EQ(elements[0].name, "svg");
        EXPECT_EQ(elements[0].attrs.at("xmlns"), "http://www.w3.org/2000/svg");
        expect_stones_drawn(r, c.end, elements);
        EXPECT_EQ(stones_of(elements).size(), c.stones);
        bool titled = false, shown = false, legend = false;
        for (const Element& e : elements) {
            if (e.name == "title") titled = e.text == c.title;
            if (e.name == "text" && e.text == c.title) shown = true;
            // Markup comes back as text; bad bytes and control characters as U+FFFD.
            if (e.name == "text" && e.text == "A (red): alpha <&> \"'\xef\xbf\xbd \xef\xbf\xbd")
                legend = true;
        }
        EXPECT_TRUE(titled);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(legend);
    }

    // The view reaches the stone past the hog line.
    std::vector<Element> elements = parse_xml(svg_end_diagram(r, 0));
    std::istringstream box(elements[0].attrs.at("viewBox"));
    double x, y, w, h;
    box >> x >> y >> w >> h;
    EXPECT_GE(y + h, 12.9 + physics::STONE_RADIUS);
}

TEST(EndDiagram, TheHouseFillsThePictureWithTheCountingStonesAndTheHammerNamed) {
    GameRecord r = fixture();
    std::vector<Element> elements = parse_xml(svg_end_diagram(r, 0));
    std::vector<std::string> counting, texts;
    for (const Element& e : elements) {
        if (e.name == "circle" && e.attrs.count("class") && e.attrs.at("class") == "counting")
            counting.push_back(e.attrs.at("data-slot"));
        if (e.name == "text") texts.push_back(e.text);
    }
    // B scored two: its two stones nearest the tee, not the one by the hog line.
    EXPECT_EQ(counting, (std::vector<std::string>{"1", "3"}));
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), "Hammer in end 1: B (yellow); in end 2: A (red)"),
        texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "ringed: the stones that count for B"),
              texts.end());

    // The blank end: no stone beyond the house, so the picture is the house
    // with its title lines, not the sheet down to the hog line.
    std::vector<Element> blank = parse_xml(svg_end_diagram(r, 1));
    std::istringstream box(blank[0].attrs.at("viewBox"));
    double x, y, w, h;
    box >> x >> y >> w >> h;
    EXPECT_LT(h, 1.6 * w);
    EXPECT_GT(2 * RING_RADII[0], 0.7 * w);
    // The legend is at least a fifth of a metre high, 24 pixels as drawn.
    for (const Element& e : blank) {
        if (e.name == "text") {
            EXPECT_GE(std::stod(e.attrs.at("font-size")), 0.16) << e.text;
        }
    }
}

// The diagram of the fixture's first end, byte for byte. After a deliberate
// change of the drawing, UPDATE_GOLDEN=1 writes the new one to compare by eye.
TEST(EndDiagram, MatchesItsGoldenFile) {
    std::string svg = svg_end_diagram(fixture(), 0);
    fs::path golden = fs::path(GOLDEN_DIR) / "end-diagram.svg";
    if (std::getenv("UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << svg;
    EXPECT_EQ(svg, read_file(golden));
}

TEST(EndDiagram, XmlTextKeepsUtf8AndReplacesWhatXmlCannotHold) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : {
             Case{"plain", "plain"}, Case{"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
             Case{"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa5\x8c",
                  "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa5\x8c"},
             Case{"tab\tline\n", "tab\tline\n"}, Case{std::string("nul\0x", 5), "nul\xef\xbf\xbdx"},
             Case{"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                 // overlong '/'
             Case{"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // a surrogate
             Case{"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
             Case{"\xef\xbf\xbe", "\xef\xbf\xbd"}, // U+FFFE
         }) {
        EXPECT_EQ(xml_text(c.in), c.out) << c.in;
    }
}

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
    EXPECT_FALSE(prepare_picture_targets({(dir / "missing" / "r.html").string(), ""}, error));
    EXPECT_NE(error.find("--html"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(prepare_picture_targets({dir.string(), ""}, error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    std::ofstream(dir / "file") << "x";
    error.clear();
    EXPECT_FALSE(prepare_picture_targets({"", (dir / "file").string()}, error));
    EXPECT_NE(error.find("--svg"), std::string::npos) << error;
    EXPECT_TRUE(prepare_picture_targets({(dir / "r.html").string(), (dir / "new").string()}, error))
        << error;
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    fs::remove_all(dir);
}

// A real game between scripted players, with traces: a diagram per scored
// end that matches the record, and a page that holds every shot's motion.
TEST(PictureFiles, GameWritesItsPageAndADiagramPerScoredEnd) {
    GameSetup s;
    s.words_a = {SCRIPTED_PLAYER, "good"};
    s.words_b = {SCRIPTED_PLAYER, "good"};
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
        if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            std::string check = "xmllint --noout '" + svg.string() + "'";
            EXPECT_EQ(std::system(check.c_str()), 0) << text;
        }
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
