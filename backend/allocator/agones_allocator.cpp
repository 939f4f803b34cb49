/*
 * Gets match servers from an Agones fleet: it posts an allocation request over HTTPS, reads the
 * address and port out of the JSON answer and stores them as a row for the session. A request
 * passes CheckRequest first, then AllocateNow makes the call and Store writes the row, clearing
 * stale rows that block it. No process or thread is kept here, so the store holds everything that
 * is known about a server. Rows leave it through Release, through a clash in Store or by age in
 * ReconcileStoredServers.
 */
#include "backend/allocator/agones_allocator.h"

#include <httplib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend/accounts/crypto.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

using nlohmann::json;

// Key under which the session id travels in the request's metadata, which Agones puts on the game
// server it allocates.
constexpr const char* kSessionAnnotation = "chess-variant/session-id";
// The grpc-gateway's status for an exhausted fleet (gRPC ResourceExhausted).
constexpr int kFleetExhausted = 429;

// Checks characters and length only and resolves nothing. The colon lets IPv6 addresses through,
// while a slash, space or bracket fails, so a URL is refused.
bool IsPlausibleAddress(const std::string& address) {
    if (address.empty() || address.size() > 253)
        return false;
    return std::all_of(address.begin(), address.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':';
    });
}

}  // namespace

bool ReadAllocationAnswer(const std::string& body, const std::string& portName,
                          std::string& address, int& port) {
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and fails the next check.
    const json answer = json::parse(body, nullptr, false);
    if (!answer.is_object())
        return false;
    const auto foundAddress = answer.find("address");
    const auto ports = answer.find("ports");
    if (foundAddress == answer.end() || !foundAddress->is_string() || ports == answer.end() ||
        !ports->is_array() || ports->empty()) {
        return false;
    }
    // A single port is taken whatever its name. With several, nothing is chosen until a name
    // matches: two ports without portName among them make the answer unusable.
    const json* chosen = ports->size() == 1 ? &ports->front() : nullptr;
    for (const json& entry : *ports) {
        // The null default covers an entry without a name, so entry["name"] is read only when it
        // exists and is a string. If two entries share the name, the later one wins.
        if (entry.is_object() && entry.value("name", json()).is_string() &&
            entry["name"].get<std::string>() == portName) {
            chosen = &entry;
        }
    }
    if (!chosen || !chosen->is_object() || !chosen->contains("port") ||
        !(*chosen)["port"].is_number_integer()) {
        return false;
    }
    // Read as 64 bits and range-checked before the cast to int, so 70000 is refused instead of
    // being narrowed. On a refusal here the address has already been written but port has not, so
    // callers use both only after true.
    const int64_t number = (*chosen)["port"].get<int64_t>();
    address = foundAddress->get<std::string>();
    if (!IsPlausibleAddress(address) || number < 1 || number > 65535)
        return false;
    port = static_cast<int>(number);
    return true;
}

AgonesAllocator::AgonesAllocator(AgonesSettings settings, MultiplayerStore& store,
                                 std::function<int64_t()> now)
    : settings_(std::move(settings)), store_(store), now_(std::move(now)) {}

// Both arguments go unused, since no process is started that would need them. Outdated rows are
// swept once at start.
void AgonesAllocator::Start(const std::string&, std::vector<std::string>) {
    if (const int dropped = ReconcileStoredServers(); dropped > 0)
        log::Debug("Agones match servers past their time forgotten: " + std::to_string(dropped));
}

// The build is checked before the region, so an unknown build is reported as such even when the
// region does not fit either. An empty region list means no preference.
AllocationFailure AgonesAllocator::CheckRequest(
    const std::string& buildId, const std::vector<std::string>& preferredRegions) const {
    if (!settings_.fleets.contains(buildId))
        return AllocationFailure::UnknownBuild;
    if (!preferredRegions.empty() && std::find(preferredRegions.begin(), preferredRegions.end(),
                                               settings_.region) == preferredRegions.end()) {
        return AllocationFailure::RegionUnavailable;
    }
    return AllocationFailure::None;
}

AllocationResult AgonesAllocator::Allocate(const std::string& sessionId, const std::string& buildId,
                                           const std::vector<std::string>& preferredRegions) {
    // A refused request returns before Timed and before any network call. The check also
    // guarantees the fleets entry that AllocateNow reads with at(), which would throw for an
    // unknown build.
    if (const AllocationFailure failure = CheckRequest(buildId, preferredRegions);
        failure != AllocationFailure::None) {
        return {failure, {}};
    }
    return Timed([&] { return AllocateNow(sessionId, buildId); });
}

AllocationResult AgonesAllocator::AllocateNow(const std::string& sessionId,
                                              const std::string& buildId) {
    const json request = {
        {"namespace", settings_.gameServerNamespace},
        {"gameServerSelectors",
         json::array({{{"matchLabels", {{"agones.dev/fleet", settings_.fleets.at(buildId)}}}}})},
        {"metadata", {{"annotations", {{kSessionAnnotation, sessionId}}}}}};
    httplib::Client client(settings_.allocatorUrl, settings_.clientCert, settings_.clientKey);
    if (!settings_.caCert.empty())
        client.set_ca_cert_path(settings_.caCert);
    // The three limits apply separately, so one call can take longer than timeoutSeconds: with 20,
    // a slow connection and a slow answer can add up to about 40 seconds.
    client.set_connection_timeout(settings_.timeoutSeconds);
    client.set_read_timeout(settings_.timeoutSeconds);
    client.set_write_timeout(settings_.timeoutSeconds);
    const auto answer = client.Post("/gameserverallocation", request.dump(), "application/json");
    // No HTTP answer at all. A read error means the connection was made but no answer could be
    // read in time, which is reported as NotReady; other errors, such as a refused connection,
    // count as StartFailed.
    if (!answer) {
        log::Debug("Agones allocation failed: the allocation service did not answer");
        return {answer.error() == httplib::Error::Read ? AllocationFailure::NotReady
                                                       : AllocationFailure::StartFailed,
                {}};
    }
    if (answer->status == kFleetExhausted) {
        log::Debug("Agones allocation refused: the fleet has no Ready match server");
        return {AllocationFailure::TooManyServers, {}};
    }
    ServerRecord record;
    int port = 0;
    if (answer->status != 200 ||
        !ReadAllocationAnswer(answer->body, settings_.portName, record.address, port)) {
        log::Debug("Agones allocation failed: the answer has no usable address and port");
        return {AllocationFailure::StartFailed, {}};
    }
    // The id is made here and not taken from the answer. The row starts as Active because the
    // fleet hands out servers that are already Ready, and kOrchestratedPid marks it for
    // ReconcileStoredServers.
    record.serverId = NewToken();
    record.buildId = buildId;
    record.sessionId = sessionId;
    record.port = port;
    record.region = settings_.region;
    record.pid = kOrchestratedPid;
    record.state = ServerState::Active;
    record.createdAt = now_();
    return Store(std::move(record));
}

// Expects sessionId to be set, as AllocateNow does. After a failed insert the session is checked
// first, because removing rows with the same address and port cannot help when the session already
// has a server. The insert is then tried once more.
AllocationResult AgonesAllocator::Store(ServerRecord record) {
    if (store_.InsertServer(record))
        return {AllocationFailure::None, record};
    if (store_.FindServerBySession(*record.sessionId))
        return {AllocationFailure::SessionTaken, {}};
    // The orchestrator gave the address and port of a server that ended to a new one.
    for (const ServerRecord& old : store_.ListServers(record.address)) {
        if (old.port == record.port)
            store_.DeleteServer(old.serverId);
    }
    if (store_.InsertServer(record))
        return {AllocationFailure::None, record};
    log::Debug("Agones allocation failed: the server could not be stored");
    return {AllocationFailure::StartFailed, {}};
}

void AgonesAllocator::Release(const std::string& serverId) {
    // The server itself ends when no player comes; only its row goes now.
    store_.DeleteServer(serverId);
}

int AgonesAllocator::ReconcileStoredServers() {
    // Times are in seconds. With serverHours 6 and now 100000 the bound is 78400: a row created at
    // 78399 goes, one created at 78400 stays.
    const int64_t before = now_() - int64_t{3600} * settings_.serverHours;
    int dropped = 0;
    for (const ServerRecord& server : store_.ListServers({})) {
        // The pid test leaves rows of servers that run as local processes alone.
        if (server.pid == kOrchestratedPid && server.createdAt < before) {
            store_.DeleteServer(server.serverId);
            ++dropped;
        }
    }
    return dropped;
}

}  // namespace chess::backend
