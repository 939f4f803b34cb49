#pragma once
// The thin SQL layer under the store: a pool of connections to one database, each running
// statements with bound parameters only. SQL text is written once with $1, $2, ... markers and
// runs unchanged on both databases; the SQLite connection maps the markers to its own form.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace chess::backend {

// A bound parameter or a result cell: no value (SQL NULL), a whole number or a text.
struct SqlValue {
    enum class Kind { Null, Int, Text };
    Kind kind = Kind::Null;
    int64_t number = 0;
    std::string text;

    SqlValue() = default;
    SqlValue(int64_t value) : kind(Kind::Int), number(value) {}
    SqlValue(std::string value) : kind(Kind::Text), text(std::move(value)) {}
    SqlValue(const char* value) : kind(Kind::Text), text(value) {}
};

// One result row; cells in the order of the SELECT list.
struct SqlRow {
    std::vector<SqlValue> cells;

    bool IsNull(size_t i) const { return cells.at(i).kind == SqlValue::Kind::Null; }
    int64_t Int(size_t i) const;
    const std::string& Text(size_t i) const;
    std::optional<std::string> OptionalText(size_t i) const;
};

// A database failure. `conflict` marks the violation of a unique key, which callers turn into
// "already taken" answers; everything else is an internal error.
class SqlError : public std::runtime_error {
  public:
    SqlError(const std::string& what, bool conflict)
        : std::runtime_error(what), conflict_(conflict) {}
    bool IsConflict() const { return conflict_; }

  private:
    bool conflict_;
};

enum class SqlDialect { Sqlite, Postgres };

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    // Runs one statement; answers its rows (none for statements without a result).
    virtual std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& params) = 0;
    // Runs one statement that writes, atomically on its own (no round trips for BEGIN and
    // COMMIT); SQLite takes its write lock for it.
    virtual std::vector<SqlRow> RunWrite(std::string_view sql,
                                         const std::vector<SqlValue>& params) = 0;
    // Runs writing statements in order as one transaction: all or none. PostgreSQL sends them
    // in one round trip (a pipeline); SQLite runs them under one take of its write lock.
    struct Statement {
        std::string_view sql;
        std::vector<SqlValue> params;
    };
    virtual void RunWrites(const std::vector<Statement>& statements) = 0;
    // Runs several statements without parameters (schema changes only).
    virtual void RunScript(std::string_view sql) = 0;
    // Opens a transaction that writes (SQLite takes its write lock at once).
    virtual void BeginWrite() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

// Owns the connections. Acquire blocks while every connection is in use.
class Database {
  public:
    virtual ~Database() = default;
    virtual SqlDialect Dialect() const = 0;

    class Lease {
      public:
        Lease(Database& owner, std::unique_ptr<SqlConnection> connection)
            : owner_(&owner), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (connection_)
                owner_->Release(std::move(connection_));
        }
        SqlConnection* operator->() const { return connection_.get(); }
        SqlConnection& operator*() const { return *connection_; }

      private:
        Database* owner_;
        std::unique_ptr<SqlConnection> connection_;
    };

    virtual Lease Acquire() = 0;

  protected:
    virtual void Release(std::unique_ptr<SqlConnection> connection) = 0;
};

// Runs body in one write transaction: commits when it returns, rolls back when it throws.
template <typename Body>
auto InWriteTransaction(SqlConnection& connection, Body&& body) -> decltype(body()) {
    connection.BeginWrite();
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            connection.Commit();
        } else {
            auto result = body();
            connection.Commit();
            return result;
        }
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

// Opens "sqlite:PATH" or "postgresql://..." with poolSize connections; throws SqlError when the
// database cannot be reached or the URL has neither form.
std::unique_ptr<Database> OpenDatabase(const std::string& url, int poolSize);

}  // namespace chess::backend
