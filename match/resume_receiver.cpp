/*
 * Registers two handlers that share one buffer of moves: the first appends each arriving part, the
 * second empties the buffer into a match and checks the total before it calls onResume.
 */
#include "match/resume_receiver.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace chess {

void ReceiveResumes(net::Endpoint<wire::scene_manager::Calls>& sceneManager,
                    std::function<void(const MatchResume&)> onResume) {
    namespace sm = wire::scene_manager;
    // Shared ownership keeps the buffer alive for the handlers after this function has returned.
    auto parts = std::make_shared<std::vector<BoardMove>>();
    sceneManager.On<sm::ResumeMovesObserver>([parts](const std::vector<BoardMove>& moves) {
        parts->insert(parts->end(), moves.begin(), moves.end());
    });
    sceneManager.On<sm::ResumeMatchObserver>(
        [parts, onResume = std::move(onResume)](
            const std::vector<PieceType>& white, const std::vector<PieceType>& black, int32_t rows,
            int32_t columns, int32_t moveCount, GameColor turn, int32_t wm, int32_t wr, int32_t bm,
            int32_t br, GameColor drawOfferedBy) {
            MatchResume resume{white, black, rows, columns, std::move(*parts), turn,
                               wm,    wr,    bm,   br,      drawOfferedBy};
            // A moved-from vector has no guaranteed content. Clearing it before the count check
            // lets the next resume start empty even when this one is dropped.
            parts->clear();
            if (resume.moves.size() != static_cast<size_t>(moveCount)) {
                log::Debug("Error: the resumed match has " + std::to_string(resume.moves.size()) +
                           " of its " + std::to_string(moveCount) + " moves");
                return;
            }
            onResume(resume);
        });
}

}  // namespace chess
