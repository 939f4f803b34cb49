// Rated matches against the AI played inside the app: the app sends the whole game, the
// backend replays it with the match server's referee and stores what a hosted match server
// would store. The app holds no key that writes results.
#include "backend/accounts/crypto.h"
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"
#include "backend/games/game_rules.h"
#include "backend/games/held_results.h"
#include "match/game_record.h"
#include "match/in_app_game_replay.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

// Replays of one game when the player's record changes under it.
constexpr int kAttempts = 3;

void RefuseGame(httplib::Response& res, const std::string& reason) {
    log::Debug("Refused an in-app game: " + reason);
    SendError(res, {400, "GameRefused", "The game cannot be stored: " + reason + "."});
}

void StoreGame(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto body = AuthorizedBody(ctx, req, res, Allow::PlayerOnly, accountId);
    if (!body)
        return;
    std::string member;
    const auto game = ReadGameRecord(*body, member);
    if (!game)
        return InvalidParameter(res, member);

    // One game is stored once: the digest covers the player and everything the game says.
    const std::string gameHash = TokenHash(accountId + "\n" + WriteGameRecord(*game).dump());
    if (ctx.store.IsGameStored(gameHash))
        return SendError(res, {409, "GameAlreadyStored", "This game is stored already."});

    std::string error;
    const auto rules = LoadGameRules(ctx.settings.balanceDir, error);
    if (!rules) {
        log::Debug("Error: the game's rules cannot be read: " + error);
        return SendError(res, {500, "InternalError", "The backend failed; try again later."});
    }
    const auto account = ctx.store.FindAccount(accountId);
    if (!account)
        return SendError(res, {404, "AccountNotFound", "No account has this id."});
    const int64_t now = ctx.now();
    GameResultSave outcome = GameResultSave::RecordChanged;
    // A write to the player's record between the read and the store (another game, a hosted
    // match) makes the results stale: the game is replayed on the new record.
    for (int attempt = 0; attempt < kAttempts && outcome == GameResultSave::RecordChanged;
         ++attempt) {
        // The player's rating record and squad as the store keeps them, never as the app
        // claims them.
        const InAppGamePlayer player{accountId, ReadStoredPlayerRecord(ctx.store, accountId),
                                     NewPlayerRecord{rules->newPlayerProgressData, rules->startRate,
                                                     rules->newPlayerSquad, rules->newPlayerStock},
                                     account->displayName};
        HeldResults results(ctx.store, accountId);
        if (auto reason = ReplayInAppGame(*rules, *game, player, results,
                                          [now] { return now * 1'000'000; })) {
            return RefuseGame(res, *reason);
        }
        outcome = results.Commit(gameHash, now, player.stored);
    }
    if (outcome == GameResultSave::AlreadyStored)
        return SendError(res, {409, "GameAlreadyStored", "This game is stored already."});
    if (outcome == GameResultSave::RecordChanged) {
        log::Debug("In-app game not stored: the player's record kept changing");
        return SendError(res, {503, "TryAgain", "The player's record is changing; send again."});
    }
    json stored = json::object();
    for (const Statistic& stat : ctx.store.GetStatistics(accountId, {"Rate", "Wins", "Losses"}))
        stored[stat.name] = stat.value;
    SendJson(res, {{"statistics", std::move(stored)}});
}

}  // namespace

void AddGameRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Post(PlayerRoute("/games"), Bind(ctx, StoreGame));
}

}  // namespace chess::backend
