#pragma once
// Networked objects. A NetObject is one object of the match scene that exists in every process
// of the match under the same id: the scene's fixed objects (registered by the scene with ids
// below kFirstSpawnedObject) and one player object per accepted connection (created by the
// layer on the server and on every client, owned by its client). Components that take remote
// calls are Endpoints on it; game components that want to know when the object starts and
// stops in each role are NetBehaviours it owns.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/message.h"
#include "platform/net/remote_call.h"

namespace chess::net {

class NetObject;

// Who made a call: for a server call the sending client's connection (and whether that client
// owns the object); for an observer call kServerConnection.
struct CallContext {
    ConnectionId sender = kServerConnection;
    bool senderOwnsObject = false;
};

enum class DispatchResult { Handled, NoHandler, Malformed };

// The type-erased side of an Endpoint, for the layer's delivery.
class EndpointBase {
  public:
    virtual ~EndpointBase() = default;
    virtual uint8_t ComponentId() const = 0;
    virtual std::string_view ComponentName() const = 0;
    virtual size_t CallCount() const = 0;
    virtual std::string_view CallName(uint8_t index) const = 0;
    virtual Direction CallDirection(uint8_t index) const = 0;
    // Decodes call `index` (which must be below CallCount) and runs its handler.
    virtual DispatchResult Dispatch(uint8_t index, WireReader& args, const CallContext& ctx) = 0;
};

// Where an endpoint's outgoing calls go: the network layer, which checks the role first.
class CallSink {
  public:
    virtual ~CallSink() = default;
    // `message` is the whole encoded call; `name` is "Component.Call" for log lines.
    virtual bool SendCall(NetObject& object, Direction direction, std::string_view name,
                          std::vector<uint8_t> message) = 0;
    // An observer call for one client only (what only that client may learn).
    virtual bool SendCallTo(NetObject& object, ConnectionId connection, std::string_view name,
                            std::vector<uint8_t> message) = 0;
};

// A game component that lives on a networked object and follows its life in each role.
class NetBehaviour {
  public:
    virtual ~NetBehaviour() = default;
    virtual void OnStartServer() {}
    virtual void OnStartClient() {}
    virtual void OnStopServer() {}
    virtual void OnStopClient() {}
};

template <typename C>
class Endpoint;

class NetObject {
  public:
    NetObject(ObjectId id, CallSink& sink, bool spawned)
        : id_(id), sink_(sink), spawned_(spawned) {}
    NetObject(const NetObject&) = delete;
    NetObject& operator=(const NetObject&) = delete;

    ObjectId Id() const { return id_; }
    // A player object made by the layer (rather than a fixed object of the scene).
    bool IsSpawned() const { return spawned_; }
    // On a client: this process's client owns the object.
    bool IsOwnedHere() const { return ownedHere_; }
    // On the server: the connection that owns the object, if any.
    std::optional<ConnectionId> Owner() const { return owner_; }
    bool IsRunningOnServer() const { return runningOnServer_; }
    bool IsRunningOnClient() const { return runningOnClient_; }
    // On the server, while the object stops: its client's connection was lost (it stopped
    // answering) rather than closed by the client or by this server.
    bool IsConnectionLost() const { return connectionLost_; }

    // Adds the endpoint of component C (once per component).
    template <typename C>
    Endpoint<C>& Add();
    template <typename C>
    Endpoint<C>* Find() {
        return static_cast<Endpoint<C>*>(FindComponent(C::kId));
    }
    EndpointBase* FindComponent(uint8_t componentId) const;

    void AddBehaviour(std::unique_ptr<NetBehaviour> behaviour) {
        behaviours_.push_back(std::move(behaviour));
    }
    template <typename B>
    B* FindBehaviour() const {
        for (const auto& b : behaviours_)
            if (auto* found = dynamic_cast<B*>(b.get()))
                return found;
        return nullptr;
    }

    CallSink& Sink() const { return sink_; }

  private:
    friend class NetworkLayer;
    friend class ObjectRegistry;

    ObjectId id_;
    CallSink& sink_;
    bool spawned_;
    bool ownedHere_ = false;
    std::optional<ConnectionId> owner_;
    bool runningOnServer_ = false;
    bool runningOnClient_ = false;
    bool connectionLost_ = false;
    std::vector<std::unique_ptr<EndpointBase>> endpoints_;
    std::vector<std::unique_ptr<NetBehaviour>> behaviours_;
};

}  // namespace chess::net

#include "platform/net/endpoint.h"

namespace chess::net {

template <typename C>
Endpoint<C>& NetObject::Add() {
    if (auto* existing = Find<C>())
        return *existing;
    auto endpoint = std::make_unique<Endpoint<C>>(*this);
    auto& ref = *endpoint;
    endpoints_.push_back(std::move(endpoint));
    return ref;
}

}  // namespace chess::net
