/*
 * Registers the match scene's four fixed objects with a network layer, each with its own
 * component's call table, and removes them by the same ids.
 */
#include "match/wire/remote_calls.h"

#include "platform/net/network_layer.h"

namespace chess::wire {

SceneEndpoints AddSceneEndpoints(net::NetworkLayer& network) {
    // Braced initialisers run in order, so ids 1 to 4 are added in turn.
    return SceneEndpoints{
        network.AddSceneObject(kAIObject).Add<ai::Calls>(),
        network.AddSceneObject(kBoardObject).Add<board::Calls>(),
        network.AddSceneObject(kGameManagerObject).Add<game_manager::Calls>(),
        network.AddSceneObject(kSceneManagerObject).Add<scene_manager::Calls>(),
    };
}

void RemoveSceneEndpoints(net::NetworkLayer& network) {
    for (net::ObjectId id : {kAIObject, kBoardObject, kGameManagerObject, kSceneManagerObject})
        network.RemoveSceneObject(id);
}

}  // namespace chess::wire
