#pragma once
// The layer's message framing. Every message is one ENet packet on the reliable, ordered
// channel (or one entry of the in-process queue), starting with its kind:
//
//   Call     u8 1, u32 object, u8 component id, u8 call index, the call's arguments
//   Spawn    u8 2, u32 object, bool owned    (server to client: a player object appears)
//   Despawn  u8 3, u32 object                (server to client: it is gone)
//
// Call arguments are decoded later, by the component's table; everything else is checked here.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/net/wire.h"

namespace chess::net {

using ObjectId = uint32_t;
using ConnectionId = uint32_t;

inline constexpr size_t kMaxMessageBytes = 64 * 1024;
// Scene objects take ids below this; the server numbers player objects from here.
inline constexpr ObjectId kFirstSpawnedObject = 1000;
// The sender of an observer call, and the connection of a client inside the server's process.
inline constexpr ConnectionId kServerConnection = 0xFFFFFFFFu;
inline constexpr ConnectionId kLocalConnection = 0;

enum class MessageKind : uint8_t { Call = 1, Spawn = 2, Despawn = 3 };

struct CallMessage {
    ObjectId object = 0;
    uint8_t component = 0;
    uint8_t call = 0;
    std::span<const uint8_t> args;  // a view into the message
};
struct SpawnMessage {
    ObjectId object = 0;
    bool owned = false;
    bool operator==(const SpawnMessage&) const = default;
};
struct DespawnMessage {
    ObjectId object = 0;
    bool operator==(const DespawnMessage&) const = default;
};
using Message = std::variant<CallMessage, SpawnMessage, DespawnMessage>;

// The message, or nullopt with `error` set to the fixed reason it was refused.
std::optional<Message> DecodeMessage(std::span<const uint8_t> bytes, const char*& error);

void WriteCallHeader(WireWriter& w, ObjectId object, uint8_t component, uint8_t call);
std::vector<uint8_t> EncodeSpawn(const SpawnMessage& m);
std::vector<uint8_t> EncodeDespawn(const DespawnMessage& m);

}  // namespace chess::net
