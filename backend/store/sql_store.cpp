/*
 * Opens the store over a Database, running the migrations before the store can be used, and
 * answers for the store as a whole: its dialect, whether a trivial query succeeds, and row counts
 * per state.
 */
#include "backend/store/sql_store.h"

#include "backend/store/migrations.h"

namespace chess::backend {

SqlStore::SqlStore(std::unique_ptr<Database> database) : database_(std::move(database)) {
    Migrate(*database_);
}

std::string SqlStore::Kind() const {
    return database_->Dialect() == SqlDialect::Sqlite ? "sqlite" : "postgresql";
}

bool SqlStore::Ping() {
    try {
        auto connection = database_->Acquire();
        return !connection->Run("SELECT 1", {}).empty();
    } catch (const SqlError&) {
        return false;
    }
}

std::map<std::string, int64_t> SqlStore::CountByState(std::string_view table) {
    auto connection = database_->Acquire();
    std::map<std::string, int64_t> counts;
    // A table name cannot be a bound parameter, so it is joined into the text.
    const std::string sql = "SELECT state, COUNT(*) FROM " + std::string(table) + " GROUP BY state";
    for (const SqlRow& row : connection->Run(sql, {}))
        counts[row.Text(0)] = row.Int(1);
    return counts;
}

std::unique_ptr<Store> OpenStore(const std::string& url, int poolSize) {
    return std::make_unique<SqlStore>(OpenDatabase(url, poolSize));
}

}  // namespace chess::backend
