/*
 * Takes one bot player from sign-in to the address of a match server, by the queue, a game against
 * the AI, or an invitation sent or accepted. RunBackendFlow drives a FlowRun on a scheduler of its
 * own and blocks until the run is done. Inside, the answer to one request starts the next, and a
 * repeating routine does the polling. Finish is the common end: it stores the target, or nothing
 * after a failure, and sets the flag that stops the loop. Polls can be answered late, so their
 * handlers first check the flags that mark a step as over.
 */
#include "app/chess-bot/backend_flow.h"

#include <algorithm>
#include <random>

#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "data/saved_texts.h"
#include "matchmaking/match_making_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/web/curl_http_transport.h"

namespace chess::bot {

namespace {

constexpr const char* kQueue = kQueueName;

// One run of a flow: each step is a backend request whose answer starts the next step, on
// this thread's scheduler; a failure logs the backend's report and ends the run with nothing.
class FlowRun {
  public:
    // The options are kept by reference, so they must outlive the run; the client gets its own
    // settings built from them.
    FlowRun(Scheduler& scheduler, const BackendFlowOptions& options)
        : options_(options),
          scheduler_(scheduler),
          client_(scheduler, Settings(options), MakeCurlHttpTransport(options.sourceAddress)) {}

    bool IsDone() const { return done_; }
    const std::optional<MatchTarget>& Target() const { return target_; }

    void Start() {
        client_.LoginWithDeviceId(
            options_.deviceId, true, [this](const SignInResult& r) { OnSignedIn(r); }, Fail());
    }

  private:
    static BackendClientSettings Settings(const BackendFlowOptions& options) {
        BackendClientSettings settings;
        settings.url = options.backendUrl;
        settings.titleId = options.titleId;
        settings.timeoutSeconds = 60;
        return settings;
    }

    // The error handler for steps the flow can't do without. Polls use handlers that only log,
    // because the next tick asks again.
    BackendClient::OnError Fail() {
        return [this](const BackendError& error) {
            log::Debug("Error: " + error.GenerateErrorReport());
            Finish(std::nullopt);
        };
    }

    // Stopping the routine comes with the end of the run, so no further tick can send a request.
    // An empty target means failure or that nobody was found in time.
    void Finish(std::optional<MatchTarget> target) {
        poll_.Stop();
        target_ = std::move(target);
        done_ = true;
    }

    // --- signing in: a display name when given, a new player's data for a new account
    void OnSignedIn(const SignInResult& result) {
        // Without a display name the renaming request is skipped. Either way, whether the account
        // is new has to be passed on, since OnNamed writes a new player's data only then.
        if (options_.displayName.empty())
            return OnNamed(result.newlyCreated);
        client_.UpdateDisplayName(
            options_.displayName, [this, fresh = result.newlyCreated] { OnNamed(fresh); }, Fail());
    }

    void OnNamed(bool newlyCreated) {
        if (!newlyCreated)
            return OnReady();
        // What the game writes for a new player: the five texts and the four statistics,
        // which the match server reads back as the player's rating record.
        GameData gameData;
        LoadGameDataOrExit(gameData);
        // The statistics are sent only after the texts are saved, and OnReady follows only after
        // both, so no match is sought before a new player's records exist.
        client_.UpdateUserData(
            WriteSavedTexts(NewPlayerRecords(gameData)),
            [this] {
                client_.UpdatePlayerStatistics(
                    {{"Rate", options_.rate}, {"Wins", 0}, {"Losses", 0}, {"EnterCount", 1}},
                    [this] { OnReady(); }, Fail());
            },
            Fail());
    }

    void OnReady() {
        log::Debug("Signed in " + client_.EntityId());
        switch (options_.flow) {
            case BackendFlow::Queue:
                return StartQueue();
            case BackendFlow::VsAI:
                return RequestServer(MultiplayerMode::GlobalvsAI,
                                     [this](MatchTarget target) { Finish(std::move(target)); });
            case BackendFlow::Invite:
                return StartInvite();
            case BackendFlow::Accept:
                return StartAccept();
        }
    }

    // The account is the signed-in player's own. The session id is passed separately because its
    // source differs: the allocated server, the match id of the queue, or the data of a lobby.
    MatchTarget TargetAt(const ServerDetails& server, const std::string& sessionId,
                         MultiplayerMode mode) const {
        MatchTarget target;
        target.host = server.ipv4Address;
        target.port = static_cast<uint16_t>(server.port);
        target.sessionId = sessionId;
        target.accountId = client_.AccountId();
        target.mode = mode;
        return target;
    }

    // Each request seeds a new generator from random_device, so the id made for it differs between
    // runs. The target goes to the given function, as accepting an invitation has more to do with
    // it than finishing.
    void RequestServer(MultiplayerMode mode, std::function<void(MatchTarget)> then) {
        Random random(std::random_device{}());
        client_.RequestMultiplayerServer(
            NewUuid(random), options_.buildId, {kPreferredServerRegion},
            [this, mode, then = std::move(then)](const MultiplayerServer& server) {
                then(TargetAt(server.serverDetails, server.sessionId, mode));
            },
            Fail());
    }

    // --- the queue: a ticket polled every 7 s, the AI on an allocated server after the limit
    void StartQueue() {
        log::Debug("Submitting Ticket");
        MatchmakingTicketRequest request;
        request.queueName = kQueue;
        request.region = options_.region;
        request.rate = options_.rate;
        client_.CreateMatchmakingTicket(
            request,
            [this](const std::string& ticketId) {
                log::Debug("Ticket created");
                ticketId_ = ticketId;
                queuedAt_ = scheduler_.Now();
                // A positive maxWaitSeconds wins; otherwise the limit follows from the player's
                // rating.
                const int limit = options_.maxWaitSeconds > 0 ? options_.maxWaitSeconds
                                                              : MaxWaitingTime(options_.rate);
                // The first poll goes out at once, the later ones on the one-second ticks that
                // ticketPollSeconds divides. With 7 and a limit of 30, polls go out at 0, 7, 14,
                // 21 and 28, and tick 31 turns to the AI. ticketPollSeconds must not be 0, as it
                // is a divisor.
                PollTicket();
                poll_ = scheduler_.Every(1.0, [this, limit] {
                    if (++waited_ > limit)
                        return FallBackToAI();
                    if (waited_ % options_.ticketPollSeconds == 0)
                        PollTicket();
                });
            },
            Fail());
    }

    void PollTicket() {
        client_.GetMatchmakingTicket(
            kQueue, ticketId_,
            [this](const MatchmakingTicket& ticket) {
                // An answer can arrive after another poll has found the match or the queue has
                // been given up. done_ alone isn't enough, because it stays false while the match
                // or the AI's server is still being fetched.
                if (done_ || queueOver_)
                    return;
                log::Debug("status: " + ticket.status);
                if (ticket.status == "Matched") {
                    log::Debug("Matched after " +
                               std::to_string(
                                   static_cast<int64_t>((scheduler_.Now() - queuedAt_) * 1000)) +
                               " ms");
                    // Set before the match is fetched, so a second poll still on its way can't
                    // start it again.
                    queueOver_ = true;
                    poll_.Stop();
                    OnMatched(ticket.matchId);
                }
            },
            [](const BackendError& error) {
                // A failed poll is tried again at the next one.
                log::Debug("Error: " + error.GenerateErrorReport());
            });
    }

    void OnMatched(const std::string& matchId) {
        log::Debug("Starting Match");
        client_.GetMatch(
            kQueue, matchId,
            [this](const MatchmakingMatch& match) {
                // The two ids are only logged; the match is played with the server and id it
                // names, whatever their number.
                if (match.memberEntityIds.size() == 2)
                    log::Debug(match.memberEntityIds[0] + "vs" + match.memberEntityIds[1]);
                Finish(TargetAt(match.serverDetails, match.matchId, MultiplayerMode::GlobalClient));
            },
            Fail());
    }

    void FallBackToAI() {
        // From here a late "Matched" is ignored. The server is requested only once the tickets are
        // cancelled, so the player doesn't stay in the queue while heading for the AI; a failed
        // cancel ends the run.
        queueOver_ = true;
        poll_.Stop();
        client_.CancelAllMatchmakingTicketsForPlayer(
            kQueue,
            [this](int) {
                log::Debug("Matchmaking ticket cancelled.");
                RequestServer(MultiplayerMode::GlobalvsAI,
                              [this](MatchTarget target) { Finish(std::move(target)); });
            },
            Fail());
    }

    // --- inviting a friend: a lobby watched until the friend writes where to meet
    void StartInvite() {
        log::Debug("Create Lobby " + options_.friendName);
        // The lobby carries both names. The friend's side finds it by searching for its own
        // display name, so friendName has to be exactly that name.
        client_.CreateLobby(
            kLobbyMaxPlayers,
            {{kInviteeKey, options_.friendName}, {kInviterKey, options_.displayName}},
            [this](const Lobby& lobby) {
                log::Debug("Lobby created!");
                lobbyId_ = lobby.lobbyId;
                // The limit becomes a number of looks at the lobby. With 60 seconds and an
                // interval of 7 that is 8 looks, and the ninth tick gives up; without a limit
                // there are 3.
                const int watches = options_.maxWaitSeconds > 0
                                        ? options_.maxWaitSeconds / options_.findLobbyInterval
                                        : 3;
                poll_ = scheduler_.Every(options_.findLobbyInterval, [this, watches] {
                    if (++waited_ > watches) {
                        log::Debug("Invitation not accepted in time");
                        return Finish(std::nullopt);
                    }
                    WatchLobby();
                });
            },
            Fail());
    }

    void WatchLobby() {
        client_.GetLobby(
            lobbyId_,
            [this](const Lobby& lobby) {
                if (done_)
                    return;
                log::Debug("Got Lobby Update as Inviter");
                const auto match = FriendMatchFromLobbyData(lobby.lobbyData, {});
                // No match in the lobby's data means that the friend hasn't written a server yet,
                // so the routine goes on watching.
                if (!match)
                    return;
                log::Debug("Go to GamePlay");
                // Only the address and port are filled in, which is all that TargetAt reads from
                // the details.
                ServerDetails server;
                server.ipv4Address = match->address;
                server.port = match->port;
                MatchTarget target = TargetAt(server, match->sessionID, match->multiplayerMode);
                target.vsFriend = match->vsFriend;
                Finish(std::move(target));
            },
            [](const BackendError& error) { log::Debug("Error: " + error.GenerateErrorReport()); });
    }

    // --- accepting: the first lobby naming this player is joined, a server requested and
    // its address written for the inviter
    void StartAccept() {
        const int limit = options_.maxWaitSeconds > 0 ? options_.maxWaitSeconds : 60;
        // The first search goes out at once. With an interval of 7 and the default limit of 60,
        // searches follow at 7, 14 and so on up to 56, and the tick at 63 gives up.
        FindInvitation();
        poll_ = scheduler_.Every(options_.findLobbyInterval, [this, limit] {
            waited_ += options_.findLobbyInterval;
            if (waited_ > limit) {
                log::Debug("No invitation came");
                return Finish(std::nullopt);
            }
            FindInvitation();
        });
    }

    void FindInvitation() {
        client_.FindLobbies(
            InvitationsFilter(options_.displayName),
            [this](const std::vector<Lobby>& lobbies) {
                // Stopping the routine doesn't recall searches that are already out. joining_
                // keeps their answers from joining a second lobby and requesting a second server.
                if (done_ || lobbies.empty() || joining_)
                    return;
                joining_ = true;
                poll_.Stop();
                log::Debug("There is Lobby!");
                // Only the first lobby found is tried; if joining fails, the run ends without a
                // target.
                client_.JoinLobby(
                    lobbies.front().connectionString,
                    [this](const std::string& lobbyId) { OnJoined(lobbyId); }, Fail());
            },
            [](const BackendError& error) { log::Debug("Error: " + error.GenerateErrorReport()); });
    }

    void OnJoined(const std::string& lobbyId) {
        log::Debug("In Lobby!");
        // The server has to exist before the lobby can name it. The inviter's watch ends when it
        // reads this data, and both then hold the same address and session.
        RequestServer(MultiplayerMode::GlobalClient, [this, lobbyId](MatchTarget target) {
            log::Debug("OnRequestMultiplayerServer");
            target.vsFriend = true;
            // Rebuilt from the target because ServerLobbyData takes a server, while RequestServer
            // hands on only the finished target.
            MultiplayerServer server;
            server.sessionId = target.sessionId;
            server.serverDetails.ipv4Address = target.host;
            server.serverDetails.port = target.port;
            client_.UpdateLobby(
                lobbyId, ServerLobbyData(server), true,
                [this, target] {
                    log::Debug("Lobby updated!");
                    Finish(target);
                },
                [this, target](const BackendError& error) {
                    // Only the message to the inviter failed; this player's server is already
                    // allocated, so the run still ends with its target.
                    log::Debug("Error: " + error.GenerateErrorReport());
                    Finish(target);
                });
        });
    }

    const BackendFlowOptions& options_;
    Scheduler& scheduler_;
    BackendClient client_;
    RoutineHandle poll_;
    std::string ticketId_;
    std::string lobbyId_;
    // Counted in the unit of the running flow: seconds in the queue and when accepting, looks at
    // the lobby when inviting. A run has just one flow, so they can share it.
    int waited_ = 0;
    double queuedAt_ = 0;     // when the ticket was created, on the scheduler's clock
    bool queueOver_ = false;  // matched, or given up for the AI
    bool joining_ = false;
    bool done_ = false;
    std::optional<MatchTarget> target_;
};

}  // namespace

std::optional<MatchTarget> RunBackendFlow(const BackendFlowOptions& options) {
    RealClock clock;
    // The run is declared last and so destroyed first, while the scheduler and clock it depends on
    // still exist.
    Scheduler scheduler(clock);
    FlowRun run(scheduler, options);
    run.Start();
    // Nothing but the backend's answers and the polling routines: sleep until either is due.
    constexpr double kIdleWaitSeconds = 1.0;
    // Start only sends the first request; the answers are handled inside RunFrame on this thread.
    // The flag is tested again before sleeping, so a run that has just finished returns without
    // another wait.
    while (!run.IsDone()) {
        scheduler.RunFrame();
        if (!run.IsDone())
            scheduler.WaitForPost(scheduler.SecondsUntilNextDue().value_or(kIdleWaitSeconds));
    }
    return run.Target();
}

}  // namespace chess::bot
