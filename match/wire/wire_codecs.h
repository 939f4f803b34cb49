#pragma once
// How the game's own types travel in remote calls: the enumerations as their numbers (only the
// numbers they name are accepted), moves as their five numbers, date-times as their instant plus
// the sender's UTC offset, and the records field by field in the order listed here, which is the
// protocol's order.

#include "board/move.h"
#include "data/date_time.h"
#include "data/enums.h"
#include "match/wire/game_end_player_info.h"
#include "platform/net/codec.h"
#include "platform/net/wire_time.h"

namespace chess::wire {

template <typename E>
bool IsKnownNumber(int32_t number) {
    return FromNumber<E>(number).has_value();
}

// 9999-12-31T23:59:59.999999 UTC, the last instant a date-time may name.
inline constexpr int64_t kMaxUnixMicros = 253402300799999999LL;

}  // namespace chess::wire

namespace chess::net {

template <>
struct Codec<PieceType> : EnumCodec<PieceType, &wire::IsKnownNumber<PieceType>> {};
template <>
struct Codec<GameColor> : EnumCodec<GameColor, &wire::IsKnownNumber<GameColor>> {};
template <>
struct Codec<GameEndReason> : EnumCodec<GameEndReason, &wire::IsKnownNumber<GameEndReason>> {};
template <>
struct Codec<TutorialStage> : EnumCodec<TutorialStage, &wire::IsKnownNumber<TutorialStage>> {};

// The unset date (0001-01-01, written without a zone) travels with offset 0 and stays unset.
template <>
struct Codec<DateTime> {
    static constexpr size_t kMinBytes = Codec<WireInstant>::kMinBytes;
    static void Write(WireWriter& w, const DateTime& v) {
        const int32_t offset = v.IsMin() ? 0 : LocalUtcOffsetSeconds(v.unixMicros);
        Codec<WireInstant>::Write(w, WireInstant{v.unixMicros, offset});
    }
    static bool Read(WireReader& r, DateTime& v) {
        WireInstant instant;
        if (!Codec<WireInstant>::Read(r, instant))
            return false;
        if (instant.unixMicros < DateTime::kMinUnixMicros ||
            instant.unixMicros > wire::kMaxUnixMicros)
            return r.Fail("date out of range");
        v.unixMicros = instant.unixMicros;
        return true;
    }
};

template <>
struct Codec<ExtraRatingInfo> : RecordCodec<ExtraRatingInfo, &ExtraRatingInfo::ratingDeviation,
                                            &ExtraRatingInfo::volatility> {};

template <>
struct Codec<Multiplier>
    : RecordCodec<Multiplier, &Multiplier::rechargeDate, &Multiplier::multiplier> {};

template <>
struct Codec<GameEndPlayerInfo>
    : RecordCodec<GameEndPlayerInfo, &GameEndPlayerInfo::rate, &GameEndPlayerInfo::backendID,
                  &GameEndPlayerInfo::extraRatingInfo, &GameEndPlayerInfo::multiplier,
                  &GameEndPlayerInfo::battlePassPoints, &GameEndPlayerInfo::wins,
                  &GameEndPlayerInfo::losses> {};

// A move: start row and column, target row and column, randomParameter (0..99).
template <>
struct Codec<BoardMove> {
    static constexpr size_t kMinBytes = 20;
    static void Write(WireWriter& w, const BoardMove& m) {
        for (int v :
             {m.start.row, m.start.column, m.target.row, m.target.column, m.randomParameter})
            w.I32(v);
    }
    static bool Read(WireReader& r, BoardMove& m) {
        int32_t v[5] = {};
        for (int32_t& field : v)
            if (!r.I32(field))
                return false;
        if (!IsRandomParameterInRange(v[4]))
            return r.Fail("randomParameter out of range");
        m = BoardMove{{v[0], v[1]}, {v[2], v[3]}, v[4]};
        return true;
    }
};

}  // namespace chess::net
