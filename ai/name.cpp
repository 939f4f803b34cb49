/*
 * Draws a random position in the name table and walks its entries to the key there, which is the
 * name.
 */
#include "ai/name.h"

#include <iterator>

#include "platform/log/log.h"

namespace chess {

std::string DrawAIName(const AINames& names, Random& random) {
    if (names.aiNames.empty()) {
        log::Debug("AIName: the AI name table is empty");
        return {};
    }
    const int index = random.Range(0, static_cast<int>(names.aiNames.size()));
    return std::next(names.aiNames.begin(), index)->first;
}

}  // namespace chess
