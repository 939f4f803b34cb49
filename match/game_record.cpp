/*
 * Turns a finished game into JSON and back. Writing trusts the record and checks nothing, while
 * reading takes the JSON apart through small readers that each return nothing on bad input, so one
 * wrong value refuses the whole record. Reading settles only shape, number range and enumeration;
 * whether the moves are legal is left to whoever replays them.
 */
#include "match/game_record.h"

#include <limits>

namespace chess {

namespace {

using nlohmann::json;

json SquadJson(const std::vector<PieceType>& squad) {
    // Starts as an array, since a default json is null and an empty squad would then be written as
    // null instead of [].
    json list = json::array();
    for (PieceType kind : squad)
        list.push_back(ToNumber(kind));
    return list;
}

// Takes whole numbers only: 3.0 is a float to the JSON library and is refused. Reading 64 bits
// first lets 3000000000 be seen as too large instead of being narrowed to another int.
std::optional<int> ReadInt(const json& value) {
    if (!value.is_number_integer())
        return std::nullopt;
    const auto number = value.get<int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

template <typename E>
std::optional<E> ReadEnum(const json& value) {
    const auto number = ReadInt(value);
    return number ? FromNumber<E>(*number) : std::nullopt;
}

// The size is checked before any entry is read, and an empty squad is refused, so a record written
// with one does not read back.
std::optional<std::vector<PieceType>> ReadSquad(const json& value) {
    if (!value.is_array() || value.empty() || value.size() > kMaxRecordedSquad)
        return std::nullopt;
    std::vector<PieceType> squad;
    for (const json& entry : value) {
        const auto kind = ReadEnum<PieceType>(entry);
        if (!kind)
            return std::nullopt;
        squad.push_back(*kind);
    }
    return squad;
}

// Exactly five integers: [6, 4, 4, 3, 0] becomes start row 6, column 4, target row 4, column 3,
// randomParameter 0. The squares are not compared with any board.
std::optional<BoardMove> ReadMove(const json& value) {
    if (!value.is_array() || value.size() != 5)
        return std::nullopt;
    int numbers[5];
    for (size_t i = 0; i < 5; ++i) {
        const auto number = ReadInt(value[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    return BoardMove{{numbers[0], numbers[1]}, {numbers[2], numbers[3]}, numbers[4]};
}

// Null means the member is absent; a member holding JSON null is found and then fails its type
// check. The pointer leads into the object, so it is good only while that object lives unchanged.
const json* Member(const json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

json WriteGameRecord(const GameRecord& record) {
    json moves = json::array();
    for (const BoardMove& move : record.moves) {
        moves.push_back({move.start.row, move.start.column, move.target.row, move.target.column,
                         move.randomParameter});
    }
    // Each inner pair begins with a string, which makes the library build an object here and not
    // an array of arrays.
    return {{"whiteSquad", SquadJson(record.whiteSquad)},
            {"blackSquad", SquadJson(record.blackSquad)},
            {"playerColor", ToNumber(record.playerColor)},
            {"aiRate", record.aiRate},
            {"moves", std::move(moves)},
            {"loseColor", ToNumber(record.loseColor)},
            {"gameEndReason", ToNumber(record.gameEndReason)},
            {"whitePositionValue", record.whitePositionValue}};
}

// Members are checked in a fixed order and the first bad one is named; on success the error text
// is left as it was, and extra members are ignored.
std::optional<GameRecord> ReadGameRecord(const json& text, std::string& error) {
    auto fail = [&error](const char* what) -> std::optional<GameRecord> {
        error = what;
        return std::nullopt;
    };
    if (!text.is_object())
        return fail("game");
    GameRecord record;
    const json* white = Member(text, "whiteSquad");
    const json* black = Member(text, "blackSquad");
    auto whiteSquad = white ? ReadSquad(*white) : std::nullopt;
    if (!whiteSquad)
        return fail("whiteSquad");
    auto blackSquad = black ? ReadSquad(*black) : std::nullopt;
    if (!blackSquad)
        return fail("blackSquad");
    record.whiteSquad = std::move(*whiteSquad);
    record.blackSquad = std::move(*blackSquad);
    const json* playerColor = Member(text, "playerColor");
    const auto color = playerColor ? ReadEnum<GameColor>(*playerColor) : std::nullopt;
    // Neither is a valid colour number, but the player must have a side. For loseColor below it is
    // accepted, as a draw has no loser.
    if (!color || *color == GameColor::Neither)
        return fail("playerColor");
    record.playerColor = *color;
    const json* aiRate = Member(text, "aiRate");
    const auto rate = aiRate ? ReadInt(*aiRate) : std::nullopt;
    if (!rate)
        return fail("aiRate");
    record.aiRate = *rate;
    const json* moves = Member(text, "moves");
    // The count is checked before any move is parsed: 4096 moves pass, 4097 do not.
    if (!moves || !moves->is_array() || moves->size() > kMaxRecordedMoves)
        return fail("moves");
    for (const json& entry : *moves) {
        const auto move = ReadMove(entry);
        if (!move)
            return fail("moves");
        record.moves.push_back(*move);
    }
    const json* loseColor = Member(text, "loseColor");
    const auto lost = loseColor ? ReadEnum<GameColor>(*loseColor) : std::nullopt;
    if (!lost)
        return fail("loseColor");
    record.loseColor = *lost;
    const json* reason = Member(text, "gameEndReason");
    const auto endReason = reason ? ReadEnum<GameEndReason>(*reason) : std::nullopt;
    if (!endReason)
        return fail("gameEndReason");
    record.gameEndReason = *endReason;
    const json* value = Member(text, "whitePositionValue");
    const auto positionValue = value ? ReadInt(*value) : std::nullopt;
    if (!positionValue)
        return fail("whitePositionValue");
    record.whitePositionValue = *positionValue;
    return record;
}

}  // namespace chess
