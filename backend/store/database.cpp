/*
 * Reads typed values out of result rows, hands pooled connections to callers and picks the
 * database from its URL. A connection moves from the idle list, or straight from a releasing
 * thread, into a lease, whose destructor sends it back through Release. One mutex guards both the
 * idle list and the line of waiters.
 */
#include "backend/store/database.h"

#include "backend/store/pooled_database.h"
#include "backend/store/postgres_database.h"
#include "backend/store/sqlite_database.h"

namespace chess::backend {

int64_t SqlRow::Int(size_t i) const {
    const SqlValue& cell = cells.at(i);
    if (cell.kind == SqlValue::Kind::Int)
        return cell.number;
    // A number may arrive as text; stoll throws when the text does not begin with one.
    if (cell.kind == SqlValue::Kind::Text)
        return std::stoll(cell.text);
    return 0;
}

const std::string& SqlRow::Text(size_t i) const {
    // NULL reads as an empty text here; OptionalText tells the two apart.
    return cells.at(i).text;
}

std::optional<std::string> SqlRow::OptionalText(size_t i) const {
    if (IsNull(i))
        return std::nullopt;
    return Text(i);
}

Database::Lease PooledDatabase::Acquire() {
    std::unique_lock lock(mutex_);
    if (!idle_.empty() && waiters_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    Waiter self;
    waiters_.push_back(&self);
    // The predicate tests the handed-over connection itself, so a spurious wake-up goes back to
    // waiting.
    self.handedOver.wait(lock, [&] { return self.connection != nullptr; });
    return Lease(*this, std::move(self.connection));
}

void PooledDatabase::AddConnection(std::unique_ptr<SqlConnection> connection) {
    Release(std::move(connection));
}

void PooledDatabase::Release(std::unique_ptr<SqlConnection> connection) {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
        idle_.push_back(std::move(connection));
        return;
    }
    // Notified under the lock: the waiter's record lives on its stack until it wakes.
    Waiter* next = waiters_.front();
    waiters_.pop_front();
    next->connection = std::move(connection);
    next->handedOver.notify_one();
}

std::unique_ptr<Database> OpenDatabase(const std::string& url, int poolSize) {
    // An empty pool would leave Acquire waiting for a release that cannot come.
    if (poolSize < 1)
        poolSize = 1;
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.starts_with(kSqlite)) {
        return std::make_unique<SqliteDatabase>(url.substr(kSqlite.size()), poolSize);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return std::make_unique<PostgresDatabase>(url, poolSize);
    }
    throw SqlError("Unknown database URL (expected sqlite:PATH or postgresql://...)", false);
}

}  // namespace chess::backend
