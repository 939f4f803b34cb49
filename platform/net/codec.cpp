#include "platform/net/codec.h"

namespace chess::net {

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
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
    if (length == kNullStringLength) {
        v.reset();
        return true;
    }
    if (length > kMaxStringBytes)
        return r.Fail("string too long");
    std::string_view bytes;
    if (!r.Bytes(length, bytes))
        return false;
    if (!IsValidUtf8(bytes))
        return r.Fail("string not UTF-8");
    v.emplace(bytes);
    return true;
}

}  // namespace chess::net
