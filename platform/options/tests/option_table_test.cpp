// The option table every program reads its options with: the command line, a settings file
// and the environment, the refusal texts and the help layout.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/options/option_table.h"

namespace chess::options {
namespace {

// The starting values double as the defaults the help shows and as what a test expects of an
// option that wasn't given.
struct Target {
    std::string url = "http://default";
    std::string key = "BUILT-IN";
    int count = 3;
    uint16_t port = 7777;
    uint64_t seed = 1;
    bool fast = false;
    bool offline = false;
    std::string mode = "one";
};

// The setters write into t, so it must outlive the returned table. Returning the table by value is
// fine, since the references lead to t and not to anything local here.
OptionTable MakeTable(Target& t) {
    OptionTable table;
    table.Add({Text("url", "URL", "where to go", t.url),
               Number("count", "N", "how many", t.count, 1, 10),
               Number<uint16_t>("port", "P", "the port", t.port, 0, 65535),
               Number<uint64_t>("seed", "N", "the seed", t.seed, 0, UINT64_MAX),
               TrueOrFalse("fast", "go fast", t.fast), Switch("offline", "no network", t.offline),
               Choice(
                   "mode", "the mode", {"one", "two", "three"},
                   [&t](size_t i) {
                       // Maps the index back through the same list in the same order as the names
                       // above; the two must change together.
                       t.mode = std::vector<std::string>{"one", "two", "three"}[i];
                   },
                   t.mode)});
    Option key = Text("key", "KEY", "the secret", t.key);
    // Set on the finished option before it is moved into the table, since Text has no parameter
    // for it.
    key.secret = true;
    table.Add(std::move(key));
    return table;
}

TEST(OptionTable, CommandLinesAreTakenOrRefusedWithFixedTexts) {
    // The defaults repeat those of Target, so a case lists only the fields its arguments change,
    // and "{}" expects all of them untouched.
    struct Case {
        std::vector<std::string> args;
        std::string error;
        std::string url = "http://default";
        int count = 3;
        uint16_t port = 7777;
        bool offline = false;
        std::string mode = "one";
    };
    for (const Case& c : std::vector<Case>{
             {{}, ""},
             {{"--url", "http://a", "--count", "10"}, "", "http://a", 10},
             {{"--url=http://b=c", "--count=1"}, "", "http://b=c", 1},
             {{"--port", "0", "--offline", "--mode", "three"},
              "",
              "http://default",
              3,
              0,
              true,
              "three"},
             {{"--offline=false"}, ""},
             {{"--url", "x", "--url", "y"}, "", "y"},  // the last one counts
             {{"--count", "11"}, "--count: bad value for count"},
             {{"--count", "0x3"}, "--count: bad value for count"},
             {{"--count", ""}, "--count: bad value for count"},
             {{"--port", "65536"}, "--port: bad value for port"},
             {{"--port", "-1"}, "--port: bad value for port"},
             {{"--seed", "-1"}, "--seed: bad value for seed"},
             {{"--fast", "yes"}, "--fast: bad value for fast"},
             {{"--offline=maybe"}, "--offline: bad value for offline"},
             {{"--mode", "four"}, "--mode: bad value for mode"},
             {{"--colour", "red"}, "--colour: unknown setting colour"},
             {{"--count"}, "missing value for --count"},
             {{"stray"}, "unexpected argument stray"},
             {{"-x"}, "unexpected argument -x"},
             // A refused value never shows up in the text: it may be a secret.
             {{"--fast", "SECRET-VALUE"}, "--fast: bad value for fast"},
         }) {
        // A fresh target for each case keeps one case's stored values out of the next.
        Target t;
        // The table is a temporary that is gone after this statement, so the pointers in
        // read.given must not be followed here; the error and help members are the result's own.
        const ArgumentsRead read = MakeTable(t).Parse(c.args);
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(read.error, c.error) << where;
        EXPECT_FALSE(read.help) << where;
        // A refused line is checked by its text alone, without looking at the fields.
        if (c.error.empty()) {
            EXPECT_EQ(t.url, c.url) << where;
            EXPECT_EQ(t.count, c.count) << where;
            EXPECT_EQ(t.port, c.port) << where;
            EXPECT_EQ(t.offline, c.offline) << where;
            EXPECT_EQ(t.mode, c.mode) << where;
        }
    }
}

TEST(OptionTable, HelpStopsReadingAndTheRestIsLeftForTheProgram) {
    Target t;
    const OptionTable table = MakeTable(t);
    // In the third case reading stops at "--help", so the unknown "--colour" after it causes no
    // error. Its "--count 2" is read but not stored.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--count", "2", "--help", "--colour"}}) {
        const ArgumentsRead read = table.Parse(args);
        EXPECT_TRUE(read.help) << ::testing::PrintToString(args);
        EXPECT_EQ(read.error, "");
    }
    const ArgumentsRead read =
        table.Parse({"--count", "4", "perft", "--count", "9", "stray"}, Rest::Taken);
    EXPECT_EQ(read.error, "");
    // Stays 4 although "--count 9" follows: reading ended at "perft", so the second count is
    // handed on in the rest as plain text.
    EXPECT_EQ(t.count, 4);
    EXPECT_EQ(read.rest, (std::vector<std::string>{"perft", "--count", "9", "stray"}));
}

TEST(OptionTable, FileThenEnvironmentThenCommandLine) {
    // The process id in the name keeps test processes running at the same time from writing over
    // each other's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("chess-options-" + std::to_string(getpid()) + ".conf");
    struct Case {
        std::string file;
        std::string error;  // after the path
    };
    for (const Case& c : std::vector<Case>{
             {"# comment\n\n  url = http://file  \ncount=5\nkey = FILE-KEY\n", ""},
             {"count = 5\nno equals sign\n", ":2: expected name = value"},
             {"count = 50\n", ":1: bad value for count"},
             {"\nsecret = x\n", ":2: unknown setting secret"},
         }) {
        // The temporary stream closes at the end of the statement, which flushes the text before
        // ReadFile opens the path. Opening it again for the next case truncates the old content.
        std::ofstream(path) << c.file;
        Target t;
        EXPECT_EQ(MakeTable(t).ReadFile(path.string()),
                  c.error.empty() ? "" : path.string() + c.error);
    }
    // Sets three options in the file, of which the environment then overrides two and the command
    // line one, so each source is left with one final value to check.
    std::ofstream(path) << "url = http://file\ncount = 5\nmode = two\n";
    Target t;
    OptionTable table = MakeTable(t);
    // Without this no row has a variable name, and ReadEnvironment would skip them all.
    table.SetEnvironmentPrefix("CHESS_TEST_");
    ASSERT_EQ(table.ReadFile(path.string()), "");
    // "COUNT" lacks the prefix and must be ignored; if it were taken, the count would end as 9 and
    // not 6.
    ASSERT_EQ(table.ReadEnvironment(
                  {{"CHESS_TEST_COUNT", "6"}, {"CHESS_TEST_MODE", "three"}, {"COUNT", "9"}}),
              "");
    ASSERT_EQ(table.Parse({"--mode", "one"}).error, "");
    EXPECT_EQ(t.url, "http://file");  // file
    EXPECT_EQ(t.count, 6);            // environment over file
    EXPECT_EQ(t.mode, "one");         // command line over both
    // The refusal names the variable and leaves out the value "SECRET".
    EXPECT_EQ(table.ReadEnvironment({{"CHESS_TEST_FAST", "SECRET"}}),
              "CHESS_TEST_FAST: bad value for fast");
    EXPECT_EQ(table.ReadFile(path.string() + ".missing"),
              "cannot read the settings file " + path.string() + ".missing");

    // A row kept out of files is unknown there.
    Option only = Text("only", "X", "command line only", t.url);
    // Must be set before the row is moved into the table, which then hands out rows only as const.
    only.inFile = false;
    table.Add(std::move(only));
    std::ofstream(path) << "only = x\n";
    // The row does exist and would accept "x", so the refusal can come only from inFile.
    EXPECT_EQ(table.ReadFile(path.string()), path.string() + ":1: unknown setting only");
    std::filesystem::remove(path);
}

TEST(OptionTable, HelpListsEveryRowWithItsDefaultButNoSecret) {
    Target t;
    OptionTable table = MakeTable(t);
    table.SetEnvironmentPrefix("CHESS_TEST_");
    // The about text has no line end of its own; HelpText adds one, so "Options:" starts on a new
    // line.
    const std::string help = HelpText({"chess-test", "[--url URL]", "Tests the options."}, table.Help());
    EXPECT_TRUE(help.starts_with("usage: chess-test [--url URL]\nTests the options.\nOptions:\n"))
        << help;
    // Each entry is looked for as one block, which pins the layout within a row but not the order
    // of the rows. The switch's entry ends after its help line, as it has no default line.
    for (const char* entry :
         {"  --url URL   (CHESS_TEST_URL)\n      where to go\n      default: http://default\n",
          "  --count N   (CHESS_TEST_COUNT)\n      how many\n      default: 3\n",
          "  --fast VALUE   (CHESS_TEST_FAST)\n      go fast (true or false)\n      default: "
          "false\n",
          "  --offline   (CHESS_TEST_OFFLINE)\n      no network\n",
          "  --mode one|two|three   (CHESS_TEST_MODE)\n      the mode\n      default: one\n",
          "  --key KEY   (CHESS_TEST_KEY)\n      the secret\n      default: set; never shown\n"}) {
        EXPECT_NE(help.find(entry), std::string::npos) << entry << "\nin\n" << help;
    }
    // Looks through the whole text, so the secret's default may not turn up in another row either.
    EXPECT_EQ(help.find("BUILT-IN"), std::string::npos);
}

// Covers an empty prefix too, where only the upper case and the underscore remain.
TEST(OptionTable, EnvironmentNamesAndTheProcessEnvironment) {
    EXPECT_EQ(EnvironmentName("CHESS_BACKEND_", "db-pool"), "CHESS_BACKEND_DB_POOL");
    EXPECT_EQ(EnvironmentName("", "a-b"), "A_B");
    // The value holds an "=" to show that the split happens at the first one; the 1 makes setenv
    // replace a variable that already exists.
    ASSERT_EQ(setenv("CHESS_OPTIONS_TEST", "a=b", 1), 0);
    EXPECT_EQ(ProcessEnvironment().at("CHESS_OPTIONS_TEST"), "a=b");
}

}  // namespace
}  // namespace chess::options
