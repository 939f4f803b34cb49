#include "matchmaking/match_making_manager.h"

#include <random>

#include "matchmaking/match_making_rules.h"
#include "platform/log/log.h"
#include "platform/random/random.h"

namespace chess {

namespace {

void Call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

template <typename... Args, typename... Values>
void Call(const std::function<void(Args...)>& hook, Values&&... values) {
    if (hook)
        hook(std::forward<Values>(values)...);
}

}  // namespace

MatchMakingManager::MatchMakingManager(Scheduler& scheduler, BackendClient& backend, GameData& data,
                                       MatchMakingSettings settings, MatchMakingScreen screen)
    : scheduler_(scheduler),
      backend_(backend),
      data_(data),
      settings_(std::move(settings)),
      screen_(std::move(screen)) {}

MatchMakingManager::~MatchMakingManager() {
    CancelMatchMaking();
    readyForFriendInvite_.Stop();
}

BackendClient::OnError MatchMakingManager::OnError() {
    // Only logged: the panels stay as they are.
    return [](const BackendError& error) { log::Debug("Error: " + error.GenerateErrorReport()); };
}

// ---- The play button and the queue

void MatchMakingManager::PlayButton() {
    // 1. A ticket may still be open: the press is ignored.
    if (!isTicketCancelled_)
        return;
    // 2. The queue's limit by rating.
    maxWaitingTime_ = MaxWaitingTime(data_.userData.rate);
    // 3. The search panel instead of invitations.
    Call(screen_.showSearchPanel);
    StopFriendRoutine();
    Call(screen_.showWaitingTime, WaitingTimeText(0));
    // 4. What the tables chose.
    data_.gamePlayParameters.multiplayerMode = multiplayerMode_;
    data_.gamePlayParameters.vsFriend = false;
    // 5.
    switch (multiplayerMode_) {
        case MultiplayerMode::GlobalClient:
            return StartMatchmaking();
        case MultiplayerMode::GlobalvsAI:
            return MatchVsGlobalAI();
        default:
            return LoadGamePlay();  // the AI on the app's own server
    }
}

void MatchMakingManager::StartMatchmaking() {
    isTicketCancelled_ = false;
    log::Debug("Submitting Ticket");
    MatchmakingTicketRequest request;
    request.queueName = kQueueName;
    request.giveUpAfterSeconds = kTicketGiveUpSeconds;
    request.region = settings_.buildRegion;
    request.latency = kTicketLatency;
    request.rate = data_.userData.rate;
    backend_.CreateMatchmakingTicket(
        request,
        [this, alive = std::weak_ptr<bool>(alive_), &backend = backend_](const std::string& id) {
            if (alive.lock())
                return OnMatchmakingTicketCreated(id);
            // The menu closed while the ticket was on its way: no search waits on it, and
            // left in the queue it would pair another player with nobody.
            backend.CancelAllMatchmakingTicketsForPlayer(
                kQueueName,
                [](int) { log::Debug("A ticket made after its search closed is cancelled."); },
                OnError());
        },
        Guarded([this](const BackendError& error) {
            OnError()(error);
            // No ticket was made: the play button works again.
            isTicketCancelled_ = true;
            cancelWhenCreated_ = false;
        }));
}

void MatchMakingManager::OnMatchmakingTicketCreated(const std::string& ticketId) {
    ticketId_ = ticketId;
    hasReadyForMatch_ = true;
    if (cancelWhenCreated_) {
        // Cancelled while the ticket was on its way: it never waits.
        cancelWhenCreated_ = false;
        CancelMatchMaking();
        return;
    }
    secondsWaited_ = 0;
    readyForMatch_ = scheduler_.Start(0, [this] { return ReadyForMatchStep(); });
    routines_.Add(readyForMatch_);
    log::Debug("Ticket created");
}

std::optional<double> MatchMakingManager::ReadyForMatchStep() {
    // 1. Nobody came in time: the AI on a server of its own.
    if (secondsWaited_ > maxWaitingTime_) {
        MatchVsGlobalAI();
        return std::nullopt;
    }
    // 2.
    Call(screen_.showWaitingTime, WaitingTimeText(secondsWaited_));
    // 3. The ticket is asked for right away and then every 7 s.
    if (secondsWaited_ % kTicketPollSeconds == 0) {
        backend_.GetMatchmakingTicket(
            kQueueName, ticketId_,
            Guarded([this](const MatchmakingTicket& ticket) { OnGetMatchmakingTicket(ticket); }),
            Guarded(OnError()));
    }
    // 4.
    ++secondsWaited_;
    return 1.0;
}

void MatchMakingManager::OnGetMatchmakingTicket(const MatchmakingTicket& ticket) {
    log::Debug("status: " + ticket.status);
    // An answer for a search already over (cancelled, or given up for the AI) starts nothing.
    if (ticket.status != "Matched" || !readyForMatch_.IsRunning())
        return;
    readyForMatch_.Stop();
    StartMatch(ticket.matchId);
}

void MatchMakingManager::StartMatch(const std::string& matchId) {
    log::Debug("Starting Match");
    backend_.GetMatch(kQueueName, matchId,
                      Guarded([this](const MatchmakingMatch& match) { OnGetMatch(match); }),
                      Guarded(OnError()));
}

void MatchMakingManager::OnGetMatch(const MatchmakingMatch& match) {
    const auto& members = match.memberEntityIds;
    log::Debug((members.empty() ? "" : members[0]) + "vs" + (members.size() < 2 ? "" : members[1]));
    GamePlayParameters& parameters = data_.gamePlayParameters;
    parameters.sessionID = match.matchId;
    parameters.address = match.serverDetails.ipv4Address;
    parameters.port = static_cast<uint16_t>(match.serverDetails.port);
    parameters.multiplayerMode = MultiplayerMode::GlobalClient;
    parameters.vsFriend = false;
    LoadGamePlay();
}

void MatchMakingManager::MatchVsGlobalAI() {
    CancelMatchMaking();
    RequestServer(
        [this](const MultiplayerServer& server) { OnRequestMultiplayerServerVsAi(server); });
}

void MatchMakingManager::RequestServer(std::function<void(const MultiplayerServer&)> onServer) {
    Random random(std::random_device{}());
    backend_.RequestMultiplayerServer(NewUuid(random), buildID_, {kPreferredServerRegion},
                                      Guarded(std::move(onServer)), Guarded(OnError()));
}

void MatchMakingManager::OnRequestMultiplayerServerVsAi(const MultiplayerServer& server) {
    GamePlayParameters& parameters = data_.gamePlayParameters;
    parameters.address = server.serverDetails.ipv4Address;
    parameters.port = static_cast<uint16_t>(server.serverDetails.port);
    parameters.sessionID = server.sessionId;
    parameters.multiplayerMode = MultiplayerMode::GlobalvsAI;
    parameters.vsFriend = false;
    LoadGamePlay();
}

void MatchMakingManager::LoadGamePlay() {
    Call(screen_.loadGamePlay);
}

void MatchMakingManager::CancelMatchMaking() {
    if (!hasReadyForMatch_) {
        // A ticket on its way is cancelled as soon as it exists.
        cancelWhenCreated_ = !isTicketCancelled_;
        return;
    }
    readyForMatch_.Stop();
    hasReadyForMatch_ = false;
    backend_.CancelAllMatchmakingTicketsForPlayer(kQueueName, Guarded([this](int) {
                                                      log::Debug("Matchmaking ticket cancelled.");
                                                      isTicketCancelled_ = true;
                                                  }),
                                                  Guarded(OnError()));
}

void MatchMakingManager::BackButton() {
    Call(screen_.hideSearchPanel);
    Call(screen_.playButtonSound);
    CancelMatchMaking();
    ReadyForInvite();
}

void MatchMakingManager::OnUnFocus() {
    CancelMatchMaking();
    StopFriendRoutine();
    Call(screen_.hideSearchPanel);
}

void MatchMakingManager::OnFocus() {
    if (backend_.IsSignedIn())
        ReadyForInvite();
}

}  // namespace chess
