/*
 * Round-trip and refusal tests for the wire codec. Encode writes a value through its Codec into
 * bytes and Decode reads them back with ReadAll, which succeeds only if the whole input is used
 * up. A small enum and two records, one nested in the other, get codecs of their own so that
 * composition is tested too. Hand-written byte arrays then fix the layout and the exact error text
 * of each refusal.
 */
#include "platform/net/codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "platform/net/wire_time.h"

namespace chess::net {
namespace {

enum class Shade : int32_t { None = 0, Light = 1, Dark = 2 };
// Judges the raw integer from the wire: 2 passes as Dark, while 3 and -1 are refused.
bool IsShade(int32_t n) {
    return n >= 0 && n <= 2;
}

struct Inner {
    double weight = 0;
    int32_t count = 0;
};
struct Outer {
    int32_t first = 0;
    NullableString label;
    Inner inner;
    std::vector<Shade> shades;
};

}  // namespace

// A specialisation must be declared in a namespace that encloses the primary template, so the
// unnamed namespace is closed here and reopened below.
template <>
struct Codec<Shade> : EnumCodec<Shade, &IsShade> {};
// The order of the member pointers is the order on the wire: weight's 8 bytes, then count's 4.
template <>
struct Codec<Inner> : RecordCodec<Inner, &Inner::weight, &Inner::count> {};
template <>
struct Codec<Outer>
    : RecordCodec<Outer, &Outer::first, &Outer::label, &Outer::inner, &Outer::shades> {};

namespace {

template <typename T>
std::vector<uint8_t> Encode(const T& value) {
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value;
    // after a failed write the test goes on with whatever Take gives.
    WireWriter w;
    Codec<T>::Write(w, value);
    EXPECT_TRUE(w.Ok());
    return w.Take();
}

template <typename T>
std::optional<T> Decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    WireReader r(bytes);
    // ReadAll fills a tuple, so a single value travels as a tuple of one. `error` is touched only
    // on failure.
    std::tuple<T> value;
    if (!ReadAll(r, value)) {
        if (error)
            *error = r.Error();
        return std::nullopt;
    }
    return std::get<0>(value);
}

TEST(Codec, IntsAndBoolsRoundTrip) {
    for (int32_t v :
         {0, 1, -1, 350, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
        EXPECT_EQ(Decode<int32_t>(Encode(v)), v);
    // Integers travel low byte first.
    EXPECT_EQ(Encode(int32_t{0x01020304}), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(Decode<bool>(Encode(true)), true);
    EXPECT_EQ(Decode<bool>(Encode(false)), false);
    std::string error;
    EXPECT_FALSE(Decode<bool>({2}, &error));
    EXPECT_EQ(error, "bool out of range");
}

TEST(Codec, DoublesArriveBitForBit) {
    // Compared as bits below, since == takes -0.0 for 0.0 and is never true for a NaN, such as the
    // last value with its payload 0x123.
    const double values[] = {350.0,
                             0.06,
                             -0.0,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min(),
                             std::bit_cast<double>(uint64_t{0x7FF8000000000123})};
    for (double v : values) {
        auto back = Decode<double>(Encode(v));
        ASSERT_TRUE(back);
        EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(v));
    }
}

TEST(Codec, NullStringStaysApartFromEmpty) {
    const auto null = Decode<NullableString>(Encode(NullableString{}));
    ASSERT_TRUE(null);
    // The outer optional says that decoding succeeded, the inner one that the string is null.
    EXPECT_FALSE(null->has_value());
    const auto empty = Decode<NullableString>(Encode(NullableString{""}));
    ASSERT_TRUE(empty && empty->has_value());
    EXPECT_EQ(**empty, "");
    EXPECT_NE(Encode(NullableString{}), Encode(NullableString{""}));
    EXPECT_EQ(Decode<NullableString>(Encode(NullableString{"Ферзь ♛"})).value(), "Ферзь ♛");
}

TEST(Codec, ListsKeepOrderAndEmptiness) {
    const std::vector<Shade> shades{Shade::Dark, Shade::None, Shade::Light, Shade::Dark};
    EXPECT_EQ(Decode<std::vector<Shade>>(Encode(shades)), shades);
    EXPECT_EQ(Decode<std::vector<Shade>>(Encode(std::vector<Shade>{})), std::vector<Shade>{});
}

TEST(Codec, RecordsTravelFieldByFieldInOrder) {
    const Outer v{7, "x", {0.5, 9}, {Shade::Light}};
    const auto bytes = Encode(v);
    // first, label (length 1 + "x"), weight, count, list count, one shade.
    ASSERT_EQ(bytes.size(), 4u + 5u + 8u + 4u + 4u + 4u);
    // `first` fills bytes 0 to 3, so byte 4 is the low byte of the label's length and the text
    // starts at byte 8.
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[8], 'x');
    auto back = Decode<Outer>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, 7);
    EXPECT_EQ(back->label, "x");
    EXPECT_EQ(back->inner.weight, 0.5);
    EXPECT_EQ(back->inner.count, 9);
    EXPECT_EQ(back->shades, v.shades);
}

TEST(Codec, EveryTruncationIsRefused) {
    const auto bytes = Encode(Outer{7, "label", {0.5, 9}, {Shade::Light, Shade::Dark}});
    // Cuts at each length from 0 to 36 of the 37 bytes, so inside every field as well as between
    // fields.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        EXPECT_FALSE(Decode<Outer>(cut, &error)) << n;
        EXPECT_EQ(error, "truncated") << n;
    }
    EXPECT_TRUE(Decode<Outer>(bytes));
}

struct BadCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
};

TEST(Codec, BadValuesAreRefusedWithTheirReason) {
    const BadCase cases[] = {
        {"enum past range", {3, 0, 0, 0}, "enum value out of range"},
        {"negative enum", {0xFF, 0xFF, 0xFF, 0xFF}, "enum value out of range"},
        {"trailing byte", {1, 0, 0, 0, 0}, "trailing bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Decode<Shade>(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // The first count is 0x0401, or 1025: the limit is reported although no elements follow, so it
    // is checked before the remaining input. The second promises 10 elements and brings one.
    const BadCase lists[] = {
        {"count past limit", {0x01, 0x04, 0, 0}, "list too long"},
        {"count past input", {10, 0, 0, 0, 1, 0, 0, 0}, "truncated"},
        {"bad element", {1, 0, 0, 0, 9, 0, 0, 0}, "enum value out of range"},
    };
    for (const auto& c : lists) {
        std::string error;
        EXPECT_FALSE(Decode<std::vector<Shade>>(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // The first length is 0x1001, or 4097. C0 80 is a two-byte form of U+0000, ED A0 80 would be
    // U+D800, and E2 opens a three-byte character that never ends.
    const BadCase strings[] = {
        {"length past limit", {0x01, 0x10, 0, 0}, "string too long"},
        {"length past input", {5, 0, 0, 0, 'a'}, "truncated"},
        {"overlong form", {2, 0, 0, 0, 0xC0, 0x80}, "string not UTF-8"},
        {"surrogate", {3, 0, 0, 0, 0xED, 0xA0, 0x80}, "string not UTF-8"},
        {"cut character", {1, 0, 0, 0, 0xE2}, "string not UTF-8"},
    };
    for (const auto& c : strings) {
        std::string error;
        EXPECT_FALSE(Decode<NullableString>(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(Codec, ValuesPastTheirLimitAreNotWritten) {
    // Uses the writer directly, as Encode expects every write to succeed.
    WireWriter w;
    Codec<NullableString>::Write(w, std::string(kMaxStringBytes + 1, 'a'));
    EXPECT_FALSE(w.Ok());
    WireWriter l;
    Codec<std::vector<Shade>>::Write(l, std::vector<Shade>(kMaxListCount + 1));
    EXPECT_FALSE(l.Ok());
}

TEST(Codec, InstantCarriesTheSendersOffsetWithinRange) {
    const WireInstant v{1'766'448'000'000'000, -5 * 3600};
    EXPECT_EQ(Decode<WireInstant>(Encode(v)), v);
    std::string error;
    // Encode accepts the 19-hour offset (68400 seconds); the refusal comes from the reading side.
    EXPECT_FALSE(Decode<WireInstant>(Encode(WireInstant{0, 19 * 3600}), &error));
    EXPECT_EQ(error, "UTC offset out of range");
}

}  // namespace
}  // namespace chess::net
