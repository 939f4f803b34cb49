#pragma once
// What two of the main tabs show of the player's data as it stands: the squad (rating, dust, the
// squad's piece count and power against its limit, and every kind owned with its count in the
// squad and in stock, and the control that starts a match against the AI), and the profile
// (name, rating, wins and losses, the account's e-mail login and its controls). Each view
// builds its nodes once in its tab area and refreshes them from the shared records.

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

class ProfileView {
  public:
    ProfileView(ui::Node& area, const GameData& data);
    void Refresh();
    // Offered to an account without an e-mail login, and to one with it.
    ui::Node& linkMailButton() const { return *linkMail_; }
    ui::Node& signOutButton() const { return *signOut_; }

  private:
    const GameData& data_;
    ui::Node* name_;
    ui::Node* rating_;
    ui::Node* wins_;
    ui::Node* losses_;
    ui::Node* account_;
    ui::Node* linkMail_;
    ui::Node* signOut_;
};

}  // namespace chess
