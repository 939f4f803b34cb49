// A headless client's move script: its moves with their lines, and the lines it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "match/move_script.h"

namespace chess {
namespace {

TEST(MoveScript, ReadsMovesWithTheirLinesSkippingCommentsAndBlankLines) {
    const MoveScriptParse parse =
        ParseMoveScript("# an opening\n1 4 3 4\n\n  \t\n6 4 4 4 17  # with its RANDOM\r\n7 6 5 5");
    ASSERT_EQ(parse.error, "");
    ASSERT_EQ(parse.moves.size(), 3u);
    const ScriptedMove& first = parse.moves[0];
    EXPECT_EQ(first.line, 2);
    EXPECT_EQ((std::vector<int>{first.start.row, first.start.column, first.target.row,
                                first.target.column}),
              (std::vector<int>{1, 4, 3, 4}));
    // An omitted RANDOM stays empty and does not become 0, which is itself a valid value.
    EXPECT_FALSE(first.randomParameter.has_value());
    EXPECT_EQ(parse.moves[1].line, 5);
    EXPECT_EQ(parse.moves[1].randomParameter, 17);
    EXPECT_EQ(parse.moves[2].line, 6);
    EXPECT_EQ(parse.moves[2].target.column, 5);
}

TEST(MoveScript, RefusesABadLineByItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The cases cover too few and too many fields, places outside the board, text after a number,
    // and a move that goes nowhere. The last one has no line at fault, so its message names none.
    for (const Case& c : {
             Case{"1 4 3 4\n1 4 3", "line 2: a move is SR SC TR TC [RANDOM]"},
             Case{"1 4 3 4 5 6", "line 1: a move is SR SC TR TC [RANDOM]"},
             Case{"# x\n\n1 4 8 4", "line 3: \"8\" is not a row or column from 0 to 7"},
             Case{"1 -1 3 4", "line 1: \"-1\" is not a row or column from 0 to 7"},
             Case{"1 e2 3 4", "line 1: \"e2\" is not a row or column from 0 to 7"},
             Case{"1 4 3 4 100", "line 1: \"100\" is not a RANDOM from 0 to 99"},
             Case{"1 4 3 4 1x", "line 1: \"1x\" is not a RANDOM from 0 to 99"},
             Case{"1 4 1 4", "line 1: the start and target places are the same"},
             Case{"# only comments\n\n", "no moves in the script"},
         }) {
        SCOPED_TRACE(c.text);
        const MoveScriptParse parse = ParseMoveScript(c.text);
        EXPECT_EQ(parse.error, c.error);
        EXPECT_TRUE(parse.moves.empty());
    }
}

TEST(MoveScript, LoadsAFileAndRefusesOneThatCannotBeRead) {
    // The process id keeps test runs at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("move-script-" + std::to_string(getpid()));
    std::ofstream(path) << "1 4 3 4 9\n";
    const MoveScriptParse loaded = LoadMoveScript(path.string());
    // Removed before the assertions so that a failure leaves no file behind; the missing file then
    // serves as the unreadable one below.
    std::filesystem::remove(path);
    ASSERT_EQ(loaded.moves.size(), 1u);
    EXPECT_EQ(loaded.moves[0].randomParameter, 9);
    EXPECT_EQ(LoadMoveScript(path.string()).error, "cannot be read");
}

}  // namespace
}  // namespace chess
