/*
 * Turns raw bytes into typed messages and builds the bytes of outgoing ones. DecodeMessage checks
 * Spawn and Despawn to the last byte but leaves call arguments undecoded; the writers put out the
 * fields in the order it reads them.
 */
#include "platform/net/message.h"

#include "platform/net/codec.h"

namespace chess::net {

std::optional<Message> DecodeMessage(std::span<const uint8_t> bytes, const char*& error) {
    error = nullptr;
    if (bytes.size() > kMaxMessageBytes) {
        error = "message too long";
        return std::nullopt;
    }
    WireReader r(bytes);
    uint8_t kind = 0;
    ObjectId object = 0;
    r.U8(kind);
    r.U32(object);
    std::optional<Message> message;
    switch (static_cast<MessageKind>(kind)) {
        case MessageKind::Call: {
            CallMessage m;
            m.object = object;
            if (r.U8(m.component) && r.U8(m.call)) {
                // The header takes 7 bytes, so a 10-byte message gives 3 bytes of arguments from
                // offset 7. They stay in the caller's buffer, which must outlive the message's
                // use.
                m.args = bytes.subspan(bytes.size() - r.Remaining());
                message = m;
            }
            break;
        }
        case MessageKind::Spawn: {
            SpawnMessage m;
            m.object = object;
            if (Codec<bool>::Read(r, m.owned) && r.AtEnd())
                message = m;
            break;
        }
        case MessageKind::Despawn:
            if (r.AtEnd())
                message = DespawnMessage{object};
            break;
        default:
            if (r.Ok())
                r.Fail("unknown message kind");
    }
    // A reader without an error here means the fields were read but bytes were left over, as with
    // a Despawn of 6 bytes instead of 5.
    if (!message)
        error = r.Ok() ? "trailing bytes" : r.Error();
    return message;
}

void WriteCallHeader(WireWriter& w, ObjectId object, uint8_t component, uint8_t call) {
    w.U8(static_cast<uint8_t>(MessageKind::Call));
    w.U32(object);
    w.U8(component);
    w.U8(call);
}

std::vector<uint8_t> EncodeSpawn(const SpawnMessage& m) {
    WireWriter w;
    w.U8(static_cast<uint8_t>(MessageKind::Spawn));
    w.U32(m.object);
    Codec<bool>::Write(w, m.owned);
    return w.Take();
}

std::vector<uint8_t> EncodeDespawn(const DespawnMessage& m) {
    WireWriter w;
    w.U8(static_cast<uint8_t>(MessageKind::Despawn));
    w.U32(m.object);
    return w.Take();
}

}  // namespace chess::net
