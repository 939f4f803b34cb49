/*
 * Checks that LoadGameData turns the JSON files of an asset folder into a filled GameData, or
 * returns one message and changes nothing. The shipped assets serve as the good case; for the
 * others a temporary asset folder gets one edited, rewritten or removed file. Edits go through a
 * parsed JSON document where possible, and through raw text where the fault is in the syntax. The
 * last tests cover LoadGameDataOrExit, which also applies the balance tables and ends the process
 * on an error.
 */
#include "data/game_data_loader.h"

#include <cstdlib>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/tests/temp_assets.h"

namespace chess {
namespace {

using Json = nlohmann::ordered_json;
using testing::SourceAssets;
using testing::TempAssets;

TEST(LoadGameData, TheShippedAssetsLoad) {
    GameData data;
    ASSERT_EQ(LoadGameData(SourceAssets(), data), std::nullopt);

    const auto& pieces = data.allPieceTypeParameters.piecesParameters;
    ASSERT_EQ(pieces.size(), static_cast<size_t>(kPieceKindCount));
    // Iteration runs in ascending order of the kinds' numbers. It starts at 1 because Neither has
    // no entry, and any gap or extra kind breaks the count.
    int number = 1;
    for (const auto& [kind, parameters] : pieces) {
        EXPECT_EQ(ToNumber(kind), number++);
        EXPECT_EQ(parameters.pieceNameKey, "Piece_" + std::string(ToName(kind)));
        EXPECT_FALSE(parameters.pieceBackground.empty());
        EXPECT_FALSE(parameters.pieceFrame.empty());
        // Background and frame are two separate images, so a copied id in the JSON is caught here.
        EXPECT_NE(parameters.pieceBackground, parameters.pieceFrame);
    }

    const auto& formats = data.allBoardFormatParameters.boardFormatParameters;
    // A format name gives the columns first, the parameters hold them last: _4x8 has 4 columns and
    // 8 rows and becomes {8, 4}.
    EXPECT_EQ(*formats.get(BoardFormat::_8x8), (BoardFormatParameters{8, 8}));
    EXPECT_EQ(*formats.get(BoardFormat::_1x8), (BoardFormatParameters{8, 1}));
    EXPECT_EQ(*formats.get(BoardFormat::_4x8), (BoardFormatParameters{8, 4}));

    const auto& stages = data.allTutorialStagesParameters.allTutorialStagesParameters;
    ASSERT_EQ(stages.size(), 4u);
    // Squads are optional per stage. The first two stages go without them, the later two bring
    // their own for both sides.
    EXPECT_FALSE(stages.get(TutorialStage::Stage1x8)->playerSquad.has_value());
    EXPECT_FALSE(stages.get(TutorialStage::Stage4x8_1)->playerSquad.has_value());
    EXPECT_FALSE(stages.get(TutorialStage::Stage4x8_1)->aiSquad.has_value());
    EXPECT_EQ(stages.get(TutorialStage::Stage4x8_1)->boardFormat, BoardFormat::_4x8);
    EXPECT_TRUE(stages.get(TutorialStage::Stage4x8_2)->playerSquad.has_value());
    EXPECT_TRUE(stages.get(TutorialStage::Stage8x8)->aiSquad.has_value());
    EXPECT_EQ(stages.get(TutorialStage::Stage8x8)->boardFormat, BoardFormat::_8x8);

    // 42 gains are 21 free and 21 paid ones. The number in a gain's name is the progress it needs,
    // so FreePiece130 needs 130.
    ASSERT_EQ(data.gains.gains.size(), 42u);
    EXPECT_EQ(data.gains.gains.get(GainID::FreePiece0)->progressNeed, 0);
    EXPECT_EQ(data.gains.gains.get(GainID::FreePiece130)->progressNeed, 130);
    EXPECT_EQ(data.gains.gains.get(GainID::PayPiece210)->progressNeed, 210);

    ASSERT_EQ(data.newPlayerBattlePassGainsIsGotten.battlePassGainsIsGotten.size(), 42u);
    for (const auto& [gain, kind] : data.newPlayerBattlePassGainsIsGotten.battlePassGainsIsGotten)
        EXPECT_EQ(kind, PieceType::Neither) << ToName(gain);

    // These add up to 1 + 1 + 2 + 2 + 2 = 8 pieces, one for each column. Pawns are absent because
    // the board sets their row itself.
    PiecesAmount standard;
    standard.pieceTypeAmount = {{PieceType::King, 1},
                                {PieceType::Queen, 1},
                                {PieceType::Rook, 2},
                                {PieceType::Bishop, 2},
                                {PieceType::Knight, 2}};
    EXPECT_EQ(data.aiStandardStock, standard);
    EXPECT_EQ(*data.newPlayerSquad.pieceTypeAmount.get(PieceType::King), 1);
    // The new-player squad has an explicit Pawn entry of 0, so the lookup finds a value to
    // dereference.
    EXPECT_EQ(*data.newPlayerSquad.pieceTypeAmount.get(PieceType::Pawn), 0);
    EXPECT_EQ(data.newPlayerMainData.tutorialStage, TutorialStage::Stage1x8);
    // The minimum date, 0001-01-01T00:00:00, means unset, and the loader accepts no other date for
    // a new player.
    EXPECT_TRUE(data.newPlayerProgressData.multiplier.rechargeDate.IsMin());
    EXPECT_FALSE(data.userData.isTest);
    EXPECT_EQ(data.allRarenessTypeParameters.allRarenessTypeParameters.size(), 3u);

    // The live player records start with the new-player content.
    EXPECT_EQ(data.mainData, data.newPlayerMainData);
    EXPECT_EQ(data.progressData, data.newPlayerProgressData);
    EXPECT_EQ(data.piecesInStock, data.newPlayerStock);
    EXPECT_EQ(data.piecesInSquad, data.newPlayerSquad);
    EXPECT_EQ(data.battlePassGainsIsGotten, data.newPlayerBattlePassGainsIsGotten);
}

// The value and the rareness come from the balance tables, not from pieces.json. A reload
// therefore has to carry them over from the old GameData, or it would wipe out the balance already
// applied.
TEST(LoadGameData, PieceTableValuesSurviveAReload) {
    GameData data;
    ASSERT_EQ(LoadGameData(SourceAssets(), data), std::nullopt);
    data.allPieceTypeParameters.piecesParameters[PieceType::Rook].value = 55;
    data.allPieceTypeParameters.piecesParameters[PieceType::Rook].rarenessType = RarenessType::Epic;
    ASSERT_EQ(LoadGameData(SourceAssets(), data), std::nullopt);
    EXPECT_EQ(data.allPieceTypeParameters.piecesParameters[PieceType::Rook].value, 55);
    EXPECT_EQ(data.allPieceTypeParameters.piecesParameters[PieceType::Rook].rarenessType,
              RarenessType::Epic);
}

// The ordered JSON type keeps members in file order, so an edited file differs from the shipped
// one only by the edit. Invalid text makes parse throw, which fails the test.
Json ReadJson(const TempAssets& assets, const std::string& file) {
    return Json::parse(assets.Read(file));
}

TEST(LoadGameData, ReadsDescriptionBoards) {
    TempAssets assets;
    Json pieces = ReadJson(assets, "data/pieces.json");
    Json row = Json::array();
    // A place without a piece is written as null and must come back as an empty optional. Only
    // index 2 is filled.
    for (int i = 0; i < 8; ++i)
        row.push_back(nullptr);
    row[2] = {{"pieceType", "Knight"},
              {"gameColor", "White"},
              {"isLegalPlace", false},
              {"isPlaceSelected", true},
              {"isLastMove", false}};
    Json board;
    // All eight rows are equal, so the checks below hold for each row whichever one the loop is
    // at.
    for (const char* name : {"raw1", "raw2", "raw3", "raw4", "raw5", "raw6", "raw7", "raw8"})
        board[name] = row;
    // Index 1 is the Knight, as the list follows the kinds' numbers from 1. The empty text in the
    // middle marks the spot of an example board, so one board needs exactly one empty text.
    pieces["pieces"][1]["fullPieceInfo"] = {{"pieceBoardExamples", {board}},
                                            {"pieceText", {"Knight_Intro", "", "Knight_End"}}};
    assets.Write("data/pieces.json", pieces.dump());

    GameData data;
    ASSERT_EQ(LoadGameData(assets.dir(), data), std::nullopt);
    const FullPieceInfo& info =
        data.allPieceTypeParameters.piecesParameters.get(PieceType::Knight)->fullPieceInfo;
    EXPECT_EQ(info.pieceText, (std::vector<std::string>{"Knight_Intro", "", "Knight_End"}));
    ASSERT_EQ(info.pieceBoardExamples.size(), 1u);
    for (const BoardInfo::Row* r : BoardInfoRows(info.pieceBoardExamples[0])) {
        ASSERT_EQ(r->size(), 8u);
        EXPECT_FALSE((*r)[0].has_value());
        ASSERT_TRUE((*r)[2].has_value());
        // The flags follow the JSON order: isLegalPlace false, isPlaceSelected true, isLastMove
        // false.
        EXPECT_EQ(*(*r)[2], (PlaceInfo{PieceType::Knight, GameColor::White, false, true, false}));
    }
}

// One edit to one otherwise valid file, with the full message expected for it.
struct BrokenCase {
    const char* file;
    std::function<void(Json&)> breakIt;
    const char* message;
};

TEST(LoadGameData, RefusesBrokenContentWithOneMessageNamingFileAndField) {
    // A message has the form file, place, reason, where "(document)" is the top level and list
    // indexes count from 0. Erasing pieces[34] thus removes the Dragon, whose number is 35. Some
    // edits break a rule between entries rather than a single field: a default squad without its
    // Queen holds 7 pieces for 8 columns.
    const BrokenCase cases[] = {
        {"data/pieces.json", [](Json& j) { j.erase("pieces"); },
         "data/pieces.json: (document): the member \"pieces\" is missing"},
        {"data/pieces.json", [](Json& j) { j["pieces"][3]["pieceNameKey"] = ""; },
         "data/pieces.json: pieces[3].pieceNameKey: must not be empty"},
        {"data/pieces.json", [](Json& j) { j["pieces"][0]["pieceType"] = "Wizard"; },
         "data/pieces.json: pieces[0].pieceType: \"Wizard\" is not a known name"},
        {"data/pieces.json", [](Json& j) { j["pieces"].erase(34); },
         "data/pieces.json: pieces: the kind Dragon is missing"},
        {"data/pieces.json", [](Json& j) { j["pieces"][1]["pieceType"] = "Pawn"; },
         "data/pieces.json: pieces[1].pieceType: the kind Pawn is listed twice"},
        {"data/pieces.json", [](Json& j) { j["pieces"][2]["pieceFrame"] = "../../secret"; },
         "data/pieces.json: pieces[2].pieceFrame: \"../../secret\" is not an image id "
         "(letters, digits, _ - . / inside the asset folder)"},
        {"data/pieces.json", [](Json& j) { j["pieces"][0]["colour"] = 1; },
         "data/pieces.json: pieces[0].colour: is not a known member"},
        {"data/pieces.json", [](Json& j) { j["pieces"][5]["pieceNameKey"] = 7; },
         "data/pieces.json: pieces[5].pieceNameKey: must be a text, not a number"},
        {"data/pieces.json",
         [](Json& j) {
             j["pieces"][0]["fullPieceInfo"]["pieceBoardExamples"] = Json::array();
             // The JSON library makes a list from this braced pair, as it builds an object only
             // when each element is itself a pair starting with a text. Its one empty text asks
             // for one board, but there are 0.
             j["pieces"][0]["fullPieceInfo"]["pieceText"] = {"Intro", ""};
         },
         "data/pieces.json: pieces[0].fullPieceInfo.pieceText: has 1 empty entries for 0 "
         "example boards"},
        {"data/pieces.json",
         [](Json& j) {
             // A list with one board whose first row is empty. The row length is reported although
             // raw2 to raw8 are absent too.
             j["pieces"][0]["fullPieceInfo"]["pieceBoardExamples"] =
                 Json::array({{{"raw1", Json::array()}}});
             // One empty text for one board, so the texts match and the fault lies in the board
             // alone.
             j["pieces"][0]["fullPieceInfo"]["pieceText"] = {""};
         },
         "data/pieces.json: pieces[0].fullPieceInfo.pieceBoardExamples[0].raw1: must hold 8 "
         "places, not 0"},
        {"data/board_formats.json", [](Json& j) { j["boardFormats"][2]["boardSymbolsCount"] = 5; },
         "data/board_formats.json: boardFormats[2].boardSymbolsCount: must be 4 for _4x8"},
        {"data/board_formats.json", [](Json& j) { j["boardFormats"].erase(1); },
         "data/board_formats.json: boardFormats: the format _1x8 is missing"},
        {"data/tutorial_stages.json",
         [](Json& j) {
             // Both squads have to go: with only one erased, the rule that they must be given
             // together would apply, as the aiSquad case below shows.
             j["tutorialStages"][3].erase("playerSquad");
             j["tutorialStages"][3].erase("aiSquad");
         },
         "data/tutorial_stages.json: tutorialStages[3]: an 8x8 stage needs playerSquad and "
         "aiSquad"},
        {"data/tutorial_stages.json",
         [](Json& j) { j["tutorialStages"][2]["playerSquad"].erase("King"); },
         "data/tutorial_stages.json: tutorialStages[2].playerSquad: must hold exactly one King"},
        {"data/tutorial_stages.json",
         [](Json& j) { j["tutorialStages"][2]["aiSquad"]["Bishop"] = 2; },
         "data/tutorial_stages.json: tutorialStages[2].aiSquad: holds 5 pieces for 4 columns"},
        {"data/tutorial_stages.json", [](Json& j) { j["tutorialStages"][2].erase("aiSquad"); },
         "data/tutorial_stages.json: tutorialStages[2]: playerSquad and aiSquad must be given "
         "together"},
        {"data/tutorial_stages.json",
         [](Json& j) { j["tutorialStages"][1]["boardFormat"] = "_8x8"; },
         "data/tutorial_stages.json: tutorialStages[1].boardFormat: must be _4x8 for "
         "Stage4x8_1"},
        {"data/tutorial_stages.json", [](Json& j) { j["tutorialStages"].erase(0); },
         "data/tutorial_stages.json: tutorialStages: the stage Stage1x8 is missing"},
        {"data/gains.json", [](Json& j) { j["gains"][6]["progressNeed"] = 15; },
         "data/gains.json: gains[6].progressNeed: must be 20, the mark of FreePiece20"},
        {"data/gains.json", [](Json& j) { j["gains"].erase(41); },
         "data/gains.json: gains: the gain PayPiece210 is missing"},
        {"data/squads.json", [](Json& j) { j["defaultSquad"].erase("Queen"); },
         "data/squads.json: defaultSquad: holds 7 pieces for 8 columns"},
        {"data/squads.json", [](Json& j) { j["aiStandardStock"]["Pawn"] = 8; },
         "data/squads.json: aiStandardStock: must hold no Pawn: the board sets the pawn row "
         "itself"},
        {"data/squads.json", [](Json& j) { j["destroyConstraints"]["Bishop"] = 1; },
         "data/squads.json: destroyConstraints: must keep at least 2 Bishop for the default "
         "squad"},
        {"data/squads.json", [](Json& j) { j["destroyConstraints"]["King"] = 1; },
         "data/squads.json: destroyConstraints.King: the King and the Pawn are never turned "
         "into dust"},
        {"data/squads.json", [](Json& j) { j["defaultSquad"]["Knight"] = -1; },
         "data/squads.json: defaultSquad.Knight: must be at least 0"},
        {"data/new_player.json", [](Json& j) { j["mainData"]["soundVolume"] = 1.5; },
         "data/new_player.json: mainData.soundVolume: must be from 0 to 1"},
        {"data/new_player.json", [](Json& j) { j["mainData"].erase("affiliateCode"); },
         "data/new_player.json: mainData: the member \"affiliateCode\" is missing"},
        {"data/new_player.json", [](Json& j) { j["mainData"]["tutorialStage"] = 0; },
         "data/new_player.json: mainData.tutorialStage: must be a text, not a number"},
        {"data/new_player.json",
         [](Json& j) { j["battlePassGainsIsGotten"]["PayPiece10"] = "Knight"; },
         "data/new_player.json: battlePassGainsIsGotten.PayPiece10: a new player has taken no "
         "gain: must be Neither"},
        {"data/new_player.json", [](Json& j) { j["battlePassGainsIsGotten"].erase("FreePiece4"); },
         "data/new_player.json: battlePassGainsIsGotten: the gain FreePiece4 is missing"},
        {"data/new_player.json",
         [](Json& j) {
             // Trading the Queen for a Dragon keeps the number of pieces the same, so the squad is
             // at odds only with the stock.
             j["piecesInSquad"]["Queen"] = 0;
             j["piecesInSquad"]["Dragon"] = 1;
         },
         "data/new_player.json: piecesInSquad.Dragon: the stock holds fewer pieces of this kind"},
        {"data/new_player.json",
         [](Json& j) { j["progressData"]["multiplier"]["rechargeDate"] = "2026-01-01T00:00:00"; },
         "data/new_player.json: progressData.multiplier.rechargeDate: must be the unset date "
         "0001-01-01T00:00:00"},
        {"data/new_player.json", [](Json& j) { j["piecesInStock"]["Rook"] = 1; },
         "data/new_player.json: piecesInSquad.Rook: the stock holds fewer pieces of this kind"},
        {"data/game.json", [](Json& j) { j["isTest"] = "no"; },
         "data/game.json: isTest: must be true or false, not a text"},
        {"data/game.json",
         [](Json& j) {
             // A duplicate is reported at its second position, hence index 1.
             j["aiFriends"] = {"Amara", "Amara"};
         },
         "data/game.json: aiFriends[1]: \"Amara\" is listed twice"},
    };
    for (const BrokenCase& c : cases) {
        // Each case starts from a fresh copy of the assets, so no edit leaks into the next case.
        TempAssets assets;
        Json json = ReadJson(assets, c.file);
        c.breakIt(json);
        assets.Write(c.file, json.dump(2));
        GameData data;
        // An empty optional never equals a text, so a case also fails when the load wrongly
        // succeeds.
        EXPECT_EQ(LoadGameData(assets.dir(), data), std::string(c.message));
    }
}

TEST(LoadGameData, RefusesUnreadableFiles) {
    struct TextCase {
        const char* file;
        const char* text;  // nullptr: the file is removed
        const char* message;
    };
    const TextCase cases[] = {
        {"data/gains.json", nullptr, "data/gains.json: (file): cannot be read"},
        {"data/game.json", "{\n  \"isTest\": false,\n  \"aiFriends\": [\n}",
         "data/game.json: (line 4, column 1): not valid JSON"},
        {"data/game.json", "", "data/game.json: (line 1, column 1): not valid JSON"},
        {"data/game.json", "{\"isTest\": false, \"aiFriends\": [], \"isTest\": true}",
         "data/game.json: isTest: the member name occurs twice"},
        {"data/tutorial_stages.json",
         "{\"tutorialStages\": [{}, {\"playerSquad\": {\"King\": 1, \"King\": 1}}]}",
         "data/tutorial_stages.json: tutorialStages[1].playerSquad.King: the member name occurs "
         "twice"},
        {"data/game.json", "[]", "data/game.json: (document): must be an object, not a list"},
    };
    for (const TextCase& c : cases) {
        TempAssets assets;
        // Comparing with nullptr keeps a removed file apart from an empty one, which fails with a
        // different message.
        if (c.text == nullptr)
            assets.Remove(c.file);
        else
            assets.Write(c.file, c.text);
        GameData data;
        EXPECT_EQ(LoadGameData(assets.dir(), data), std::string(c.message)) << c.file;
    }
}

TEST(LoadGameData, AFailedLoadLeavesGameDataAsItWas) {
    TempAssets assets;
    Json game = ReadJson(assets, "data/game.json");
    // A number where true or false is required makes this one file fail; the others stay valid.
    game["isTest"] = 1;
    assets.Write("data/game.json", game.dump());
    GameData data;
    // Marker values that no load would produce, so any overwriting shows up below.
    data.defaultSquad.pieceTypeAmount[PieceType::Dragon] = 3;
    data.aiFriends.aiFriends = {"Someone"};
    ASSERT_TRUE(LoadGameData(assets.dir(), data).has_value());
    EXPECT_EQ(data.defaultSquad.pieceTypeAmount.size(), 1u);
    EXPECT_EQ(data.aiFriends.aiFriends, std::vector<std::string>{"Someone"});
    // pieces.json itself is valid, yet none of its content may appear: a load stores everything or
    // nothing.
    EXPECT_TRUE(data.allPieceTypeParameters.piecesParameters.empty());
}

// The DeathTest ending makes googletest run this suite before ordinary ones, which avoids forking
// a process that already has threads.
TEST(LoadGameDataOrExitDeathTest, ABrokenFileStopsTheProgramWithStatus2AndTheMessage) {
    TempAssets assets;
    Json gains = ReadJson(assets, "data/gains.json");
    // gains[0] is FreePiece0, whose name demands 0, so 1 is refused.
    gains["gains"][0]["progressNeed"] = 1;
    assets.Write("data/gains.json", gains.dump());
    // The block runs in a child process, so neither the changed environment variable nor the exit
    // reaches the test itself. The expected text is a regular expression searched for in the
    // standard error output, which is why the brackets around the index are escaped.
    EXPECT_EXIT(
        {
            ::setenv("CHESS_ASSETS_DIR", assets.dir().c_str(), 1);
            GameData data;
            LoadGameDataOrExit(data);
        },
        ::testing::ExitedWithCode(2),
        "data/gains.json: gains\\[0\\].progressNeed: must be 0, the mark of FreePiece0");
}

TEST(LoadGameDataOrExitDeathTest, ABrokenDefaultTableStopsTheProgramToo) {
    TempAssets assets;
    // The rows are h (0), play (1), build (2) and king (3), so the first one not found is row 4.
    // The JSON content is intact, which shows that LoadGameDataOrExit goes on to apply the default
    // tables.
    assets.Write("balance/other_parameters.csv", "h\nplay,1\nbuild,default\nking,10000");
    EXPECT_EXIT(
        {
            ::setenv("CHESS_ASSETS_DIR", assets.dir().c_str(), 1);
            GameData data;
            LoadGameDataOrExit(data);
        },
        ::testing::ExitedWithCode(2), "balance/other_parameters.csv: row 4: the row is missing");
}

}  // namespace
}  // namespace chess
