// The INFO lines of the protocol's extension: what reads as a shot's
// information, what is none, and the record's form of it.
#include "referee/game/shot_info.h"

#include <gtest/gtest.h>

#include <string>

using namespace referee;

TEST(ShotInfo, AWholeLineReadsIntoEveryPart) {
    // The line ends in a carriage return, which has to be accepted and must not spoil the last
    // number.
    auto info = parse_info_line("INFO kind take-out target 2.4 4.900 stone 3 weight 1.5 spin 1 "
                                "win 0.449 nodes 182733 time 0.998\r");
    // The parts are dereferenced below, so an empty result has to end the test here.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, "take-out");
    EXPECT_EQ(*info->target, (std::array<double, 2>{2.4, 4.9}));
    EXPECT_EQ(*info->stone, 3);
    EXPECT_EQ(*info->weight, 1.5);
    EXPECT_EQ(*info->spin, 1);
    EXPECT_EQ(*info->win, 0.449);
    EXPECT_EQ(*info->nodes, 182733u);
    EXPECT_EQ(*info->time, 0.998);
    // Any part may be left out.
    info = parse_info_line("INFO win 0.5");
    ASSERT_TRUE(info);
    // A missing kind is an empty string, while the other parts are optionals that hold nothing. A
    // reader of the information has to test the two differently.
    EXPECT_TRUE(info->kind.empty());
    EXPECT_FALSE(info->target || info->stone || info->spin || info->nodes);
    EXPECT_EQ(*info->win, 0.5);
}

TEST(ShotInfo, AnythingOffTheFormIsNoInformation) {
    // The element type is spelled out because the list mixes plain literals with joined strings.
    // The two entries built by repetition hold numbers within range, 0 and about 0.56, in lines of
    // 262 and 261 characters, so their length is what is being tried.
    for (const std::string& line : std::initializer_list<std::string>{
             "INFO",                                           // says nothing
             "INFO ",                                          //
             "info kind draw",                                 // the word in capitals only
             "INFOS kind draw",                                //
             "INFO win 0.5 kind draw",                         // out of order
             "INFO kind draw kind guard",                      // twice
             "INFO colour red",                                // a key it does not know
             "INFO kind draw  win 0.5",                        // two blanks
             "INFO kind draw ",                                // a blank at the end
             "INFO kind",                                      // a key without its value
             "INFO target 2.375",                              // or with one of two
             "INFO kind Draw",                                 // a kind is lower case
             "INFO kind draw!",                                //
             "INFO kind -draw",                                //
             "INFO kind abcdefghijklmnopqrstuvwxy",            // 25 letters
             "INFO win 1.5",                                   // wrong numbers
             "INFO win -0.1",                                  //
             "INFO win nan",                                   //
             "INFO win 1e-1",                                  // no exponent
             "INFO win .5",                                    // no leading point
             "INFO win 0.",                                    //
             "INFO target 5 4.88",                             // off the sheet
             "INFO target 2 -1",                               //
             "INFO stone 16",                                  //
             "INFO stone -1",                                  //
             "INFO stone 1.0",                                 //
             "INFO spin 2",                                    //
             "INFO weight -1",                                 //
             "INFO weight 50.5",                               //
             "INFO nodes -5",                                  //
             "INFO nodes 99999999999999999999",                //
             "INFO time 1000001",                              //
             "INFO kind draw time 0." + std::string(240, '0'), // too long
             "INFO win 0." + std::string(250, '5'),            //
         }) {
        EXPECT_FALSE(parse_info_line(line)) << line;
    }
}

// The scan looks at bytes that may have come in only so far. A partial start may still grow into
// an INFO line, so even no bytes at all count as partial; none means that no further bytes could
// make it one.
TEST(ShotInfo, TheStartOfTheBytesIsALineAPartOrNone) {
    struct Case {
        std::string bytes;
        InfoStart start;
        // Counts the bytes of the line with its line end, and is 0 unless a whole line was found.
        // "INFO kind draw" is 14 characters, 15 with the newline, which leaves the BESTSHOT reply
        // beginning right after it; "INFO\r\n" gives 6. That line says nothing and parse_info_line
        // refuses its text, but the scan still marks it as a line.
        size_t length;
    } cases[] = {
        {"", InfoStart::partial, 0},
        {"IN", InfoStart::partial, 0},
        {"INFO", InfoStart::partial, 0},
        {"INFO kind dr", InfoStart::partial, 0},
        {"INFO kind draw\nBESTSHOT 1 2 0", InfoStart::line, 15},
        {"INFO\r\n", InfoStart::line, 6},
        {"BESTSHOT 1 2 0", InfoStart::none, 0},
        {"INFOS\n", InfoStart::none, 0},
        {"I\n", InfoStart::none, 0},
    };
    for (const Case& c : cases) {
        InfoScan scan = scan_info_start(c.bytes);
        EXPECT_EQ(scan.start, c.start) << c.bytes;
        EXPECT_EQ(scan.length, c.length) << c.bytes;
    }
}

TEST(ShotInfo, TheRecordsFormReadsBackAndIsHeldToTheSameRanges) {
    // Stone, weight and time are left out on purpose: the JSON must drop their keys rather than
    // write nulls.
    auto info = parse_info_line("INFO kind draw target 2.375 4.88 spin 0 win 0.25 nodes 7");
    ASSERT_TRUE(info);
    const nlohmann::ordered_json j = shot_info_json(*info);
    // Compared as text, which also fixes the order of the keys; ordered_json keeps them as they
    // were inserted.
    EXPECT_EQ(j.dump(), R"({"kind":"draw","target":[2.375,4.88],"spin":0,"win":0.25,"nodes":7})");
    const ShotInfo back = read_shot_info(j);
    // Compared through the JSON form, so one check covers each part that was written and would
    // show a missing part that came back filled.
    EXPECT_EQ(shot_info_json(back), j);
    // Each text is valid JSON with one thing wrong: a win above 1, a capital in the kind, a target
    // with one coordinate, a negative stone, a spin that is not whole, a number given as a string,
    // and an array in place of the object.
    for (const char* bad : {R"({"win":2})", R"({"kind":"Draw"})", R"({"target":[1]})",
                            R"({"stone":-1})", R"({"spin":0.5})", R"({"nodes":"7"})", R"([])"}) {
        // Bad input throws here, where parse_info_line returns an empty optional. A JSON syntax
        // error is of another exception type and would not pass for the refusal expected.
        EXPECT_THROW(read_shot_info(nlohmann::ordered_json::parse(bad)), std::invalid_argument)
            << bad;
    }
}
