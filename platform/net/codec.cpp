/*
 * Validates UTF-8 and carries nullable strings as a byte length followed by the bytes, with a
 * reserved length for null.
 */
#include "platform/net/codec.h"

#include "platform/text/utf8.h"

namespace chess::net {

bool IsValidUtf8(std::string_view text) {
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};  // by length
    for (size_t i = 0; i < text.size();) {
        const Utf8Sequence s = ReadUtf8Sequence(text, i);
        if (s.status != Utf8Status::Ok)
            return false;
        const char32_t cp = s.codePoint;
        // Refuses overlong forms: 0x2F spelled in two bytes is below the 0x80 that length 2
        // requires.
        if (cp < kSmallest[s.length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += s.length;
    }
    return true;
}

void Codec<NullableString>::Write(WireWriter& w, const NullableString& v) {
    if (!v) {
        w.U32(kNullStringLength);
        return;
    }
    if (v->size() > kMaxStringBytes)
        return w.Fail("string too long");
    w.U32(static_cast<uint32_t>(v->size()));
    w.Bytes(*v);
}

bool Codec<NullableString>::Read(WireReader& r, NullableString& v) {
    uint32_t length = 0;
    if (!r.U32(length))
        return false;
    // Must come before the limit check, which would refuse the null marker as too long.
    if (length == kNullStringLength) {
        v.reset();
        return true;
    }
    if (length > kMaxStringBytes)
        return r.Fail("string too long");
    std::string_view bytes;
    if (!r.Bytes(length, bytes))
        return false;
    // The bytes are checked before v is assigned, so a refused string leaves v as it was.
    if (!IsValidUtf8(bytes))
        return r.Fail("string not UTF-8");
    v.emplace(bytes);
    return true;
}

}  // namespace chess::net
