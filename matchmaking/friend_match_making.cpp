// MatchMakingManager's friend invitations: the start-up clean-up, the invitation polling and
// panel, accepting and declining, and the inviter's lobby with its watch and sending panel.

#include <algorithm>

#include "matchmaking/match_making_manager.h"
#include "matchmaking/match_making_rules.h"
#include "platform/log/log.h"

namespace chess {

namespace {

// An empty std::function throws std::bad_function_call when called, so this test is what lets the
// menu leave a hook unset.
void Call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

template <typename Arg, typename Value>
void Call(const std::function<void(Arg)>& hook, Value&& value) {
    if (hook)
        hook(std::forward<Value>(value));
}

}  // namespace

// ---- The start-up clean-up: invitations that came while the player was away are never shown

void MatchMakingManager::FriendMatchMakingInit() {
    backend_.FindLobbies(InvitationsFilter(data_.userData.displayName),
                         Guarded([this](const std::vector<Lobby>& lobbies) {
                             OnLobbiesGotForUnInitialize(lobbies);
                         }),
                         Guarded([this](const BackendError& error) {
                             // OnErrorFriendMatchMakingInit: polling starts later (focus, the back
                             // control).
                             OnError()(error);
                             Call(screen_.lobbyUnInitialized);
                         }));
}

// With no old lobbies polling starts here; otherwise it waits for the first leave request to be
// answered, whether that succeeded or failed.
void MatchMakingManager::OnLobbiesGotForUnInitialize(const std::vector<Lobby>& lobbies) {
    log::Debug("UnInitialize Lobbies got!");
    if (lobbies.empty())
        ReadyForInvite();
    for (const Lobby& lobby : lobbies) {
        log::Debug("There is UnInitialize Lobby!");
        // Put aside before the leave request goes out, so a lobby that cannot be left, or that a
        // later poll still finds, is not shown.
        unvisibleLobbies_.push_back(lobby.lobbyId);
        log::Debug("unvisible lobby add " + lobby.lobbyId);
        // OnLobbyLeft and OnLobbyLeftError both go on to polling.
        auto thenPoll = [this] {
            // Three old lobbies bring three answers; the test keeps the later ones from restarting
            // the polling that the first has started.
            if (!readyForFriendInvite_)
                ReadyForInvite();
        };
        backend_.LeaveLobby(lobby.lobbyId, Guarded([thenPoll] {
                                log::Debug("Lobby lefted");
                                thenPoll();
                            }),
                            Guarded([thenPoll](const BackendError& error) {
                                log::Debug("Error: " + error.GenerateErrorReport());
                                thenPoll();
                            }));
    }
    Call(screen_.lobbyUnInitialized);
}

// ---- Polling for invitations

void MatchMakingManager::ReadyForInvite() {
    // Start-up, focus, the back control and the end of the inviter's watch all lead here, so the
    // earlier routine is stopped first; otherwise two would poll side by side.
    readyForFriendInvite_.Stop();
    readyForFriendInvite_ = scheduler_.Start(0, [this]() -> std::optional<double> {
        // Read at every step: while the flag is off the routine keeps ticking without asking, and
        // requests resume at the next interval once it is on.
        if (data_.mainData.isFriendCanInviteToFight) {
            backend_.FindLobbies(
                InvitationsFilter(data_.userData.displayName),
                Guarded([this](const std::vector<Lobby>& lobbies) { OnLobbiesFinded(lobbies); }),
                Guarded(OnError()));
        }
        return settings_.findLobbyInterval;
    });
    routines_.Add(readyForFriendInvite_);
}

void MatchMakingManager::StopFriendRoutine() {
    readyForFriendInvite_.Stop();
}

void MatchMakingManager::OnLobbiesFinded(const std::vector<Lobby>& lobbies) {
    log::Debug("Lobbies got!");
    // Returning before anything is put aside means that an invitation found while the toggle is
    // off can still be shown by a later poll.
    if (lobbies.empty() ||
        (screen_.isInviteToFightAvailable && !screen_.isInviteToFightAvailable()))
        return;
    // At most one invitation per answer, and each lobby at most once.
    const auto fresh = std::find_if(lobbies.begin(), lobbies.end(), [this](const Lobby& lobby) {
        return std::find(unvisibleLobbies_.begin(), unvisibleLobbies_.end(), lobby.lobbyId) ==
               unvisibleLobbies_.end();
    });
    if (fresh == lobbies.end())
        return;
    log::Debug("There is Lobby!");
    currentLobbyConnectionString_ = fresh->connectionString;
    const auto sender = fresh->searchData.find(kInviterKey);
    InvitationReceivedTimer(sender == fresh->searchData.end() ? "" : sender->second);
    // The next poll may still find this lobby, and showing it again would restart the countdown.
    // If A and B are both new, this answer shows A and the next one B.
    unvisibleLobbies_.push_back(fresh->lobbyId);
}

// With an interval of 5 the panel counts from "5..." to "0..." one second apart and hides 6 s
// after it appeared. Letting it run out leaves the lobby put aside, just as declining does.
void MatchMakingManager::InvitationReceivedTimer(const std::string& sender) {
    Call(screen_.showInvitation, sender);
    invitationTimer_.Stop();
    auto n = std::make_shared<int>(settings_.findLobbyInterval);
    invitationTimer_ = scheduler_.Start(0, [this, n]() -> std::optional<double> {
        if (*n < 0) {
            Call(screen_.hideInvitation);
            return std::nullopt;
        }
        Call(screen_.showInvitationTimer, std::to_string((*n)--) + "...");
        return 1.0;
    });
    routines_.Add(invitationTimer_);
}

// ---- The invitee's answer

void MatchMakingManager::AcceptInvitationToFight() {
    // 1.
    Call(screen_.playButtonSound);
    invitationTimer_.Stop();
    Call(screen_.hideInvitation);
    StopFriendRoutine();
    Call(screen_.saveAll);
    // 2.
    backend_.JoinLobby(currentLobbyConnectionString_,
                       Guarded([this](const std::string& lobbyId) { OnLobbyJoined(lobbyId); }),
                       Guarded(OnError()));
}

void MatchMakingManager::OnLobbyJoined(const std::string& lobbyId) {
    // 3.
    log::Debug("In Lobby!");
    // OnRequestMultiplayerServer writes the server into this lobby; on the inviter's side the same
    // field holds the lobby it created.
    currentLobbyId_ = lobbyId;
    RequestServer([this](const MultiplayerServer& server) { OnRequestMultiplayerServer(server); });
}

void MatchMakingManager::OnRequestMultiplayerServer(const MultiplayerServer& server) {
    // 4. The lobby tells the inviter where to go; the invitee goes without waiting for that.
    log::Debug("OnRequestMultiplayerServer");
    const auto lobbyData = ServerLobbyData(server);
    backend_.UpdateLobby(currentLobbyId_, lobbyData, true,
                         Guarded([] { log::Debug("Lobby updated!"); }), Guarded(OnError()));
    const auto parameters = FriendMatchFromLobbyData(lobbyData, data_.gamePlayParameters);
    // A port of 0, for example, fails the parse. The inviter's reads reject it as well, so neither
    // side opens the match, and the current parameters stay untouched.
    if (!parameters) {
        log::Debug("Error: the match server has no port");
        return;
    }
    data_.gamePlayParameters = *parameters;
    log::Debug("gamePlayParameters.port " + std::to_string(parameters->port));
    log::Debug("gamePlayParameters.address " + parameters->address);
    LoadGamePlay();
}

// Nothing is sent to the backend, so the inviter is not told and its watch simply runs out. Unlike
// accepting, this does not stop the polling.
void MatchMakingManager::CancelInvitationToFight() {
    // The lobby stays put aside: the same invitation never comes back.
    Call(screen_.playButtonSound);
    invitationTimer_.Stop();
    Call(screen_.hideInvitation);
}

// ---- The inviter

void MatchMakingManager::CreateLobbyForFriend(const std::string& friendName) {
    // 1.
    log::Debug("Create Lobby");
    log::Debug(friendName);
    StopFriendRoutine();
    Call(screen_.saveAll);
    // 2. An invitation this friend has already sent is shown at once.
    backend_.FindLobbies(
        InvitationFromFilter(data_.userData.displayName, friendName),
        Guarded([this](const std::vector<Lobby>& lobbies) { OnLobbiesFinded(lobbies); }),
        Guarded(OnError()));
    // 3.
    backend_.CreateLobby(
        kLobbyMaxPlayers, {{kInviteeKey, friendName}, {kInviterKey, data_.userData.displayName}},
        Guarded([this](const Lobby& lobby) { OnLobbyCreated(lobby); }), Guarded(OnError()));
}

void MatchMakingManager::OnLobbyCreated(const Lobby& lobby) {
    log::Debug("Lobby created!");
    // Set before InvintationSanding, whose steps read the lobby by this id.
    currentLobbyId_ = lobby.lobbyId;
    InvintationSanding();
    ShowInvintationSanding();
}

void MatchMakingManager::InvintationSanding() {
    // The lobby is read at 0, 1 and 2 intervals; after the third interval polling resumes.
    inviterWatch_.Stop();
    auto reads = std::make_shared<int>(0);
    inviterWatch_ = scheduler_.Start(0, [this, reads]() -> std::optional<double> {
        if (*reads == 3) {
            ReadyForInvite();
            return std::nullopt;
        }
        // Counted when the request is sent, so a failed read uses up one of the three. With an
        // interval of 5 the reads go out at 0, 5 and 10 s, and polling resumes at 15 s.
        ++*reads;
        backend_.GetLobby(currentLobbyId_,
                          Guarded([this](const Lobby& got) { OnLobbyGotAsInviter(got); }),
                          Guarded(OnError()));
        return settings_.findLobbyInterval;
    });
    routines_.Add(inviterWatch_);
}

// An answer that arrives after the watch has run out is dropped too, since polling has resumed by
// then.
void MatchMakingManager::OnLobbyGotAsInviter(const Lobby& lobby) {
    log::Debug("Got Lobby Update as Inviter");
    // A match already opened (an earlier read) is not opened twice.
    if (!inviterWatch_.IsRunning())
        return;
    // Until the invitee has written the server, the lobby lacks its keys and this gives nothing;
    // the watch then goes on to its next read.
    const auto parameters = FriendMatchFromLobbyData(lobby.lobbyData, data_.gamePlayParameters);
    if (!parameters)
        return;
    log::Debug("Go to GamePlay");
    // Stopped before the scene opens: a second answer then fails the IsRunning test, and the watch
    // can no longer resume polling.
    inviterWatch_.Stop();
    data_.gamePlayParameters = *parameters;
    LoadGamePlay();
}

// With an interval of 5, full is 10: the fill goes 0, 0.1 and so on up to 1.0 in one-second steps,
// and the panel hides at 11 s. It runs apart from the watch, which lasts until 15 s.
void MatchMakingManager::ShowInvintationSanding() {
    Call(screen_.showSending);
    sendingPanel_.Stop();
    auto t = std::make_shared<int>(0);
    sendingPanel_ = scheduler_.Start(0, [this, t]() -> std::optional<double> {
        const int full = 2 * settings_.findLobbyInterval;
        if (*t > full) {
            Call(screen_.hideSending);
            return std::nullopt;
        }
        Call(screen_.setSendingFill, static_cast<float>(*t) / static_cast<float>(full));
        ++*t;
        return 1.0;
    });
    routines_.Add(sendingPanel_);
}

}  // namespace chess
