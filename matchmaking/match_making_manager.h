#pragma once
// MatchMakingManager: how the menu's play button finds an opponent and how friends invite each
// other, over the game backend's queue, lobbies and match-server allocation. It lives as long
// as one menu scene; every answer that comes after it is gone is dropped.
//
// Queue: the play button makes one ticket, polls it every 7 s while the time waited counts up
// on the search panel, and after maxWaitingTime falls back to a match against the AI on an
// allocated server. The back control, a loss of focus and a lost connection cancel the search.
// Invitations: a lobby names the invitee and the inviter in its search keys; the invitee polls
// for such lobbies every findLobbyInterval, shows one with a countdown and, on acceptance,
// joins it, allocates a server and writes where it is into the lobby, which the inviter reads.
// Either way the match's connection goes into GamePlayParameters and the match scene opens.
//
// The panels belong to the menu: this class reaches them through MatchMakingScreen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "platform/backend/backend_client.h"
#include "platform/schedule/scheduler.h"

namespace chess {

struct MatchMakingSettings {
    std::string buildRegion = "EastUs";  // the region written into queue tickets
    int findLobbyInterval = 5;           // seconds between invitation polls, and the countdown
};

// The menu's panels and controls this component drives. Empty hooks are left out.
struct MatchMakingScreen {
    // searchOpponentArea and its opponentWaintingTime text.
    std::function<void()> showSearchPanel, hideSearchPanel;
    std::function<void(const std::string& text)> showWaitingTime;
    // invitationReceived, its invitationFriendSender and invitationReceivedTimer texts.
    std::function<void(const std::string& sender)> showInvitation;
    std::function<void(const std::string& text)> showInvitationTimer;
    std::function<void()> hideInvitation;
    // inviteSendBackGround with invitationSending, and the fill of its sandingScale bar.
    std::function<void()> showSending;
    std::function<void(float fill)> setSendingFill;
    std::function<void()> hideSending;
    std::function<void()> playButtonSound;
    // Stores the squad and the player's data on the cloud at once; a friend match, like a
    // search, starts from what was saved when the invitation was sent or accepted.
    std::function<void()> saveAll;
    // Fades the menu out, then opens the scene "GamePlay".
    std::function<void()> loadGamePlay;
    // The menu's toggle isInviteToFightAvailable; on when the hook is empty.
    std::function<bool()> isInviteToFightAvailable;
    // lobbyUnInitialized: the start-up clean-up of old invitations has finished.
    std::function<void()> lobbyUnInitialized;
};

class MatchMakingManager {
  public:
    MatchMakingManager(Scheduler& scheduler, BackendClient& backend, GameData& data,
                       MatchMakingSettings settings, MatchMakingScreen screen);
    ~MatchMakingManager();  // cancels an open search
    MatchMakingManager(const MatchMakingManager&) = delete;
    MatchMakingManager& operator=(const MatchMakingManager&) = delete;

    // From the balance tables.
    void SetMultiplayerMode(MultiplayerMode mode) { multiplayerMode_ = mode; }
    void SetBuildID(const std::string& buildID) { buildID_ = buildID; }

    // --- the queue
    void PlayButton();
    void BackButton();  // the search panel's back control
    void CancelMatchMaking();
    void OnUnFocus();
    void OnFocus();

    // --- friend invitations
    // Once the menu is ready (startMenu): old invitations are put aside, then polling starts.
    void FriendMatchMakingInit();
    void StopFriendRoutine();
    // Invites a friend by display name (a friend's entry in the friends list).
    void CreateLobbyForFriend(const std::string& friendName);
    void AcceptInvitationToFight();
    void CancelInvitationToFight();

    bool isTicketCancelled() const { return isTicketCancelled_; }
    int maxWaitingTime() const { return maxWaitingTime_; }
    // A queue search waits (the ReadyForMatch routine runs).
    bool isSearching() const { return readyForMatch_.IsRunning(); }
    // Invitations are polled (the ReadyForInvite routine runs).
    bool isWatchingInvitations() const { return readyForFriendInvite_.IsRunning(); }

  private:
    // Wraps an answer so that it is dropped once this component is gone.
    template <typename F>
    auto Guarded(F f) {
        return [alive = std::weak_ptr<bool>(alive_), f = std::move(f)](const auto&... args) {
            if (alive.lock())
                f(args...);
        };
    }
    static BackendClient::OnError OnError();

    // Queue steps.
    void StartMatchmaking();
    void OnMatchmakingTicketCreated(const std::string& ticketId);
    std::optional<double> ReadyForMatchStep();
    void OnGetMatchmakingTicket(const MatchmakingTicket& ticket);
    void StartMatch(const std::string& matchId);
    void OnGetMatch(const MatchmakingMatch& match);
    void MatchVsGlobalAI();
    void RequestServer(std::function<void(const MultiplayerServer&)> onServer);
    void OnRequestMultiplayerServerVsAi(const MultiplayerServer& server);
    void LoadGamePlay();

    // Invitation steps.
    void OnLobbiesGotForUnInitialize(const std::vector<Lobby>& lobbies);
    void ReadyForInvite();
    void OnLobbiesFinded(const std::vector<Lobby>& lobbies);
    void InvitationReceivedTimer(const std::string& sender);
    void OnLobbyJoined(const std::string& lobbyId);
    void OnRequestMultiplayerServer(const MultiplayerServer& server);
    void OnLobbyCreated(const Lobby& lobby);
    void InvintationSanding();
    void ShowInvintationSanding();
    void OnLobbyGotAsInviter(const Lobby& lobby);

    Scheduler& scheduler_;
    BackendClient& backend_;
    GameData& data_;
    MatchMakingSettings settings_;
    MatchMakingScreen screen_;

    MultiplayerMode multiplayerMode_ = MultiplayerMode::LocalvsAI;
    std::string buildID_;
    std::string ticketId_;
    RoutineHandle readyForMatch_;
    bool hasReadyForMatch_ = false;   // a ReadyForMatch routine is known (running or stopped)
    bool cancelWhenCreated_ = false;  // cancelled while the ticket was being created
    int secondsWaited_ = 0;
    bool isTicketCancelled_ = true;
    int maxWaitingTime_ = 0;

    RoutineHandle readyForFriendInvite_;
    std::vector<std::string> unvisibleLobbies_;
    std::string currentLobbyId_;
    std::string currentLobbyConnectionString_;
    RoutineHandle invitationTimer_;  // the invitation panel's countdown
    RoutineHandle inviterWatch_;     // InvintationSanding
    RoutineHandle sendingPanel_;     // ShowInvintationSanding
    RoutineGroup routines_;          // every routine above, stopped with the component

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chess
