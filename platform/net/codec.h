#pragma once
// How each value type travels, declared once per type: Codec<T>::Write appends it and
// Codec<T>::Read takes it back, checking every length, count and range. kMinBytes is the
// smallest encoding, so a count can be checked against the bytes left before anything is
// allocated.
//
//   int32      4 bytes, little-endian two's complement
//   bool       1 byte, 0 or 1
//   double     8 bytes, the IEEE-754 bit pattern (arrives bit for bit)
//   string     u32 byte length then UTF-8 bytes; length 0xFFFFFFFF is null (kept apart from
//              the empty string)
//   list       u32 count then the elements in order
//   enum       its number as int32; numbers the enumeration does not name are refused
//   record     its fields in declaration order, each by its own codec (RecordCodec)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/net/wire.h"

namespace chess::net {

inline constexpr uint32_t kMaxStringBytes = 4096;
inline constexpr uint32_t kMaxListCount = 1024;
inline constexpr uint32_t kNullStringLength = 0xFFFFFFFFu;

// A text that may be missing: nullopt travels as null, "" as the empty string.
using NullableString = std::optional<std::string>;

template <typename T>
struct Codec;  // specialised for every type that may travel

template <typename T>
concept WireType = requires(WireWriter& w, WireReader& r, const T& in, T& out) {
    Codec<T>::Write(w, in);
    { Codec<T>::Read(r, out) } -> std::same_as<bool>;
    { Codec<T>::kMinBytes } -> std::convertible_to<size_t>;
};

template <>
struct Codec<int32_t> {
    static constexpr size_t kMinBytes = 4;
    static void Write(WireWriter& w, int32_t v) { w.I32(v); }
    static bool Read(WireReader& r, int32_t& v) { return r.I32(v); }
};

template <>
struct Codec<int64_t> {
    static constexpr size_t kMinBytes = 8;
    static void Write(WireWriter& w, int64_t v) { w.I64(v); }
    static bool Read(WireReader& r, int64_t& v) { return r.I64(v); }
};

template <>
struct Codec<bool> {
    static constexpr size_t kMinBytes = 1;
    static void Write(WireWriter& w, bool v) { w.U8(v ? 1 : 0); }
    static bool Read(WireReader& r, bool& v) {
        uint8_t b = 0;
        if (!r.U8(b))
            return false;
        if (b > 1)
            return r.Fail("bool out of range");
        v = b == 1;
        return true;
    }
};

template <>
struct Codec<double> {
    static constexpr size_t kMinBytes = 8;
    static void Write(WireWriter& w, double v) { w.F64(v); }
    static bool Read(WireReader& r, double& v) { return r.F64(v); }
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF), so every text a screen shows from the wire is one it can draw.
bool IsValidUtf8(std::string_view text);

template <>
struct Codec<NullableString> {
    static constexpr size_t kMinBytes = 4;
    static void Write(WireWriter& w, const NullableString& v);
    static bool Read(WireReader& r, NullableString& v);
};

template <WireType T>
struct Codec<std::vector<T>> {
    static constexpr size_t kMinBytes = 4;
    static void Write(WireWriter& w, const std::vector<T>& list) {
        if (list.size() > kMaxListCount)
            return w.Fail("list too long");
        w.U32(static_cast<uint32_t>(list.size()));
        for (const T& element : list)
            Codec<T>::Write(w, element);
    }
    static bool Read(WireReader& r, std::vector<T>& list) {
        uint32_t count = 0;
        if (!r.U32(count))
            return false;
        if (count > kMaxListCount)
            return r.Fail("list too long");
        if (count * Codec<T>::kMinBytes > r.Remaining())
            return r.Fail("truncated");
        list.clear();
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            T element{};
            if (!Codec<T>::Read(r, element))
                return false;
            list.push_back(std::move(element));
        }
        return true;
    }
};

// An enumeration whose numbers `IsKnown` accepts; the layer above names the enumerations.
template <typename E, bool (*IsKnown)(int32_t)>
struct EnumCodec {
    static constexpr size_t kMinBytes = 4;
    static void Write(WireWriter& w, E v) { w.I32(static_cast<int32_t>(v)); }
    static bool Read(WireReader& r, E& v) {
        int32_t n = 0;
        if (!r.I32(n))
            return false;
        if (!IsKnown(n))
            return r.Fail("enum value out of range");
        v = static_cast<E>(n);
        return true;
    }
};

// A record that travels as its listed fields, in the order listed.
template <typename T, auto... Fields>
struct RecordCodec {
    static constexpr size_t kMinBytes =
        (0 + ... + Codec<std::remove_cvref_t<decltype(std::declval<T&>().*Fields)>>::kMinBytes);
    static void Write(WireWriter& w, const T& v) {
        (Codec<std::remove_cvref_t<decltype(v.*Fields)>>::Write(w, v.*Fields), ...);
    }
    static bool Read(WireReader& r, T& v) {
        return (Codec<std::remove_cvref_t<decltype(v.*Fields)>>::Read(r, v.*Fields) && ...);
    }
};

// Encodes and decodes a whole argument list; decoding succeeds only when every value was
// read and no byte is left over.
template <WireType... Ts>
void WriteAll(WireWriter& w, const Ts&... values) {
    (Codec<Ts>::Write(w, values), ...);
}

template <WireType... Ts>
bool ReadAll(WireReader& r, std::tuple<Ts...>& values) {
    const bool read =
        std::apply([&r](Ts&... v) { return (Codec<Ts>::Read(r, v) && ... && true); }, values);
    if (read && !r.AtEnd())
        return r.Fail("trailing bytes");
    return read && r.Ok();
}

}  // namespace chess::net
