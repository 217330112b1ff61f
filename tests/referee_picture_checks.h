// What the tests of the game's pictures share: a strict reader of the
// diagrams' XML, a game record to draw, and checks of the stones drawn and of
// the replay page's data.
#pragma once

#include "curling/sheet.h"
#include "referee/game/game_record.h"
#include "referee/game/game_rules.h"
#include "referee/report/palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace referee_test {

using namespace referee;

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

inline std::vector<Element> parse_xml(const std::string& text) {
    XmlCheck check{text};
    bool ok = check.document();
    EXPECT_TRUE(ok) << check.error;
    return check.elements;
}

// A game of two ends: B scores two in the first, the second is blank, a third
// was cut short by a fault. The player names and a reply hold markup and
// bytes that are not UTF-8.
inline GameRecord fixture() {
    GameRecord r;
    r.players = {"alpha <&> \"'\x01 \xff", "beta"};
    r.rules.ends = 2;
    EndRecord first;
    first.number = 0;
    first.hammer = Side::B;
    first.complete = true;
    first.points[1] = 2;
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
    blank.points[1] = 0;
    blank.shots.back().stones = {};
    blank.shots.back().reply = "BESTSHOT 1 2 0</script><script>alert(1)</script><!--";
    EndRecord cut;
    cut.number = 2;
    cut.hammer = Side::B;
    cut.shots.push_back(first.shots[0]);
    r.ends = {first, blank, cut};
    r.total[1] = 2;
    r.result = Result::b_wins;
    r.ended_by = EndedBy::fault;
    r.faults.push_back({Side::A, FaultKind::illegal_reply, "not a well-formed reply", "</script>"});
    return r;
}

inline std::vector<const Element*> stones_of(const std::vector<Element>& elements) {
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
inline void expect_stones_drawn(const GameRecord& r, size_t e,
                                const std::vector<Element>& elements) {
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
        // Seen from the delivering end, sheet x runs from right to left.
        EXPECT_NEAR(std::stod(c->attrs.at("cx")), physics::SHEET_WIDTH - stones[slot].x, 1e-4);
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
inline std::string page_data_text(const std::string& page) {
    std::string open = "<script type=\"application/json\" id=\"game-data\">";
    size_t from = page.find(open);
    EXPECT_NE(from, std::string::npos);
    from += open.size();
    size_t to = page.find("</script>", from);
    EXPECT_NE(to, std::string::npos);
    return page.substr(from, to - from);
}

} // namespace referee_test
