#pragma once
// A client's side of a resumed match: gathers the parts of the moves as they arrive
// (ResumeMovesObserver) and, with the closing ResumeMatchObserver, hands over the whole match,
// or drops it with a log line when parts went missing. The app's match scene and the headless
// client both rebuild their boards from it.

#include <functional>

#include "match/match_resume.h"
#include "match/wire/remote_calls.h"

namespace chess {

// Sets the two handlers of `sceneManager`; `onResume` runs on each complete resume.
void ReceiveResumes(net::Endpoint<wire::scene_manager::Calls>& sceneManager,
                    std::function<void(const MatchResume&)> onResume);

}  // namespace chess
