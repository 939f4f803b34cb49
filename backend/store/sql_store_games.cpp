// The results of games played inside the app and replayed by the backend.
#include "backend/store/sql_store.h"

namespace chess::backend {

bool SqlStore::SaveGameResult(const GameResultRecord& result) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        // The hash first: a game sent again finds it and writes nothing.
        if (connection
                ->Run(
                    "INSERT INTO stored_games (game_hash, account_id, created_at) VALUES ($1, $2, "
                    "$3) ON CONFLICT (game_hash) DO NOTHING RETURNING game_hash",
                    {result.gameHash, result.accountId, result.createdAt})
                .empty()) {
            return false;
        }
        for (const auto& [key, value] : result.userData) {
            connection->Run(
                "INSERT INTO user_data (account_id, data_key, data_value, updated_at) VALUES ($1, "
                "$2, $3, $4) ON CONFLICT (account_id, data_key) DO UPDATE SET data_value = "
                "excluded.data_value, updated_at = excluded.updated_at",
                {result.accountId, key, value, result.createdAt});
        }
        for (const Statistic& stat : result.statistics) {
            connection->Run(
                "INSERT INTO statistics (account_id, name, value) VALUES ($1, $2, $3) "
                "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value",
                {result.accountId, stat.name, stat.value});
        }
        for (const auto& [name, body] : result.events) {
            connection->Run(
                "INSERT INTO events (account_id, name, body, created_at) VALUES ($1, $2, $3, $4)",
                {result.accountId, name, body, result.createdAt});
        }
        return true;
    });
}

bool SqlStore::IsGameStored(const std::string& gameHash) {
    auto connection = database_->Acquire();
    return !connection->Run("SELECT 1 FROM stored_games WHERE game_hash = $1", {gameHash}).empty();
}

}  // namespace chess::backend
