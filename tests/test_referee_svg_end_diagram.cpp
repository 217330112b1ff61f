// The end diagrams: well-formed XML with one circle per stone in play where
// the stone lies, the end's score in the title, and any player text kept as
// text; the house filling the picture, the counting stones, and a golden
// diagram.
#include "referee/report/svg_end_diagram.h"

#include "referee_picture_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace referee;
using namespace referee_test;
namespace fs = std::filesystem;

namespace {

std::string read_whole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Hammer in end 1: B (yellow)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Hammer in end 2: A (red)"), texts.end());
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

// A long name would run off the picture: its legend keeps the start, where
// a short command has the program's name, and never cuts a character in two
// (the \u00e9 straddles the cut).
TEST(EndDiagram, LongPlayerNamesFitTheLegend) {
    GameRecord r = fixture();
    r.players[0] = "equipe-player --weights=w.bin --\u00e9t\u00e9 200000";
    r.players[1] = "short";
    std::vector<std::string> texts;
    for (const Element& e : parse_xml(svg_end_diagram(r, 0)))
        if (e.name == "text") texts.push_back(e.text);
    auto legend_a = std::find_if(texts.begin(), texts.end(),
                                 [](const std::string& t) { return t.rfind("A (red): ", 0) == 0; });
    ASSERT_NE(legend_a, texts.end());
    EXPECT_EQ(*legend_a, "A (red): " + r.players[0].substr(0, 32) + "\u2026");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "B (yellow): short"), texts.end());
}

// The diagram of the fixture's first end, byte for byte. After a deliberate
// change of the drawing, UPDATE_GOLDEN=1 writes the new one to compare by eye.
TEST(EndDiagram, MatchesItsGoldenFile) {
    std::string svg = svg_end_diagram(fixture(), 0);
    fs::path golden = fs::path(GOLDEN_DIR) / "end-diagram.svg";
    if (std::getenv("UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << svg;
    EXPECT_EQ(svg, read_whole(golden));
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
