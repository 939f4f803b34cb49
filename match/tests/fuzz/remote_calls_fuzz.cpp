// Fuzz target of the remote-call decoder: every input is delivered to a process that is both
// server and client, with the match scene's objects and a player object in place. Four kinds
// of input, chosen by the first byte:
//   0, 1  raw bytes, as from a client / as from the server;
//   2     one well-formed call of the game, cut short and with bytes changed as the input says;
//   3     the arguments of one call: when they decode, their encoding must have the same size
//         and decode back to itself, or the target stops.
// Nothing may crash, read past its input or leak; sanitizers watch.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "match/wire/remote_calls.h"
#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess::wire {
namespace {

template <typename C, typename CallT>
void Ignore(net::Endpoint<C>& endpoint) {
    endpoint.template On<CallT>([](const net::CallContext&, const auto&...) {});
}

template <typename C, typename... Calls>
void HandleAll(net::Endpoint<C>& endpoint, std::tuple<Calls...>*) {
    (Ignore<C, Calls>(endpoint), ...);
}

template <typename C>
void HandleAll(net::Endpoint<C>& endpoint) {
    HandleAll(endpoint, static_cast<typename C::CallList*>(nullptr));
}

template <typename CallT>
bool Decode(std::span<const uint8_t> bytes, typename CallT::Args& args) {
    net::WireReader reader(bytes);
    return net::ReadAll(reader, args);
}

template <typename CallT>
std::vector<uint8_t> Encode(const typename CallT::Args& args) {
    net::WireWriter writer;
    std::apply([&writer](const auto&... a) { net::WriteAll(writer, a...); }, args);
    if (!writer.Ok())
        std::abort();
    return writer.Take();
}

// Decodes `bytes` as the arguments of CallT; if they decode, their encoding has the same size
// and decodes again to the same encoding. (Bytes may differ only in a date-time's UTC offset,
// which is the sender's.)
template <typename CallT>
void RoundTrip(std::span<const uint8_t> bytes) {
    typename CallT::Args args, again;
    if (!Decode<CallT>(bytes, args))
        return;
    const std::vector<uint8_t> first = Encode<CallT>(args);
    if (first.size() != bytes.size() || !Decode<CallT>(first, again) ||
        Encode<CallT>(again) != first)
        std::abort();
}

using RoundTripFn = void (*)(std::span<const uint8_t>);

template <typename... Calls>
void AddRoundTrips(std::vector<RoundTripFn>& out, std::tuple<Calls...>*) {
    (out.push_back(&RoundTrip<Calls>), ...);
}

std::vector<RoundTripFn> AllRoundTrips() {
    std::vector<RoundTripFn> all;
    AddRoundTrips(all, static_cast<ai::Calls::CallList*>(nullptr));
    AddRoundTrips(all, static_cast<board::Calls::CallList*>(nullptr));
    AddRoundTrips(all, static_cast<game_manager::Calls::CallList*>(nullptr));
    AddRoundTrips(all, static_cast<scene_manager::Calls::CallList*>(nullptr));
    AddRoundTrips(all, static_cast<player::Calls::CallList*>(nullptr));
    return all;
}

struct Sample {
    std::vector<uint8_t> bytes;
    bool fromServer;
};

std::vector<Sample> AllSamples() {
    GameEndPlayerInfo info;
    info.rate = 1500;
    info.backendID = "id";
    info.extraRatingInfo = {350.0, 0.06};
    info.multiplier = {DateTime{1'797'951'600'000'000}, 4};
    const Squad squad{PieceType::King, PieceType::Dragon};
    const net::ObjectId player = net::kFirstSpawnedObject;
    return {
        {net::EncodeCall<ai::Calls, ai::DoRandomMove>(kAIObject, GameColor::White), true},
        {net::EncodeCall<board::Calls, board::BothPlayersConnected>(kBoardObject, squad, squad, 8,
                                                                    8),
         true},
        {net::EncodeCall<board::Calls, board::MakeObserverMove>(kBoardObject, GameColor::Black, 1,
                                                                2, 3, 4, 5),
         true},
        {net::EncodeCall<game_manager::Calls, game_manager::AdjustTimeAfterPause>(
             kGameManagerObject, 25, GameColor::White),
         false},
        {net::EncodeCall<game_manager::Calls, game_manager::MakeServerMove>(kGameManagerObject, 1,
                                                                            2, 3, 4, 5),
         false},
        {net::EncodeCall<game_manager::Calls, game_manager::GameEnd>(
             kGameManagerObject, GameColor::White, GameEndReason::Resign, 7),
         false},
        {net::EncodeCall<scene_manager::Calls, scene_manager::RefreshTimeUI>(kSceneManagerObject, 1,
                                                                             2, 3, 4),
         true},
        {net::EncodeCall<scene_manager::Calls, scene_manager::GameEnd>(
             kSceneManagerObject, GameColor::Neither, GameEndReason::Draw, info, info),
         true},
        {net::EncodeCall<player::Calls, player::InitializeOnServer>(
             player, net::NullableString{"name"}, 2000, false, true, net::NullableString{}, squad,
             Squad{}, squad, 10, 20, info, TutorialStage::TutorialPassed),
         false},
        {net::EncodeCall<player::Calls, player::InitializeInitInfoOnObserver>(
             player, GameColor::White, net::NullableString{""}, 1500, TutorialStage::Stage1x8,
             true),
         true},
        {net::EncodeSpawn({player + 1, false}), true},
        {net::EncodeDespawn({player}), true},
    };
}

// A fresh process for every input, so no input's objects outlive it.
struct Process {
    ManualClock clock;
    Scheduler scheduler{clock};
    net::NetworkLayer network{scheduler};

    Process() {
        SceneEndpoints scene = AddSceneEndpoints(network);
        HandleAll(scene.ai);
        HandleAll(scene.board);
        HandleAll(scene.gameManager);
        HandleAll(scene.sceneManager);
        network.SetPlayerFactory([](net::NetObject& o) { HandleAll(o.Add<player::Calls>()); });
        network.StartServer("127.0.0.1", 0);
        network.StartClient("localhost", 0);
        network.Service();
    }
};

}  // namespace
}  // namespace chess::wire

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace chess;
    using namespace chess::wire;
    static const bool quiet = [] {
        log::SetSink([](std::string_view) {});
        return true;
    }();
    static const std::vector<RoundTripFn> roundTrips = AllRoundTrips();
    static const std::vector<Sample> samples = AllSamples();
    (void)quiet;
    if (size < 2)
        return 0;
    const std::span<const uint8_t> rest(data + 2, size - 2);
    switch (data[0] % 4) {
        case 0:
        case 1: {
            Process process;
            process.network.Deliver(std::span(data + 1, size - 1),
                                    net::Origin{data[0] % 4 == 1, 1});
            process.network.Service();
            break;
        }
        case 2: {
            const Sample& sample = samples[data[1] % samples.size()];
            std::vector<uint8_t> bytes = sample.bytes;
            size_t i = 0;
            if (!rest.empty() && rest[0] < 128)
                bytes.resize(bytes.size() * rest[0] / 128);
            for (i = 1; i + 1 < rest.size() && !bytes.empty(); i += 2)
                bytes[rest[i] % bytes.size()] = rest[i + 1];
            Process process;
            process.network.Deliver(bytes, net::Origin{sample.fromServer, 1});
            process.network.Service();
            break;
        }
        case 3:
            roundTrips[data[1] % roundTrips.size()](rest);
            break;
    }
    return 0;
}
