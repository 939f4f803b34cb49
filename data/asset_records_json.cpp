/*
 * Turns parsed JSON nodes into the game's records. A reader first refuses member names it does not
 * know, either through ExpectOnly or, for objects keyed by an enumeration, by looking the name up,
 * and then fills a local record that it returns by value. A complaint leaves as an exception from
 * Fail on the node at fault, so a caller gets a full record or none. FullPieceInfo goes deepest:
 * its example boards pass through ReadBoardInfo and their occupied places through ReadPlaceInfo.
 */
#include "data/asset_records_json.h"

#include <algorithm>

namespace chess {

namespace {

// Counts both the rows of a board and the places in a row. kRows and the error text in
// ReadBoardInfo spell out the same 8, so they have to change together.
constexpr size_t kExampleBoardSize = 8;
// Compared as exact text, so a shorter spelling such as 0001-01-01 is refused.
constexpr std::string_view kUnsetDate = "0001-01-01T00:00:00";

PlaceInfo ReadPlaceInfo(const JsonNode& node) {
    node.ExpectOnly({"pieceType", "gameColor", "isLegalPlace", "isPlaceSelected", "isLastMove"});
    PlaceInfo place;
    place.pieceType = node.Member("pieceType").Enum<PieceType>();
    place.gameColor = node.Member("gameColor").Enum<GameColor>();
    place.isLegalPlace = node.Member("isLegalPlace").Bool();
    place.isPlaceSelected = node.Member("isPlaceSelected").Bool();
    place.isLastMove = node.Member("isLastMove").Bool();
    return place;
}

BoardInfo ReadBoardInfo(const JsonNode& node) {
    // The position decides the row: raw1 fills rows[0] and raw8 fills rows[7].
    static constexpr std::string_view kRows[] = {"raw1", "raw2", "raw3", "raw4",
                                                 "raw5", "raw6", "raw7", "raw8"};
    node.ExpectOnly(
        {kRows[0], kRows[1], kRows[2], kRows[3], kRows[4], kRows[5], kRows[6], kRows[7]});
    BoardInfo board;
    // These point into board, so pushing through rows[r] fills the record that is returned.
    auto rows = BoardInfoRows(board);
    for (size_t r = 0; r < kExampleBoardSize; ++r) {
        JsonNode rowNode = node.Member(kRows[r]);
        auto places = rowNode.Elements();
        if (places.size() != kExampleBoardSize)
            rowNode.Fail("must hold 8 places, not " + std::to_string(places.size()));
        for (const JsonNode& place : places) {
            // An empty place must be written as null because it holds its column: a null in third
            // position leaves index 2 empty and keeps the later pieces in line.
            if (place.IsNull())
                rows[r]->push_back(std::nullopt);
            else
                rows[r]->push_back(ReadPlaceInfo(place));
        }
    }
    return board;
}

}  // namespace

// Kinds left out of the object get no entry here; a count of 0 is accepted, a negative one is not.
PiecesAmount ReadPiecesAmount(const JsonNode& node) {
    PiecesAmount amount;
    for (const auto& [name, count] : node.Entries()) {
        auto kind = FromName<PieceType>(name);
        // Neither is a value of the enumeration but no piece that could be counted, so a
        // successful name lookup is not enough.
        if (!kind || *kind == PieceType::Neither)
            count.Fail("is not a piece kind");
        amount.pieceTypeAmount[*kind] = count.IntAtLeast(0);
    }
    return amount;
}

MainData ReadMainData(const JsonNode& node) {
    node.ExpectOnly({"tutorialStage", "dustAmount", "battlePassDateUpdate", "soundVolume",
                     "isShowPossibleMoves", "isFriendCanInviteToFight", "isCurrentAccountLinked",
                     "affiliateCode", "isReviewRequireShowed", "isNewerShowReviewAgain"});
    MainData data;
    data.tutorialStage = node.Member("tutorialStage").Enum<TutorialStage>();
    data.dustAmount = node.Member("dustAmount").IntAtLeast(0);
    data.battlePassDateUpdate = node.Member("battlePassDateUpdate").Text();
    JsonNode volume = node.Member("soundVolume");
    // The range is checked after narrowing to float, so 1.00000001 becomes 1.0f and passes, while
    // 1.01 is refused.
    data.soundVolume = static_cast<float>(volume.Number());
    if (data.soundVolume < 0.0f || data.soundVolume > 1.0f)
        volume.Fail("must be from 0 to 1");
    data.isShowPossibleMoves = node.Member("isShowPossibleMoves").Bool();
    data.isFriendCanInviteToFight = node.Member("isFriendCanInviteToFight").Bool();
    data.isCurrentAccountLinked = node.Member("isCurrentAccountLinked").Bool();
    data.affiliateCode = node.Member("affiliateCode").Text();
    data.isReviewRequireShowed = node.Member("isReviewRequireShowed").Bool();
    data.isNewerShowReviewAgain = node.Member("isNewerShowReviewAgain").Bool();
    return data;
}

ProgressData ReadProgressData(const JsonNode& node) {
    node.ExpectOnly({"battlePassPoints", "extraRatingInfo", "multiplier", "isReviewRequired"});
    ProgressData data;
    data.battlePassPoints = node.Member("battlePassPoints").IntAtLeast(0);

    JsonNode rating = node.Member("extraRatingInfo");
    rating.ExpectOnly({"ratingDeviation", "volatility"});
    JsonNode deviation = rating.Member("ratingDeviation");
    data.extraRatingInfo.ratingDeviation = deviation.Number();
    // Zero is refused as well, unlike the whole-number fields around it, which may be 0.
    if (data.extraRatingInfo.ratingDeviation <= 0)
        deviation.Fail("must be above 0");
    JsonNode volatility = rating.Member("volatility");
    data.extraRatingInfo.volatility = volatility.Number();
    if (data.extraRatingInfo.volatility <= 0)
        volatility.Fail("must be above 0");

    // The same name is used at two levels: this object, and the whole number inside it that is
    // read last.
    JsonNode multiplier = node.Member("multiplier");
    multiplier.ExpectOnly({"rechargeDate", "multiplier"});
    // The daily bonus of a new player has never started; no other date makes sense here.
    JsonNode date = multiplier.Member("rechargeDate");
    if (date.Text() != kUnsetDate)
        date.Fail("must be the unset date " + std::string(kUnsetDate));
    // The text has just been matched against the one date allowed, so it needs no parsing.
    data.multiplier.rechargeDate = DateTime::Min();
    data.multiplier.multiplier = multiplier.Member("multiplier").IntAtLeast(0);

    data.isReviewRequired = node.Member("isReviewRequired").Bool();
    return data;
}

BattlePassGainsIsGotten ReadBattlePassGainsIsGotten(const JsonNode& node) {
    BattlePassGainsIsGotten gotten;
    for (const auto& [name, kind] : node.Entries()) {
        auto gain = FromName<GainID>(name);
        if (!gain)
            kind.Fail("is not a gain of the rewards track");
        // Any PieceType name is taken here, without the extra test for Neither that
        // ReadPiecesAmount makes.
        gotten.battlePassGainsIsGotten[*gain] = kind.Enum<PieceType>();
    }
    return gotten;
}

FullPieceInfo ReadFullPieceInfo(const JsonNode& node) {
    node.ExpectOnly({"pieceBoardExamples", "pieceText"});
    FullPieceInfo info;
    for (const JsonNode& board : node.Member("pieceBoardExamples").Elements())
        info.pieceBoardExamples.push_back(ReadBoardInfo(board));
    // Kept as a node so that the mismatch complaint below points at pieceText.
    JsonNode text = node.Member("pieceText");
    for (const JsonNode& entry : text.Elements())
        info.pieceText.push_back(entry.Text());
    // Each empty entry of the text shows the next example board: the counts must agree.
    auto boardSlots = static_cast<size_t>(
        std::count(info.pieceText.begin(), info.pieceText.end(), std::string()));
    // With the entries "a", "", "b", "" the count is 2, so exactly two boards must be given.
    if (boardSlots != info.pieceBoardExamples.size())
        text.Fail("has " + std::to_string(boardSlots) + " empty entries for " +
                  std::to_string(info.pieceBoardExamples.size()) + " example boards");
    return info;
}

}  // namespace chess
