// chess-cli descriptions: the description content of every kind (paragraph keys and example
// boards worked out by the rules engine) as the fullPieceInfo members of assets/data/pieces.json.
// tools/write_piece_descriptions.py stores this output in that file.

#include <cstdio>
#include <string>

#include "app/chess-cli/commands.h"
#include "board/piece_examples.h"

namespace chess::cli {

int RunDescriptions(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("descriptions"), 0))
        return *failed;
    std::string error;
    auto json = PieceDescriptionsJson(context.gameData, error);
    if (!json)
        return Fail("descriptions: " + error);
    std::fputs(json->c_str(), stdout);
    return 0;
}

}  // namespace chess::cli
