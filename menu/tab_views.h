#pragma once
// What the squad tab shows of the player's data as it stands: the squad (rating, dust, the
// squad's piece count and power against its limit, and every kind owned with its count in the
// squad and in stock, and the play control). Each view builds
// its nodes once in its tab area and refreshes them from the shared records. The profile tab
// is built by the profile library (profile_tab.h).

#include <functional>

#include "data/game_data.h"
#include "platform/ui/node.h"

namespace chess {

class SquadView {
  public:
    SquadView(ui::Node& area, const GameData& data);
    void Refresh();
    ui::Node& squadParameters() const { return *squadParameters_; }
    ui::Node& collectionScrollRect() const { return *collection_; }
    ui::Node& playButton() const { return *play_; }

  private:
    const GameData& data_;
    ui::Node* rating_;
    ui::Node* dust_;
    ui::Node* squadParameters_;
    ui::Node* squadCount_;
    ui::Node* squadPower_;
    ui::Node* collection_;
    ui::Node* play_;
};

}  // namespace chess
