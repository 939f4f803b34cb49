#pragma once
// The network layer of one process: a server part (an ENet host listening on a UDP address and
// port), a client part (an ENet connection to a server, or a client inside this process's own
// server), the networked objects of the scene, and the delivery of remote calls.
//
// Roles. A server call is sent only where a client runs and carried out only where a server
// runs; an observer call is sent only where a server runs and carried out on every client,
// including a client inside the server's process (the in-app modes). A call in the wrong role
// is refused with a warning and nothing is sent. Sending never runs the call at the sender.
//
// The client inside the server's process talks to it through an in-process queue rather than a
// loopback socket: it shares the server's objects (one player object for both parts, as the
// match logic expects), needs no port of its own, keeps working without a network, and its
// messages still go through the same encoding and checks as a remote client's.
//
// Threads. Everything runs on the thread that calls Service (the main thread): events and
// calls are delivered there one at a time, in arrival order. Every send is flushed at once.
// A windowed program calls Service once per frame; a headless one runs RunMainLoop, which
// sleeps in WaitForTraffic between frames instead of spinning.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/line_summary.h"
#include "platform/net/net_object.h"
#include "platform/net/signal.h"
#include "platform/schedule/scheduler.h"

struct _ENetEvent;
struct _ENetHost;
struct _ENetPeer;

namespace chess::net {

struct NetSettings {
    uint16_t port = 7777;  // the transport's own port (local modes, default server port)
    size_t maxConnections = 16;
    // A peer that stops answering is dropped once a reliable message (at least the ping sent
    // every pingIntervalMs) has gone unanswered for timeoutMaximumMs, or for timeoutMinimumMs
    // after many resends: within about five seconds with these values.
    uint32_t pingIntervalMs = 500;
    uint32_t timeoutMinimumMs = 2000;
    uint32_t timeoutMaximumMs = 4000;
    // A connection attempt nobody answers is given up after this long (scheduler time).
    double connectTimeoutSeconds = 5;
};

// Where a received message came from.
struct Origin {
    bool fromServer = false;
    ConnectionId connection = kServerConnection;  // the sending client's, for a server part
};

class NetworkLayer final : public CallSink {
  public:
    explicit NetworkLayer(Scheduler& scheduler, NetSettings settings = {});
    ~NetworkLayer() override;
    NetworkLayer(const NetworkLayer&) = delete;
    NetworkLayer& operator=(const NetworkLayer&) = delete;

    const NetSettings& Settings() const { return settings_; }

    // Raised once, on the scheduler's first frame, when the layer can start connections.
    Signal<> ready;
    // Server part: a client's connection was accepted / has stopped (left, lost, or shut down).
    Signal<ConnectionId> connectionAccepted;
    Signal<ConnectionId> connectionStopped;
    // Client part: connected to the server / the connection failed, was lost or was closed.
    Signal<> clientConnected;
    Signal<> clientStopped;

    // Listens on address:port; an empty address means every interface of this host, port 0
    // any free port (see ServerPort).
    bool StartServer(std::string_view address, uint16_t port);
    void StopServer();
    // Server part: closes one client's connection at once, logging why; its player objects
    // stop as for a client that left. The client inside this process is not dropped.
    void DropConnection(ConnectionId connection, std::string_view reason);
    // Connects to address:port. In a process whose server part runs, the client starts inside
    // it instead (the address is the server's own).
    bool StartClient(std::string_view address, uint16_t port);
    // Closes the client's connection as a deliberate leave, which the server tells apart
    // from a connection that was lost.
    void StopClient();
    // Client part: bytes to the server as they stand, not a message of ours: for a client that
    // tests the server's decoder with garbage. Nothing without a connection.
    void SendBytesToServer(const std::vector<uint8_t>& bytes) { SendToServer(bytes); }

    bool IsServer() const { return serverHost_ != nullptr; }
    bool IsClient() const { return localClient_ || connected_; }
    bool IsClientConnecting() const { return clientHost_ != nullptr && !connected_; }
    uint16_t ServerPort() const { return serverPort_; }
    // The server part's accepted connections, in acceptance order.
    const std::vector<ConnectionId>& Connections() const { return connections_; }

    // A fixed object of the scene, present in every process of the match under the same id
    // (below kFirstSpawnedObject). It lives until removed or until the layer goes.
    NetObject& AddSceneObject(ObjectId id);
    void RemoveSceneObject(ObjectId id);
    NetObject* FindObject(ObjectId id) const;

    // Gives every player object its components and behaviours, on the server and on clients.
    void SetPlayerFactory(std::function<void(NetObject&)> factory) {
        factory_ = std::move(factory);
    }
    // The player objects in the order the server created them: those running on the server
    // where a server runs, otherwise those running on this client.
    std::vector<NetObject*> PlayerObjects() const;

    // Guards of operations that belong to one role; false, with the layer's warning, otherwise.
    bool RequireServer(std::string_view operation) const;
    bool RequireClient(std::string_view operation) const;

    // Handles every waiting network event and in-process message (main thread).
    void Service();
    // Sleeps until traffic arrives or maxSeconds pass, but never longer than ENet's own timers
    // (resends, pings, timeouts) allow.
    void WaitForTraffic(double maxSeconds);
    // The sockets of the running parts, for a thread that waits for their traffic.
    std::vector<int> SocketHandles() const;
    // True when messages wait that the last Service left for the next one (in-process
    // messages, a host past its events per Service).
    bool HasQueuedWork() const { return morePending_ || !localQueue_.empty(); }
    // Called on the main thread whenever an in-process message is queued, so the one who
    // services the layer can do so soon instead of polling it.
    void SetWorkQueuedHook(std::function<void()> hook) { workQueued_ = std::move(hook); }

    // Handles one received message from `origin`: the transport's entry, and the one tests and
    // the decoder's fuzz target feed directly. A malformed message is dropped with a log line.
    void Deliver(std::span<const uint8_t> bytes, const Origin& origin);

    bool SendCall(NetObject& object, Direction direction, std::string_view name,
                  std::vector<uint8_t> message) override;
    bool SendCallTo(NetObject& object, ConnectionId connection, std::string_view name,
                    std::vector<uint8_t> message) override;

  private:
    // Takes up to kMaxEventsPerService events of a host (which an event may close: the loop
    // reads `host` afresh each time) and hands each to onEvent; the error line is logged when
    // the host fails.
    template <typename OnEvent>
    void ServiceHost(_ENetHost* const& host, const char* errorLine, OnEvent onEvent);
    // A received packet goes to the local part it names, then is freed.
    void DeliverPacket(_ENetEvent& event, Origin origin);
    void ServiceServerHost();
    void ServiceClientHost();
    void DeliverCall(const CallMessage& m, const Origin& origin);
    void HandleSpawn(const SpawnMessage& m);
    void HandleDespawn(const DespawnMessage& m);
    void SpawnPlayerFor(ConnectionId connection);
    // `lost`: the client stopped answering (it did not close the connection itself).
    void ConnectionGone(ConnectionId connection, bool lost = false);
    void ClientGone();
    void StopObjectsOnClient();
    void SendTo(ConnectionId connection, const std::vector<uint8_t>& message);
    void SendToServer(const std::vector<uint8_t>& message);
    void ConfigurePeer(_ENetPeer* peer) const;
    void EraseIfIdle(ObjectId id);
    void QueueLocal(Origin origin, std::vector<uint8_t> message);
    // Checks of a call about to be sent; false, with the layer's log line, when it may not go.
    bool FitsLimit(const std::string& call, const std::vector<uint8_t>& message) const;
    bool MayObserve(const NetObject& object, const std::string& call) const;
    void GiveUpConnecting();
    // A received message that is dropped; floods of one text are summarised.
    void Drop(std::string_view reason);

    Scheduler& scheduler_;
    NetSettings settings_;
    std::shared_ptr<bool> alive_;
    LineSummary dropped_{scheduler_};

    _ENetHost* serverHost_ = nullptr;
    uint16_t serverPort_ = 0;
    std::map<ConnectionId, _ENetPeer*> peers_;
    std::vector<ConnectionId> connections_;
    ConnectionId nextConnection_ = 1;

    _ENetHost* clientHost_ = nullptr;
    _ENetPeer* serverPeer_ = nullptr;
    bool connected_ = false;
    std::string serverName_;
    RoutineHandle connectDeadline_;  // "address:port" of the server the client connects to

    bool localClient_ = false;
    std::deque<std::pair<Origin, std::vector<uint8_t>>> localQueue_;
    bool morePending_ = false;
    std::function<void()> workQueued_;

    std::map<ObjectId, std::shared_ptr<NetObject>> objects_;
    ObjectId nextObject_ = kFirstSpawnedObject;
    std::function<void(NetObject&)> factory_;
};

}  // namespace chess::net
