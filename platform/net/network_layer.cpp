/*
 * Runs the server and client ends of a match over ENet, or both in one process with a queue in
 * place of the socket. Service pulls events and queued messages; Deliver decodes them and passes
 * them to an endpoint or to the spawn and despawn handlers. Outgoing calls come in through
 * SendCall and SendCallTo, which check role and size first. The server numbers connections and
 * gives each a player object. An object can run in both roles at once, so it leaves the shared
 * object table only after both have ended.
 */
#include "platform/net/network_layer.h"

#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/log/log.h"
#include "platform/schedule/scheduler.h"

namespace chess::net {

namespace {

// ENet's resend and ping timers need servicing at least this often.
constexpr double kMaxWaitSeconds = 0.05;
// Events handled per host and per Service, so one flooding peer cannot hold the main thread.
constexpr int kMaxEventsPerService = 256;
// The data of the disconnection a client sends when it leaves on purpose; a connection that
// timed out arrives with 0.
constexpr enet_uint32 kLeaveData = 1;

// ENet is initialized once per process however many layers are made, and a failure is remembered
// for later callers.
bool InitializeEnet() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = enet_initialize() == 0; });
    return ok;
}

std::string AddressText(const ENetAddress& address) {
    char host[64] = {};
    if (enet_address_get_host_ip(&address, host, sizeof host) != 0)
        return "?:" + std::to_string(address.port);
    return std::string(host) + ":" + std::to_string(address.port);
}

// ENet copies the bytes into the packet, so the vector may be changed or destroyed straight after.
ENetPacket* ReliablePacket(const std::vector<uint8_t>& message) {
    return enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
}

// A peer that is no longer connected refuses the packet, which then stays ours to free.
void SendReliable(ENetPeer* peer, const std::vector<uint8_t>& message) {
    ENetPacket* packet = ReliablePacket(message);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

}  // namespace

NetworkLayer::NetworkLayer(Scheduler& scheduler, NetSettings settings)
    : scheduler_(scheduler), settings_(settings), alive_(std::make_shared<bool>(true)) {
    if (!InitializeEnet()) {
        log::Debug("Network layer failed to start");
        return;
    }
    // The posted routine may run after the layer is gone. The weak pointer expires with alive_, so
    // the check comes before anything touches this.
    scheduler_.Post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock())
            ready.Raise();
    });
}

// The client stops first, while a server in the same process can still tell the others that its
// player left. The objects are cleared last because both stops walk them and run their behaviours.
NetworkLayer::~NetworkLayer() {
    connectDeadline_.Stop();
    StopClient();
    StopServer();
    objects_.clear();
}

bool NetworkLayer::StartServer(std::string_view address, uint16_t port) {
    if (serverHost_) {
        log::Debug("Server already running");
        return false;
    }
    // An empty address keeps ENET_HOST_ANY and so listens on all interfaces.
    ENetAddress bind{};
    bind.host = ENET_HOST_ANY;
    bind.port = port;
    const std::string host(address);
    if (!host.empty() && enet_address_set_host(&bind, host.c_str()) != 0) {
        log::Debug("Server failed to start: unknown address " + host);
        return false;
    }
    // One channel, with no bandwidth limit in either direction.
    serverHost_ = enet_host_create(&bind, settings_.maxConnections, 1, 0, 0);
    if (!serverHost_) {
        log::Debug("Server failed to start on " + AddressText(bind));
        return false;
    }
    // Makes ENet itself refuse larger packets, at the same limit DecodeMessage and FitsLimit use.
    serverHost_->maximumPacketSize = kMaxMessageBytes;
    ENetAddress bound{};
    // With port 0 the system picks a free port, so the real one is read back from the socket. If
    // that fails, the requested number is kept.
    serverPort_ = enet_socket_get_address(serverHost_->socket, &bound) == 0 ? bound.port : port;
    bind.port = serverPort_;
    log::Debug("Server listening on " + AddressText(bind));
    return true;
}

void NetworkLayer::Drop(std::string_view reason) {
    dropped_.Write("Dropped message: " + std::string(reason));
}

void NetworkLayer::DropConnection(ConnectionId connection, std::string_view reason) {
    auto it = peers_.find(connection);
    if (it == peers_.end())
        return;
    log::Debug("Connection " + std::to_string(connection) + " dropped: " + std::string(reason));
    // ENet raises no disconnect event on this side after disconnect_now, so the bookkeeping that
    // ServiceServerHost does for such an event is done here by hand.
    enet_peer_disconnect_now(it->second, 0);
    peers_.erase(it);
    ConnectionGone(connection);
}

void NetworkLayer::StopServer() {
    if (!serverHost_)
        return;
    // Must come while the peers are still listed, so that they receive the despawn of the local
    // client's player object.
    if (localClient_)
        StopClient();
    for (const auto& [id, peer] : peers_)
        enet_peer_disconnect_now(peer, 0);
    // With the peers forgotten, the despawns that ConnectionGone sends below find no receiver and
    // are skipped in SendTo.
    peers_.clear();
    // A copy, because ConnectionGone removes entries from connections_ while this loop runs.
    const std::vector<ConnectionId> connections = connections_;
    for (ConnectionId c : connections)
        ConnectionGone(c);
    enet_host_destroy(serverHost_);
    serverHost_ = nullptr;
    serverPort_ = 0;
    log::Debug("Server stopped");
}

bool NetworkLayer::StartClient(std::string_view address, uint16_t port) {
    if (IsClient() || clientHost_) {
        log::Debug("Client already running");
        return false;
    }
    // With a server in this process no socket is opened, and address and port are ignored. The
    // client counts as connected at once and joins connections_ but not peers_, which is how the
    // send paths tell it from a remote one.
    if (serverHost_) {
        localClient_ = true;
        log::Debug("Client started inside the server");
        connections_.push_back(kLocalConnection);
        clientConnected.Raise();
        connectionAccepted.Raise(kLocalConnection);
        SpawnPlayerFor(kLocalConnection);
        return true;
    }
    ENetAddress target{};
    target.port = port;
    const std::string host(address);
    if (enet_address_set_host(&target, host.c_str()) != 0) {
        log::Debug("Client failed to start: unknown address " + host);
        return false;
    }
    // A null address makes a host that accepts no incoming connections; it has room for the one
    // peer, the server.
    clientHost_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!clientHost_) {
        log::Debug("Client failed to start");
        return false;
    }
    clientHost_->maximumPacketSize = kMaxMessageBytes;
    serverPeer_ = enet_host_connect(clientHost_, &target, 1, 0);
    if (!serverPeer_) {
        enet_host_destroy(clientHost_);
        clientHost_ = nullptr;
        log::Debug("Client failed to start");
        return false;
    }
    ConfigurePeer(serverPeer_);
    serverName_ = host + ":" + std::to_string(port);
    log::Debug("Connecting to " + serverName_);
    // True from here on means only that the attempt has begun. ServiceClientHost raises
    // clientConnected once the server answers, or this deadline ends the attempt.
    connectDeadline_ =
        scheduler_.After(settings_.connectTimeoutSeconds, [this] { GiveUpConnecting(); });
    return true;
}

void NetworkLayer::StopClient() {
    if (localClient_) {
        // Cleared before any behaviour runs, so nothing more is queued for this client. Messages
        // still waiting in either direction are discarded with the queue.
        localClient_ = false;
        localQueue_.clear();
        StopObjectsOnClient();
        log::Debug("Client stopped");
        clientStopped.Raise();
        // Ends the server half of the same player object. StopObjectsOnClient left it in the table
        // because it was still running on the server.
        ConnectionGone(kLocalConnection);
        return;
    }
    if (!clientHost_)
        return;
    // The leave code tells the server that this was a departure and not a timeout. It is sent
    // immediately, since ClientGone destroys the host next.
    if (serverPeer_)
        enet_peer_disconnect_now(serverPeer_, kLeaveData);
    ClientGone();
}

void NetworkLayer::GiveUpConnecting() {
    if (!IsClientConnecting())
        return;
    log::Debug("Could not connect to " + serverName_);
    if (serverPeer_)
        enet_peer_reset(serverPeer_);
    serverPeer_ = nullptr;
    ClientGone();
}

void NetworkLayer::ConfigurePeer(ENetPeer* peer) const {
    // A limit of 0 keeps ENet's default; only the minimum and maximum times are set here.
    enet_peer_timeout(peer, 0, settings_.timeoutMinimumMs, settings_.timeoutMaximumMs);
    enet_peer_ping_interval(peer, settings_.pingIntervalMs);
}

// Asking again for a known id returns the existing object, so endpoints already added to it are
// kept.
NetObject& NetworkLayer::AddSceneObject(ObjectId id) {
    auto& slot = objects_[id];
    if (!slot)
        slot = std::make_shared<NetObject>(id, *this, false);
    return *slot;
}

// Player objects are left alone: they go through EraseIfIdle once both roles have ended.
void NetworkLayer::RemoveSceneObject(ObjectId id) {
    auto it = objects_.find(id);
    if (it != objects_.end() && !it->second->IsSpawned())
        objects_.erase(it);
}

NetObject* NetworkLayer::FindObject(ObjectId id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

// Where a server runs, its view decides, even if a client shares the process. SpawnPlayerFor
// relies on this to list the players a new connection must learn. The pointers hold only until the
// objects are erased.
std::vector<NetObject*> NetworkLayer::PlayerObjects() const {
    std::vector<NetObject*> players;
    for (const auto& [id, object] : objects_)
        if (object->IsSpawned() &&
            (IsServer() ? object->runningOnServer_ : object->runningOnClient_))
            players.push_back(object.get());
    return players;
}

bool NetworkLayer::RequireServer(std::string_view operation) const {
    if (IsServer())
        return true;
    log::Debug("Server operation " + std::string(operation) + " refused: no server is running");
    return false;
}

bool NetworkLayer::RequireClient(std::string_view operation) const {
    if (IsClient())
        return true;
    log::Debug("Client operation " + std::string(operation) + " refused: no client is running");
    return false;
}

void NetworkLayer::Service() {
    morePending_ = false;
    ServiceServerHost();
    ServiceClientHost();
    // Messages queued while these run wait for the next Service, so two parts of one process
    // answering each other cannot hold the thread.
    for (size_t n = localQueue_.size(); n > 0 && !localQueue_.empty(); --n) {
        // Taken off the queue before delivery, because the handler may add messages or stop the
        // client, which clears the queue. With 3 waiting and a stop during the first, the loop
        // ends on the empty check although n is still 2.
        auto [origin, message] = std::move(localQueue_.front());
        localQueue_.pop_front();
        Deliver(message, origin);
    }
}

template <typename OnEvent>
void NetworkLayer::ServiceHost(ENetHost* const& host, const char* errorLine, OnEvent onEvent) {
    // The host is taken as a reference to the member pointer so that this test sees a handler
    // destroying it. After StopServer or ClientGone runs inside onEvent, the pointer is null and
    // the loop ends.
    for (int i = 0; host; ++i) {
        if (i == kMaxEventsPerService) {
            // The limit was reached with events perhaps still waiting, so WaitForTraffic returns
            // at once instead of sleeping on them.
            morePending_ = true;
            return;
        }
        ENetEvent event;
        const int got = enet_host_service(host, &event, 0);
        if (got < 0)
            log::Debug(errorLine);
        if (got <= 0)
            return;
        onEvent(event);
    }
}

void NetworkLayer::DeliverPacket(ENetEvent& event, Origin origin) {
    // The decoded call's arguments point into the packet, so it is destroyed only after delivery
    // has finished.
    Deliver(std::span<const uint8_t>(event.packet->data, event.packet->dataLength), origin);
    enet_packet_destroy(event.packet);
}

void NetworkLayer::ServiceServerHost() {
    ServiceHost(serverHost_, "Network error on the server", [this](ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const ConnectionId id = nextConnection_++;
                // The id travels in the peer's data pointer, and the receive and disconnect cases
                // read it back. A sender is thus identified by its connection, not by anything in
                // its message.
                event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                ConfigurePeer(event.peer);
                peers_[id] = event.peer;
                connections_.push_back(id);
                log::Debug("Connection " + std::to_string(id) + " accepted from " +
                           AddressText(event.peer->address));
                // Listeners run once the connection is registered and can be sent to, but before
                // its player object exists.
                connectionAccepted.Raise(id);
                SpawnPlayerFor(id);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const auto id =
                    static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                DeliverPacket(event, Origin{false, id});
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const auto id =
                    static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                // Removed before ConnectionGone runs the stop handlers, so calls they broadcast no
                // longer go to this peer.
                peers_.erase(id);
                // A client that left through StopClient sends 1 and is not counted as lost; a
                // timeout arrives with 0 and is.
                ConnectionGone(id, event.data != kLeaveData);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    });
}

void NetworkLayer::ServiceClientHost() {
    ServiceHost(clientHost_, "Network error on the client", [this](ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected_ = true;
                connectDeadline_.Stop();
                log::Debug("Connected to " + serverName_);
                clientConnected.Raise();
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                DeliverPacket(event, Origin{true, kServerConnection});
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                // Cleared first, so that server calls made by the stop handlers are skipped in
                // SendToServer.
                serverPeer_ = nullptr;
                // A disconnection before any connect event means that the attempt itself failed.
                if (!connected_)
                    log::Debug("Could not connect to " + serverName_);
                ClientGone();
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    });
}

void NetworkLayer::WaitForTraffic(double maxSeconds) {
    if (morePending_ || !localQueue_.empty() || maxSeconds <= 0)
        return;
    // A request for 0.2 s is cut to 50 ms; one below a millisecond becomes 0 and does not wait.
    const auto ms = static_cast<int>(std::min(maxSeconds, kMaxWaitSeconds) * 1000.0);
    if (!serverHost_ && !clientHost_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    std::vector<pollfd> sockets;
    for (ENetHost* host : {serverHost_, clientHost_})
        if (host)
            sockets.push_back(pollfd{host->socket, POLLIN, 0});
    // Only waits until a socket is readable or time runs out. Reading is left to the next Service.
    poll(sockets.data(), sockets.size(), static_cast<int>(ms));
}

// The list is a snapshot: starting or stopping a host changes which sockets exist, so it must be
// fetched again afterwards.
std::vector<int> NetworkLayer::SocketHandles() const {
    std::vector<int> sockets;
    for (ENetHost* host : {serverHost_, clientHost_})
        if (host)
            sockets.push_back(static_cast<int>(host->socket));
    return sockets;
}

void NetworkLayer::Deliver(std::span<const uint8_t> bytes, const Origin& origin) {
    const char* error = nullptr;
    const std::optional<Message> message = DecodeMessage(bytes, error);
    if (!message) {
        Drop(error);
        return;
    }
    if (const auto* call = std::get_if<CallMessage>(&*message)) {
        DeliverCall(*call, origin);
        return;
    }
    // Only calls may come from clients. Spawn and despawn change the object table, so they are
    // taken from the server alone, and only while a client runs here.
    if (!origin.fromServer) {
        Drop("object spawn or despawn from a client");
        return;
    }
    if (!IsClient()) {
        Drop("object spawn or despawn where no client runs");
        return;
    }
    if (const auto* spawn = std::get_if<SpawnMessage>(&*message))
        HandleSpawn(*spawn);
    else
        HandleDespawn(std::get<DespawnMessage>(*message));
}

void NetworkLayer::DeliverCall(const CallMessage& m, const Origin& origin) {
    auto it = objects_.find(m.object);
    if (it == objects_.end()) {
        Drop("unknown object " + std::to_string(m.object));
        return;
    }
    const std::shared_ptr<NetObject> object = it->second;  // alive while its handler runs
    EndpointBase* endpoint = object->FindComponent(m.component);
    if (!endpoint) {
        Drop("object " + std::to_string(m.object) + " has no component " +
             std::to_string(m.component));
        return;
    }
    // CallDirection, CallName and Dispatch below are given the index unchecked, so it has to be
    // tested first.
    if (m.call >= endpoint->CallCount()) {
        Drop(std::string(endpoint->ComponentName()) + " has no call " + std::to_string(m.call));
        return;
    }
    const Direction direction = endpoint->CallDirection(m.call);
    const std::string name =
        std::string(endpoint->ComponentName()) + "." + std::string(endpoint->CallName(m.call));
    CallContext context;
    if (direction == Direction::Server) {
        if (origin.fromServer) {
            Drop("server call " + name + " from the server");
            return;
        }
        // Scene objects need only a running server. A player object must also still be running in
        // that role, since in a shared process it can outlive its server half until the client
        // half ends.
        if (!IsServer() || (object->IsSpawned() && !object->runningOnServer_)) {
            Drop("server call " + name + " where no server runs");
            return;
        }
        context.sender = origin.connection;
        // An object without an owner compares unequal to any connection, which gives false. The
        // result is handed to Dispatch and is not tested here.
        context.senderOwnsObject = object->owner_ == origin.connection;
    } else {
        if (!origin.fromServer) {
            Drop("observer call " + name + " from a client");
            return;
        }
        if (!IsClient() || (object->IsSpawned() && !object->runningOnClient_)) {
            Drop("observer call " + name + " where no client runs");
            return;
        }
    }
    WireReader reader(m.args);
    switch (endpoint->Dispatch(m.call, reader, context)) {
        case DispatchResult::Handled:
            break;
        case DispatchResult::NoHandler:
            Drop(name + " has no handler here");
            break;
        case DispatchResult::Malformed:
            Drop(name + " malformed (" + reader.Error() + ")");
            break;
    }
}

void NetworkLayer::HandleSpawn(const SpawnMessage& m) {
    if (m.object < kFirstSpawnedObject) {
        Drop("spawn of scene object " + std::to_string(m.object));
        return;
    }
    // In a server's own process SpawnPlayerFor has already filled this slot, so the same object
    // just gains its client role. Elsewhere the slot is new and null, and the object is built
    // below.
    std::shared_ptr<NetObject>& slot = objects_[m.object];
    if (slot && slot->runningOnClient_) {
        Drop("second spawn of object " + std::to_string(m.object));
        return;
    }
    if (!slot) {
        slot = std::make_shared<NetObject>(m.object, *this, true);
        if (factory_)
            factory_(*slot);
    }
    // Holds the object while its behaviours run, even if one of them stops the client and the
    // table entry is erased.
    const std::shared_ptr<NetObject> object = slot;
    object->ownedHere_ = m.owned;
    object->runningOnClient_ = true;
    for (const auto& b : object->behaviours_)
        b->OnStartClient();
}

void NetworkLayer::HandleDespawn(const DespawnMessage& m) {
    auto it = objects_.find(m.object);
    if (it == objects_.end() || !it->second->IsSpawned() || !it->second->runningOnClient_) {
        Drop("despawn of unknown object " + std::to_string(m.object));
        return;
    }
    const std::shared_ptr<NetObject> object = it->second;
    // Cleared before the handlers run, so the object already counts as stopped for them. In a
    // server's process EraseIfIdle keeps it while the server half is running.
    object->runningOnClient_ = false;
    for (const auto& b : object->behaviours_)
        b->OnStopClient();
    EraseIfIdle(m.object);
}

void NetworkLayer::SpawnPlayerFor(ConnectionId connection) {
    const ObjectId id = nextObject_++;
    auto object = std::make_shared<NetObject>(id, *this, true);
    // Set before the factory runs, so the components it adds can already see the owner.
    object->owner_ = connection;
    if (factory_)
        factory_(*object);
    objects_[id] = object;
    // The object must be in the table and marked as running before OnStartServer, since MayObserve
    // would otherwise refuse its observer calls. PlayerObjects below needs both as well to include
    // it.
    object->runningOnServer_ = true;
    for (const auto& b : object->behaviours_)
        b->OnStartServer();
    // The new client learns every player object (its own included), the others learn the new one.
    for (NetObject* player : PlayerObjects())
        SendTo(connection, EncodeSpawn({player->Id(), player->owner_ == connection}));
    // If connection 1 owns object 1000 and connection 2 joins with 1001, connection 2 is sent 1000
    // as not owned and 1001 as owned, and connection 1 is sent 1001 as not owned.
    for (ConnectionId other : connections_)
        if (other != connection)
            SendTo(other, EncodeSpawn({id, false}));
}

void NetworkLayer::ConnectionGone(ConnectionId connection, bool lost) {
    auto it = std::find(connections_.begin(), connections_.end(), connection);
    // A connection that was already removed ends here, so its objects are stopped and
    // connectionStopped is raised only once.
    if (it == connections_.end())
        return;
    connections_.erase(it);
    if (lost)
        log::Debug("Connection " + std::to_string(connection) + " lost");
    // Collected first, because EraseIfIdle and the handlers can change objects_ during the walk.
    // The shared pointers keep each object alive past its erasure.
    std::vector<std::shared_ptr<NetObject>> owned;
    for (const auto& [id, object] : objects_)
        if (object->IsSpawned() && object->runningOnServer_ && object->owner_ == connection)
            owned.push_back(object);
    for (const auto& object : owned) {
        // Both flags are set before OnStopServer: observer calls on the stopped object are
        // refused, and its behaviours can ask IsConnectionLost.
        object->runningOnServer_ = false;
        object->connectionLost_ = lost;
        for (const auto& b : object->behaviours_)
            b->OnStopServer();
        for (ConnectionId other : connections_)
            SendTo(other, EncodeDespawn({object->Id()}));
        // An object also shown by the local client stays until the despawn queued above reaches
        // HandleDespawn.
        EraseIfIdle(object->Id());
    }
    log::Debug("Connection " + std::to_string(connection) + " stopped");
    connectionStopped.Raise(connection);
}

void NetworkLayer::ClientGone() {
    connectDeadline_.Stop();
    // The behaviours stop while the host still exists; it is destroyed only afterwards.
    StopObjectsOnClient();
    if (clientHost_)
        enet_host_destroy(clientHost_);
    clientHost_ = nullptr;
    serverPeer_ = nullptr;
    connected_ = false;
    log::Debug("Client connection stopped");
    clientStopped.Raise();
}

void NetworkLayer::StopObjectsOnClient() {
    // Copied for the same reason as in ConnectionGone: objects_ shrinks as each one is erased.
    std::vector<std::shared_ptr<NetObject>> running;
    for (const auto& [id, object] : objects_)
        if (object->IsSpawned() && object->runningOnClient_)
            running.push_back(object);
    for (const auto& object : running) {
        object->runningOnClient_ = false;
        for (const auto& b : object->behaviours_)
            b->OnStopClient();
        EraseIfIdle(object->Id());
    }
}

void NetworkLayer::EraseIfIdle(ObjectId id) {
    auto it = objects_.find(id);
    if (it != objects_.end() && it->second->IsSpawned() && !it->second->runningOnServer_ &&
        !it->second->runningOnClient_)
        objects_.erase(it);
}

// An empty message stands for a call that could not be encoded. Exactly 65536 bytes still pass and
// 65537 do not, matching what DecodeMessage accepts.
bool NetworkLayer::FitsLimit(const std::string& call, const std::vector<uint8_t>& message) const {
    if (!message.empty() && message.size() <= kMaxMessageBytes)
        return true;
    log::Debug("Call " + call + " not sent: an argument is past its limit");
    return false;
}

bool NetworkLayer::MayObserve(const NetObject& object, const std::string& call) const {
    if (!IsServer()) {
        log::Debug("Observer call " + call + " refused: no server is running");
        return false;
    }
    if (object.IsSpawned() && !object.runningOnServer_) {
        log::Debug("Observer call " + call + " refused: the object has stopped");
        return false;
    }
    return true;
}

bool NetworkLayer::SendCall(NetObject& object, Direction direction, std::string_view name,
                            std::vector<uint8_t> message) {
    const std::string call(name);
    if (!FitsLimit(call, message))
        return false;
    if (direction == Direction::Server) {
        if (!IsClient()) {
            log::Debug("Server call " + call + " refused: no client is running");
            return false;
        }
        // The local server's handler runs from a later Service, not inside this call, much as it
        // would for a remote client. True means handed on, not delivered.
        if (localClient_)
            QueueLocal(Origin{false, kLocalConnection}, std::move(message));
        else
            SendToServer(message);
        return true;
    }
    if (!MayObserve(object, call))
        return false;
    // To the accepted connections only: a peer whose connection is not yet handled here has
    // not been told of the player objects yet.
    if (!peers_.empty()) {
        // One packet is shared by all the peers, and ENet counts a reference for each send it
        // accepts.
        ENetPacket* packet = ReliablePacket(message);
        for (const auto& [id, peer] : peers_)
            enet_peer_send(peer, 0, packet);
        // No references means that no peer accepted the packet, so it is still ours to free.
        // Otherwise ENet frees it after the last use.
        if (packet->referenceCount == 0)
            enet_packet_destroy(packet);
        enet_host_flush(serverHost_);
    }
    // Comes after the packet was made from the same bytes, because the vector is moved away here.
    if (localClient_)
        QueueLocal(Origin{true, kServerConnection}, std::move(message));
    return true;
}

bool NetworkLayer::SendCallTo(NetObject& object, ConnectionId connection, std::string_view name,
                              std::vector<uint8_t> message) {
    const std::string call(name);
    if (!FitsLimit(call, message) || !MayObserve(object, call))
        return false;
    // Looks in connections_ and not in peers_, so that the local client counts as connected too.
    if (std::find(connections_.begin(), connections_.end(), connection) == connections_.end()) {
        log::Debug("Observer call " + call + " not sent: connection " + std::to_string(connection) +
                   " is not connected");
        return false;
    }
    SendTo(connection, message);
    return true;
}

void NetworkLayer::QueueLocal(Origin origin, std::vector<uint8_t> message) {
    // Queued before workQueued_ is called, so whoever it wakes finds the message there.
    localQueue_.emplace_back(origin, std::move(message));
    if (workQueued_)
        workQueued_();
}

void NetworkLayer::SendTo(ConnectionId connection, const std::vector<uint8_t>& message) {
    if (connection == kLocalConnection && localClient_) {
        QueueLocal(Origin{true, kServerConnection}, message);
        return;
    }
    auto it = peers_.find(connection);
    // A connection that has already gone is skipped silently; ConnectionGone relies on this while
    // StopServer runs.
    if (it == peers_.end())
        return;
    SendReliable(it->second, message);
    // Flushing sends the packet now instead of at the next Service.
    enet_host_flush(serverHost_);
}

void NetworkLayer::SendToServer(const std::vector<uint8_t>& message) {
    if (!serverPeer_)
        return;
    SendReliable(serverPeer_, message);
    enet_host_flush(clientHost_);
}

}  // namespace chess::net
