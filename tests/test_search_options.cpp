// The player's command line.
#include "app/options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// What one call left behind: the verdict, the options as filled in and the message, which the
// refusal tests compare word for word.
struct Parsed {
    bool ok;
    PlayerOptions options;
    std::string error;
};

// Builds the argument list a main function would get. The program name goes in at index 0, so
// args[0] of a test's list becomes the first real argument, a place that matters for --help and
// --version. The list is taken by value, so the insertion leaves the caller's table of cases as it
// was.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "curling-player");
    Parsed p{};
    p.ok = parse_options(static_cast<int>(args.size()), args.data(), p.options, p.error);
    return p;
}

TEST(Options, NoneKeepsTheDefaultsAndUnknownOnesAreIgnored) {
    // The vector type spelled out on the first list also fixes the type of the second, whose bare
    // braces have none of their own.
    for (auto args : {std::vector<const char*>{}, {"-x", "server-arg", "--verbose", "7"}}) {
        const Parsed p = parse(args);
        EXPECT_TRUE(p.ok);
        EXPECT_FALSE(p.options.search);
        EXPECT_FALSE(p.options.help);
        EXPECT_EQ(p.options.settings.think_seconds, 1.0);
        EXPECT_EQ(p.options.settings.nodes, 0u);
        // The f suffix matters: the float nearest 0.145 differs from the double, so an exact
        // comparison with plain 0.145 would fail.
        EXPECT_EQ(p.options.settings.spread, 0.145f);
        EXPECT_EQ(p.options.settings.eval, SearchEval::rollout);
        EXPECT_EQ(p.options.settings.kind, SearchKind::tree);
        EXPECT_EQ(p.options.settings.threads, 1u);
        EXPECT_EQ(p.options.settings.game_time, 600.0);
    }
}

TEST(Options, ReadsEveryOptionInBothForms) {
    // The stray word in the middle must not end the parsing, since --search, --threads and
    // --game-time come after it. A thread count of 0 is a legal value here and is kept as 0.
    Parsed p = parse({"--strategy", "search", "--think", "0.4", "--nodes", "5000", "--spread",
                      "0.2", "--eval", "net", "ignored", "--search", "tree", "--threads", "0",
                      "--game-time", "90.5"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.settings.kind, SearchKind::tree);
    EXPECT_EQ(p.options.settings.threads, 0u);
    EXPECT_EQ(p.options.settings.game_time, 90.5);
    // An option given twice keeps its last value: --search=tree is replaced by --search=flat, with
    // another option in between.
    const Parsed last = parse({"--search=tree", "--threads=16", "--search=flat"});
    EXPECT_EQ(last.options.settings.threads, 16u);
    EXPECT_EQ(last.options.settings.kind, SearchKind::flat);
    // From here p is again the first list's result; the parse into last is separate and left it
    // alone.
    EXPECT_TRUE(p.options.search);
    EXPECT_EQ(p.options.settings.think_seconds, 0.4);
    EXPECT_EQ(p.options.settings.nodes, 5000u);
    EXPECT_EQ(p.options.settings.spread, 0.2f);
    EXPECT_EQ(p.options.settings.eval, SearchEval::net);
    // A leading --help does not stop the options behind it from being read. The last value also
    // wins across the two forms: "--eval net" gives way to "--eval=rollout". A spread of 0 is in
    // range, unlike a think time of 0.
    p = parse({"--help", "--strategy=rules", "--think=2", "--spread=0", "--eval", "net",
               "--eval=rollout"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.options.search);
    EXPECT_TRUE(p.options.help);
    EXPECT_EQ(p.options.settings.think_seconds, 2.0);
    EXPECT_EQ(p.options.settings.spread, 0.0f);
    EXPECT_EQ(p.options.settings.eval, SearchEval::rollout);
    // A server's arguments after the first may hold a --help of their own.
    EXPECT_FALSE(parse({"ignored", "--help"}).options.help);
}

TEST(Options, BadValuesAreRefusedWithTheOptionNamed) {
    // Besides values out of range, the list holds numbers with text after them (1s), fractions
    // where a whole number is needed, an empty value after the equals sign and options with no
    // value at all. A nan needs its own row because every comparison with it is false, so a test
    // for "not above 0" written as value <= 0 would let it through.
    const std::vector<std::vector<const char*>> bad = {
        {"--strategy", "serch"},
        {"--think", "abc"},
        {"--think", "0"},
        {"--think", "-1"},
        {"--think", "nan"},
        {"--think", "1s"},
        {"--nodes", "1.5"},
        {"--nodes", "0"},
        {"--nodes", "-3"},
        {"--spread", "-0.1"},
        {"--spread="},
        {"--think"},
        {"--search", "deep"},
        {"--threads", "-1"},
        {"--threads", "2000"},
        {"--threads", "1.5"},
        {"--game-time", "0"},
        {"--game-time", "x"},
        {"--search"},
        {"--eval", "nett"},
        {"--eval"},
    };
    for (const auto& args : bad) {
        const Parsed p = parse(args);
        EXPECT_FALSE(p.ok) << args[0];
        // Seven characters are enough to recognise the option and leave out the equals sign:
        // "--spread=" is looked for as "--sprea". The shorter "--eval" is used whole.
        EXPECT_NE(p.error.find(std::string(args[0]).substr(0, 7)), std::string::npos) << p.error;
    }
    // A value past the upper bound names the bound.
    EXPECT_NE(parse({"--game-time", "1e7"}).error.find("at most 1e6"), std::string::npos);
    // One second past the bound, so a limit moved even slightly shows up.
    EXPECT_NE(parse({"--think", "3601"}).error.find("at most 3600"), std::string::npos);
}

// One bad value of each option of the table, refused with the option, the
// value and the option's range (a parameter's own range for --param); every
// option that takes a value has its row.
TEST(Options, EachOptionRefusesABadValueWithItsRange) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // Messages are compared whole. The joined form is reported with a space, so --threads=2000
    // comes back as "--threads 2000".
    const Case cases[] = {
        {{"--strategy", "serch"}, "--strategy serch: the strategy is rules or search"},
        {{"--think", "3601"},
         "--think 3601: the time to think is a number of seconds above 0, at most 3600"},
        {{"--nodes", "0"}, "--nodes 0: the work per shot is a whole number of simulations above 0"},
        {{"--search", "deep"}, "--search deep: the search is flat or tree"},
        {{"--threads=2000"},
         "--threads 2000: the threads are a whole number from 0 (one per "
         "usable processor) to 1024"},
        {{"--game-time", "1e7"},
         "--game-time 1e7: the game's time is a number of seconds above 0, at most 1e6"},
        {{"--spread", "-0.1"}, "--spread -0.1: the spread is a number of metres from 0 to 10"},
        {{"--eval", "nett"}, "--eval nett: the evaluation is rollout or net"},
        {{"--param", "tree_depth"}, "--param tree_depth: a search parameter is NAME=VALUE"},
        {{"--param", "tree_depth=0"},
         "--param tree_depth=0: tree_depth is a whole number from 1 to 16"},
        {{"bench", "0"}, "bench: the work per search is from 1 to 100000000 simulations"},
    };
    std::vector<std::string> covered;
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args[0];
        EXPECT_EQ(p.error, c.error);
        // Cuts a joined argument down to its name, "--threads=2000" to "--threads". Without an
        // equals sign find gives npos and the whole string is kept.
        covered.push_back(std::string(c.args[0]).substr(0, std::string(c.args[0]).find('=')));
    }
    for (const PlayerOption& o : player_options()) {
        const bool has_row = std::find(covered.begin(), covered.end(), o.name) != covered.end();
        // An option with a null range needs no row. One added to the table with a range but
        // without a case above fails here by name.
        EXPECT_TRUE(has_row || !o.range) << o.name;
    }
}

// Unknown arguments stay ignored, but one a few letters off an option gets a
// line naming that option; a server's own arguments get none.
TEST(Options, AMistypedOptionIsNamedWithTheNearestOne) {
    // The mistyped --thnk does not take 0.2 as its value: the number is passed over as an argument
    // of its own and the think time stays at its default.
    const Parsed p = parse({"--thnk", "0.2", "server-arg", "--strategy=search", "--nodse=9",
                            "--frobnicate", "--help", "-x"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.settings.think_seconds, 1.0);
    // Comparing the whole vector checks the order and that nothing else got a note. The outer
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(p.options.notes, (std::vector<std::string>{
                                   "ignoring unknown argument --thnk (did you mean --think?)",
                                   "ignoring unknown argument --nodse (did you mean --nodes?)"}));
    EXPECT_TRUE(parse({"--version"}).options.version);
    // Like --help, --version counts only as the first argument.
    EXPECT_FALSE(parse({"ignored", "--version"}).options.version);
    EXPECT_TRUE(parse({"--version"}).options.notes.empty());
}

TEST(Options, HelpNamesTheProgramAndEveryOption) {
    const std::string text = options_help("curling-player-search", true);
    for (const char* word : {"curling-player-search", "default: search"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    // The line break and two spaces demand that each option starts a line of its own; a mention
    // inside another option's text is not enough.
    for (const PlayerOption& o : player_options())
        EXPECT_NE(text.find(std::string("\n  ") + o.name), std::string::npos) << o.name;
    // The did-you-mean note reads the same table.
    EXPECT_EQ(
        parse({"--parma", "x"}).options.notes,
        std::vector<std::string>{"ignoring unknown argument --parma (did you mean --param?)"});
}

} // namespace
