/*
 * Reads the seven JSON asset files into one staging record and moves it into GameData only after
 * every check has passed. The readers run in a fixed order because later ones look things up in
 * what earlier ones stored: tutorial stages and squads need the board widths, and the new player's
 * records need the default squad. A failed check calls Fail on the node at fault, and the readers
 * count on that call not returning. LoadGameData turns the resulting AssetError into a message,
 * and LoadGameDataOrExit adds the balance tables and ends the process on a problem.
 */
#include "data/game_data_loader.h"

#include <cstdlib>
#include <iostream>
#include <set>

#include "data/asset_json.h"
#include "data/asset_records_json.h"
#include "data/assets_path.h"
#include "data/default_balance.h"

namespace chess {

namespace {

constexpr const char* kPiecesFile = "data/pieces.json";
constexpr const char* kBoardFormatsFile = "data/board_formats.json";
constexpr const char* kTutorialStagesFile = "data/tutorial_stages.json";
constexpr const char* kGainsFile = "data/gains.json";
constexpr const char* kSquadsFile = "data/squads.json";
constexpr const char* kNewPlayerFile = "data/new_player.json";
constexpr const char* kGameFile = "data/game.json";

// Everything the asset files hold, read completely before GameData is touched.
struct AssetContent {
    // Filled without value and rarenessType, which the pieces file does not carry; Commit takes
    // them over from the record being replaced.
    OrderedMap<PieceType, PieceTypeParameters> piecesParameters;
    AllBoardFormatParameters boardFormats;
    AllTutorialStagesParameters tutorialStages;
    Gains gains;
    // The first two are full home rows of pieces. The third holds, per kind, how many pieces
    // crafting must leave, and a kind absent from it has no limit.
    PiecesAmount defaultSquad, aiStandardStock, destroyConstraints;
    MainData newPlayerMainData;
    ProgressData newPlayerProgressData;
    PiecesAmount newPlayerStock, newPlayerSquad;
    // Maps each gain to the piece kind taken for it, with Neither standing for a gain not taken
    // yet.
    BattlePassGainsIsGotten newPlayerGainsIsGotten;
    bool isTest = false;
    AIFriends aiFriends;
};

int Count(const PiecesAmount& amount, PieceType kind) {
    // A kind absent from the map counts as 0, so callers treat an omitted kind and a listed 0
    // alike.
    const int* count = amount.pieceTypeAmount.get(kind);
    return count == nullptr ? 0 : *count;
}

int Total(const PiecesAmount& amount) {
    int total = 0;
    for (const auto& [kind, count] : amount.pieceTypeAmount)
        total += count;
    return total;
}

// An image id names a file under the asset folder, so it may not climb out of it.
bool IsSafeImageId(const std::string& id) {
    // The empty test comes first because front() needs at least one character. A leading slash is
    // refused since joining an absolute path would drop the asset folder, and ".." is refused
    // anywhere, even inside a name such as "a..b".
    if (id.empty() || id.front() == '/' || id.find("..") != std::string::npos)
        return false;
    for (char c : id) {
        // Only these ASCII characters pass, so backslashes, colons and spaces are refused:
        // "pieces/king_1.png" is accepted, while "C:king" stops at the colon.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '/' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string ReadImageId(const JsonNode& node) {
    std::string id = node.NonEmptyText();
    if (!IsSafeImageId(id))
        node.Fail("\"" + id +
                  "\" is not an image id (letters, digits, _ - . / inside the asset folder)");
    return id;
}

void ReadPieces(const std::filesystem::path& dir, AssetContent& content) {
    auto json = ReadJsonFile(dir, kPiecesFile);
    JsonNode root(json, kPiecesFile, "");
    root.ExpectOnly({"pieces"});
    JsonNode list = root.Member("pieces");
    for (const JsonNode& entry : list.Elements()) {
        entry.ExpectOnly(
            {"pieceType", "pieceNameKey", "pieceBackground", "pieceFrame", "fullPieceInfo"});
        JsonNode kindNode = entry.Member("pieceType");
        PieceType kind = kindNode.Enum<PieceType>();
        // Neither is a proper name of the enumeration, so the Enum call above accepts it and it
        // has to be turned away here.
        if (kind == PieceType::Neither)
            kindNode.Fail("Neither is not a piece kind");
        PieceTypeParameters parameters;
        parameters.pieceNameKey = entry.Member("pieceNameKey").NonEmptyText();
        parameters.pieceBackground = ReadImageId(entry.Member("pieceBackground"));
        parameters.pieceFrame = ReadImageId(entry.Member("pieceFrame"));
        parameters.fullPieceInfo = ReadFullPieceInfo(entry.Member("fullPieceInfo"));
        // insert answers false when the key is already there, which is how a repeated kind is
        // noticed. The parameters may be moved because nothing reads them afterwards.
        if (!content.piecesParameters.insert(kind, std::move(parameters)))
            kindNode.Fail("the kind " + std::string(ToName(kind)) + " is listed twice");
    }
    // Completeness is checked against the enumeration's own names, so a newly added kind stops the
    // load until the pieces file describes it.
    for (const auto& entry : EnumNames<PieceType>()) {
        if (entry.value != PieceType::Neither && !content.piecesParameters.contains(entry.value))
            list.Fail("the kind " + std::string(entry.name) + " is missing");
    }
}

void ReadBoardFormats(const std::filesystem::path& dir, AssetContent& content) {
    auto json = ReadJsonFile(dir, kBoardFormatsFile);
    JsonNode root(json, kBoardFormatsFile, "");
    root.ExpectOnly({"boardFormats"});
    JsonNode list = root.Member("boardFormats");
    // The board's set-up tells the formats apart by exactly these shapes.
    const OrderedMap<BoardFormat, BoardFormatParameters> expected = {
        {BoardFormat::_8x8, {8, 8}}, {BoardFormat::_1x8, {8, 1}}, {BoardFormat::_4x8, {8, 4}}};
    for (const JsonNode& entry : list.Elements()) {
        entry.ExpectOnly({"boardFormat", "boardNumbersCount", "boardSymbolsCount"});
        JsonNode formatNode = entry.Member("boardFormat");
        BoardFormat format = formatNode.Enum<BoardFormat>();
        BoardFormatParameters parameters;
        JsonNode rows = entry.Member("boardNumbersCount");
        JsonNode columns = entry.Member("boardSymbolsCount");
        parameters.boardNumbersCount = rows.Int();
        parameters.boardSymbolsCount = columns.Int();
        // Dereferenced without a null check, so the table above needs a row for every format the
        // enumeration can yield. The names put columns first: _4x8 means 8 rows (numbers) and 4
        // columns (symbols).
        const BoardFormatParameters& shape = *expected.get(format);
        // Rows and columns are compared one by one so that the message points at the member that
        // is wrong.
        if (parameters.boardNumbersCount != shape.boardNumbersCount)
            rows.Fail("must be " + std::to_string(shape.boardNumbersCount) + " for " +
                      std::string(ToName(format)));
        if (parameters.boardSymbolsCount != shape.boardSymbolsCount)
            columns.Fail("must be " + std::to_string(shape.boardSymbolsCount) + " for " +
                         std::string(ToName(format)));
        if (!content.boardFormats.boardFormatParameters.insert(format, parameters))
            formatNode.Fail("the format " + std::string(ToName(format)) + " is listed twice");
    }
    // Later readers dereference lookups in this map without testing them; this loop is what
    // guarantees that all three formats are present.
    for (const auto& [format, shape] : expected) {
        if (!content.boardFormats.boardFormatParameters.contains(format))
            list.Fail("the format " + std::string(ToName(format)) + " is missing");
    }
}

// A squad laid out on a home row of `columns` places: one King, no pawns (the board sets the
// pawn row itself), and exactly one piece per column.
void CheckHomeRowSquad(const JsonNode& node, const PiecesAmount& squad, int columns) {
    // With the checks below, an 8-column row needs one King and seven other pieces that are not
    // pawns, and a 4-column row one King and three others. Kinds left out count as 0, so a squad
    // without a King entry fails here.
    if (Count(squad, PieceType::King) != 1)
        node.Fail("must hold exactly one King");
    if (Count(squad, PieceType::Pawn) != 0)
        node.Fail("must hold no Pawn: the board sets the pawn row itself");
    if (Total(squad) != columns)
        node.Fail("holds " + std::to_string(Total(squad)) + " pieces for " +
                  std::to_string(columns) + " columns");
}

void ReadTutorialStages(const std::filesystem::path& dir, AssetContent& content) {
    auto json = ReadJsonFile(dir, kTutorialStagesFile);
    JsonNode root(json, kTutorialStagesFile, "");
    root.ExpectOnly({"tutorialStages"});
    JsonNode list = root.Member("tutorialStages");
    // The stages that are played as matches, each with the board it must use. It serves twice: to
    // check every entry as it is read, and to find the missing ones at the end.
    const OrderedMap<TutorialStage, BoardFormat> stageFormats = {
        {TutorialStage::Stage1x8, BoardFormat::_1x8},
        {TutorialStage::Stage4x8_1, BoardFormat::_4x8},
        {TutorialStage::Stage4x8_2, BoardFormat::_4x8},
        {TutorialStage::Stage8x8, BoardFormat::_8x8}};
    for (const JsonNode& entry : list.Elements()) {
        entry.ExpectOnly({"tutorialStage", "boardFormat", "playerSquad", "aiSquad"});
        JsonNode stageNode = entry.Member("tutorialStage");
        TutorialStage stage = stageNode.Enum<TutorialStage>();
        const BoardFormat* format = stageFormats.get(stage);
        // The enumeration has stages outside this table, and their lookup gives null. This test
        // must stay ahead of the dereference of format below.
        if (format == nullptr)
            stageNode.Fail("only the four board stages are played as matches");
        TutorialStageParameters parameters;
        JsonNode formatNode = entry.Member("boardFormat");
        parameters.boardFormat = formatNode.Enum<BoardFormat>();
        if (parameters.boardFormat != *format)
            formatNode.Fail("must be " + std::string(ToName(*format)) + " for " +
                            std::string(ToName(stage)));
        auto playerSquad = entry.OptionalMember("playerSquad");
        auto aiSquad = entry.OptionalMember("aiSquad");
        // True when exactly one of the two is present; from here on, testing playerSquad alone
        // speaks for both.
        if (playerSquad.has_value() != aiSquad.has_value())
            entry.Fail("playerSquad and aiSquad must be given together");
        if (playerSquad) {
            // The 1x8 board always uses its fixed set-up, and the 8x8 board has none.
            if (parameters.boardFormat == BoardFormat::_1x8)
                playerSquad->Fail("a 1x8 board ignores squads; leave them out");
            // Needs the board formats to be read already, since the lookup is not tested for null.
            // As 1x8 and incomplete pairs were refused above, the width is 4 for a 4x8 stage and 8
            // for an 8x8 stage.
            int columns = content.boardFormats.boardFormatParameters.get(parameters.boardFormat)
                              ->boardSymbolsCount;
            parameters.playerSquad = ReadPiecesAmount(*playerSquad);
            CheckHomeRowSquad(*playerSquad, *parameters.playerSquad, columns);
            parameters.aiSquad = ReadPiecesAmount(*aiSquad);
            CheckHomeRowSquad(*aiSquad, *parameters.aiSquad, columns);
        } else if (parameters.boardFormat == BoardFormat::_8x8) {
            // Reached only when both squads are absent. An 8x8 stage fails, while 1x8 and 4x8
            // stages go on with their squads unset.
            entry.Fail("an 8x8 stage needs playerSquad and aiSquad");
        }
        // The stage doubles as the key, so a second entry for the same stage is refused and not
        // merged.
        if (!content.tutorialStages.allTutorialStagesParameters.insert(stage, parameters))
            stageNode.Fail("the stage " + std::string(ToName(stage)) + " is listed twice");
    }
    for (const auto& [stage, format] : stageFormats) {
        if (!content.tutorialStages.allTutorialStagesParameters.contains(stage))
            list.Fail("the stage " + std::string(ToName(stage)) + " is missing");
    }
}

// The number a gain's name ends with ("FreePiece130" -> 130): the points it needs.
int NumberInName(GainID gain) {
    // Every GainID name must contain digits, as the search result is used untested. For
    // "FreePiece130" the first digit is at index 9, the rest is "130", and the result is 130.
    std::string_view name = ToName(gain);
    size_t digits = name.find_first_of("0123456789");
    return std::stoi(std::string(name.substr(digits)));
}

void ReadGains(const std::filesystem::path& dir, AssetContent& content) {
    auto json = ReadJsonFile(dir, kGainsFile);
    JsonNode root(json, kGainsFile, "");
    root.ExpectOnly({"gains"});
    JsonNode list = root.Member("gains");
    for (const JsonNode& entry : list.Elements()) {
        entry.ExpectOnly({"gainID", "progressNeed"});
        JsonNode gainNode = entry.Member("gainID");
        GainID gain = gainNode.Enum<GainID>();
        JsonNode needNode = entry.Member("progressNeed");
        Gain value{needNode.Int()};
        // The file repeats the threshold that the gain's name already states, and the two must
        // agree: FreePiece130 with a progressNeed of 120 is refused. Changing a threshold
        // therefore means changing the enumeration too.
        if (value.progressNeed != NumberInName(gain))
            needNode.Fail("must be " + std::to_string(NumberInName(gain)) + ", the mark of " +
                          std::string(ToName(gain)));
        if (!content.gains.gains.insert(gain, value))
            gainNode.Fail("the gain " + std::string(ToName(gain)) + " is listed twice");
    }
    // Each named gain needs an entry, with no exception here, unlike the Neither of the piece
    // kinds.
    for (const auto& entry : EnumNames<GainID>()) {
        if (!content.gains.gains.contains(entry.value))
            list.Fail("the gain " + std::string(entry.name) + " is missing");
    }
}

int HomeRowColumns(const AssetContent& content) {
    // Squads outside the tutorial are measured against the 8x8 board, giving 8 columns. Call it
    // only after ReadBoardFormats, which guarantees the entry dereferenced here.
    return content.boardFormats.boardFormatParameters.get(BoardFormat::_8x8)->boardSymbolsCount;
}

void ReadSquads(const std::filesystem::path& dir, AssetContent& content) {
    auto json = ReadJsonFile(dir, kSquadsFile);
    JsonNode root(json, kSquadsFile, "");
    root.ExpectOnly({"defaultSquad", "aiStandardStock", "destroyConstraints"});
    const int columns = HomeRowColumns(content);

    JsonNode defaultNode = root.Member("defaultSquad");
    content.defaultSquad = ReadPiecesAmount(defaultNode);
    CheckHomeRowSquad(defaultNode, content.defaultSquad, columns);

    JsonNode aiNode = root.Member("aiStandardStock");
    content.aiStandardStock = ReadPiecesAmount(aiNode);
    // Although named a stock, it has to form exactly one home row, under the same rules as the
    // default squad.
    CheckHomeRowSquad(aiNode, content.aiStandardStock, columns);

    JsonNode constraintsNode = root.Member("destroyConstraints");
    content.destroyConstraints = ReadPiecesAmount(constraintsNode);
    // Only the kinds listed in the file are visited, so leaving one out is allowed here; the
    // default squad check below may still demand it.
    for (const auto& [kind, count] : content.destroyConstraints.pieceTypeAmount) {
        // Fetches the member again by the kind's name so that a failure points at that kind and
        // not at the whole object.
        JsonNode entry = constraintsNode.Member(ToName(kind));
        if (kind == PieceType::King || kind == PieceType::Pawn)
            entry.Fail("the King and the Pawn are never turned into dust");
        if (count < 1)
            entry.Fail("must be at least 1");
    }
    // The editor falls back to the default squad whenever a squad is invalid, and crafting
    // may destroy pieces down to these limits: the default squad must stay ownable.
    for (const auto& [kind, count] : content.defaultSquad.pieceTypeAmount) {
        // The King is skipped because the loop above forbids a limit for him, so comparing would
        // always fail. Pawns need no such case: the home row check has already made their count 0.
        if (kind == PieceType::King || count == 0)
            continue;
        // If the default squad uses 2 of a kind, a limit of 2 or more passes, while 1, or no entry
        // at all, which counts as 0, fails.
        if (Count(content.destroyConstraints, kind) < count)
            constraintsNode.Fail("must keep at least " + std::to_string(count) + " " +
                                 std::string(ToName(kind)) + " for the default squad");
    }
}

void ReadNewPlayer(const std::filesystem::path& dir, AssetContent& content) {
    auto json = ReadJsonFile(dir, kNewPlayerFile);
    JsonNode root(json, kNewPlayerFile, "");
    root.ExpectOnly(
        {"mainData", "progressData", "piecesInStock", "piecesInSquad", "battlePassGainsIsGotten"});
    content.newPlayerMainData = ReadMainData(root.Member("mainData"));
    content.newPlayerProgressData = ReadProgressData(root.Member("progressData"));

    JsonNode stockNode = root.Member("piecesInStock");
    content.newPlayerStock = ReadPiecesAmount(stockNode);
    JsonNode squadNode = root.Member("piecesInSquad");
    content.newPlayerSquad = ReadPiecesAmount(squadNode);
    CheckHomeRowSquad(squadNode, content.newPlayerSquad, HomeRowColumns(content));
    // Covers the King as well: the squad holds exactly one, so the stock must hold at least one.
    // The next loop builds on that.
    for (const auto& [kind, count] : content.newPlayerSquad.pieceTypeAmount) {
        if (Count(content.newPlayerStock, kind) < count)
            squadNode.Member(ToName(kind)).Fail("the stock holds fewer pieces of this kind");
    }
    // Reads the default squad, so ReadSquads must have run first. The King is left out because the
    // loop above has already proved that the stock has one. The new player's own squad may differ
    // from the default, hence the separate check.
    for (const auto& [kind, count] : content.defaultSquad.pieceTypeAmount) {
        if (kind != PieceType::King && Count(content.newPlayerStock, kind) < count)
            stockNode.Fail("must own the default squad's " + std::to_string(count) + " " +
                           std::string(ToName(kind)));
    }

    JsonNode gottenNode = root.Member("battlePassGainsIsGotten");
    content.newPlayerGainsIsGotten = ReadBattlePassGainsIsGotten(gottenNode);
    for (const auto& entry : EnumNames<GainID>()) {
        const PieceType* kind =
            content.newPlayerGainsIsGotten.battlePassGainsIsGotten.get(entry.value);
        // Each gain must be written out even though it can only be Neither, so the stored map has
        // an entry for every gain name.
        if (kind == nullptr)
            gottenNode.Fail("the gain " + std::string(entry.name) + " is missing");
        if (*kind != PieceType::Neither)
            gottenNode.Member(entry.name).Fail("a new player has taken no gain: must be Neither");
    }
}

void ReadGame(const std::filesystem::path& dir, AssetContent& content) {
    auto json = ReadJsonFile(dir, kGameFile);
    JsonNode root(json, kGameFile, "");
    root.ExpectOnly({"isTest", "aiFriends"});
    content.isTest = root.Member("isTest").Bool();
    // Used only to notice repeated names; the list itself is a sequence, so the friends keep the
    // order of the file.
    std::set<std::string> seen;
    for (const JsonNode& friendNode : root.Member("aiFriends").Elements()) {
        std::string name = friendNode.NonEmptyText();
        if (!seen.insert(name).second)
            friendNode.Fail("\"" + name + "\" is listed twice");
        content.aiFriends.aiFriends.push_back(name);
    }
}

// Every record starts the run with its asset content; the live player records hold the
// new-player content until the cloud save loads the player's own (the match server, which
// never signs in, keeps it).
void Commit(AssetContent& content, GameData& data) {
    // Values and classes come from the balance tables; a kind that had them keeps them.
    for (auto& [kind, parameters] : content.piecesParameters) {
        // Has to run before the old map is overwritten below, since the values are copied out of
        // it. A kind with no old record keeps the initial values of PieceTypeParameters.
        if (const PieceTypeParameters* old =
                data.allPieceTypeParameters.piecesParameters.get(kind)) {
            parameters.value = old->value;
            parameters.rarenessType = old->rarenessType;
        }
    }
    data.allPieceTypeParameters.piecesParameters = std::move(content.piecesParameters);
    // Makes sure each of these three classes has an entry; the asset files say nothing about them.
    for (RarenessType rareness : {RarenessType::Common, RarenessType::Rare, RarenessType::Epic})
        data.allRarenessTypeParameters.allRarenessTypeParameters.insert(rareness, {});
    data.allBoardFormatParameters = std::move(content.boardFormats);
    data.allTutorialStagesParameters = std::move(content.tutorialStages);
    data.gains = std::move(content.gains);
    data.defaultSquad = std::move(content.defaultSquad);
    data.aiStandardStock = std::move(content.aiStandardStock);
    data.destroyConstraints = std::move(content.destroyConstraints);

    // Copied and not moved, because the same content is used again below for the live records.
    data.newPlayerMainData = content.newPlayerMainData;
    data.newPlayerProgressData = content.newPlayerProgressData;
    data.newPlayerStock = content.newPlayerStock;
    data.newPlayerSquad = content.newPlayerSquad;
    data.newPlayerBattlePassGainsIsGotten = content.newPlayerGainsIsGotten;

    // Separate copies from the newPlayer records above, so changes to the live records during play
    // leave the new player's starting content intact.
    data.mainData = content.newPlayerMainData;
    data.progressData = content.newPlayerProgressData;
    data.piecesInStock = content.newPlayerStock;
    data.piecesInSquad = content.newPlayerSquad;
    data.battlePassGainsIsGotten = content.newPlayerGainsIsGotten;

    data.userData.isTest = content.isTest;
    data.aiFriends = std::move(content.aiFriends);
}

}  // namespace

std::optional<std::string> LoadGameData(const std::filesystem::path& assetsDir, GameData& data) {
    AssetContent content;
    try {
        // Keep this order: ReadTutorialStages and ReadSquads use the formats from
        // ReadBoardFormats, and ReadNewPlayer uses both those and the default squad from
        // ReadSquads.
        ReadPieces(assetsDir, content);
        ReadBoardFormats(assetsDir, content);
        ReadTutorialStages(assetsDir, content);
        ReadGains(assetsDir, content);
        ReadSquads(assetsDir, content);
        ReadNewPlayer(assetsDir, content);
        ReadGame(assetsDir, content);
    } catch (const AssetError& error) {
        // Returning here skips Commit, so whatever was read is dropped with the local record. Only
        // AssetError becomes a message; other exceptions pass on to the caller.
        return error.what();
    }
    // Commit checks nothing itself and empties parts of content by moving them, so it must come
    // last and run once.
    Commit(content, data);
    return std::nullopt;
}

void LoadGameDataOrExit(GameData& data) {
    const std::filesystem::path dir = AssetsDirectory();
    auto error = LoadGameData(dir, data);
    // Each step runs only if the one before left no message, so the first problem is the one
    // printed. The content must be in place first: Commit replaces the piece records, and the last
    // check compares balance with content.
    if (!error)
        error = ApplyDefaultBalanceTables(dir, data);
    if (!error)
        error = CheckBalanceAgainstContent(data);
    if (error) {
        std::cerr << *error << "\n";
        std::exit(2);
    }
}

}  // namespace chess
