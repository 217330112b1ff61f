// The commands that read a record back (--resume, --report and --draw) read
// it alike: a line one of them refuses, each refuses, naming the line, and
// none of them plays or draws anything from it.
#include "referee_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

using namespace referee_test;
using nlohmann::ordered_json;

// One short match is really played to get four valid lines. Each case then changes a copy of them,
// writes the copy out as a record of its own and hands it to all three commands, so the case's
// edit is the reason for any refusal.
TEST(RefereeRecordReaders, ALineRefusedByOneCommandIsRefusedByAll) {
    fs::path dir = temp_path("readers");
    // Cleared at the start as well as at the end, because a failed ASSERT leaves the test early
    // and skips the removal at the bottom.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string good = scripted("good");
    // Shared by the match that is played and by the later --resume run, so the two agree on
    // everything but the edit. The seed 3 here is the 3 in the message "made by a match on seed 4,
    // not 3".
    const std::vector<std::string> options = {"--seed", "3", "--ends", "1", "--games", "4"};
    std::vector<std::string> args = options;
    for (const std::string& a : {std::string("--quiet"), std::string("--record"),
                                 (dir / "match.jsonl").string(), good, good})
        args.push_back(a);
    ASSERT_EQ(run_match(args).status, 0);
    std::vector<ordered_json> lines;
    {
        std::ifstream in(dir / "match.jsonl");
        for (std::string text; std::getline(in, text);)
            lines.push_back(ordered_json::parse(text));
    }
    // The edits below index into these lines, up to the third one, so a shorter record must stop
    // the test here.
    ASSERT_EQ(lines.size(), 4u);

    using Edit = std::function<void(std::vector<ordered_json>&)>;
    // Turns an edit of one line into an edit of the whole record. The inner lambda captures edit
    // by value because it is called long after this parameter is gone.
    auto every = [](std::function<void(ordered_json&)> edit) {
        return [edit](std::vector<ordered_json>& all) {
            for (ordered_json& line : all)
                edit(line);
        };
    };
    // Breaks the second line and leaves the first one valid, so a reader has to get past a good
    // line before it can refuse.
    auto second = [](std::function<void(ordered_json&)> edit) {
        return [edit](std::vector<ordered_json>& all) { edit(all[1]); };
    };
    struct Case {
        const char* name;
        Edit edit;
        // Looked for as a part of the error output, so a few telling words are enough.
        const char* message;
    } cases[] = {
        // Rules out of the bounds the referee plays by, on every line.
        {"spread past 10", every([](ordered_json& l) { l["rules"]["spread"] = 11.0; }),
         "spread is not from 0 to 10"},
        {"no shot limit", every([](ordered_json& l) { l["rules"]["shot_limit"] = 0; }),
         "shot_limit is not above 0"},
        {"ends past 100", every([](ordered_json& l) { l["rules"]["ends"] = 101; }),
         "ends is not a whole number from 1 to 100"},
        // A game's own fields.
        {"complete end without its shots",
         second([](ordered_json& l) { l["ends"][0]["shots"] = ordered_json::array(); }),
         "complete without its 16 shots"},
        {"stone off any float",
         second([](ordered_json& l) { l["ends"][0]["shots"][3]["stones"][0][0] = 1e39; }),
         "a stone's x is not a finite single"},
        {"shot by the wrong side",
         second([](ordered_json& l) { l["ends"][0]["shots"][2]["side"] = "X"; }),
         "a side is neither A nor B"},
        {"result against the score", second([](ordered_json& l) { l["result"] = "void"; }),
         "a game no referee could have played"},
        // A match's fields.
        {"another match's seed", second([](ordered_json& l) { l["match_seed"] = 4; }),
         "made by a match on seed 4, not 3"},
        {"another player", second([](ordered_json& l) { l["players"]["B"] = "other"; }),
         "its players are"},
        {"a game twice", [](std::vector<ordered_json>& all) { all[2] = all[0]; },
         "game 0 is recorded twice"},
        {"a single game's line", second([](ordered_json& l) { l.erase("index"); }), "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that edits do not add up from one case to the next.
        std::vector<ordered_json> edited = lines;
        c.edit(edited);
        fs::path record = dir / "edited.jsonl";
        {
            // Binary keeps the line ends as written, and the enclosing block closes the stream, so
            // the whole text is in the file before it is read back or given to a command.
            std::ofstream out(record, std::ios::binary | std::ios::trunc);
            for (const ordered_json& line : edited)
                out << line.dump() << "\n";
        }
        // Taken before any command runs and compared after all three have.
        const std::string bytes = read_file(record);
        // The resumed match names the edited file as its --record too, with the options and
        // players of the match that was played. Had the line been accepted, new games could have
        // gone into that file.
        std::vector<std::string> resume = options;
        for (const std::string& a :
             {std::string("--resume"), std::string("--record"), record.string(), good, good})
            resume.push_back(a);
        std::vector<std::vector<std::string>> commands = {
            resume,
            {"--report", record.string()},
            {"--draw", record.string(), "--html", (dir / "page.html").string()},
        };
        for (const std::vector<std::string>& command : commands) {
            MatchRun r = run_match(command);
            // The match that was played ended with status 0; a refused record has to give 2 from
            // each command.
            EXPECT_EQ(r.status, 2) << command[0] << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << command[0] << ": " << r.err;
            EXPECT_NE(r.err.find("edited.jsonl line "), std::string::npos)
                << command[0] << ": " << r.err;
        }
        EXPECT_EQ(read_file(record), bytes); // nothing played into it
        EXPECT_FALSE(fs::exists(dir / "page.html"));
    }
    fs::remove_all(dir);
}
