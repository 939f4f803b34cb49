/*
 * Runs the store's SQL on PostgreSQL through libpq. A statement is prepared the first time its
 * text is seen on a connection and afterwards run by name, with its parameters sent as text and
 * the result cells turned back into SqlValue. RunWrites instead queues a whole transaction in
 * pipeline mode and then reads the answers in the same order. Prepared names live in the server's
 * session, so the places that reset the connection also clear the name cache. Failures leave as
 * SqlError, with unique key violations marked as conflicts.
 */
#include "backend/store/postgres_database.h"

#include <libpq-fe.h>

#include <cstring>
#include <memory>
#include <unordered_map>

namespace chess::backend {

namespace {

// Type numbers of PostgreSQL's integer types, as its catalogue gives them.
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
// The SQLSTATE for a unique violation; it sets the conflict flag of SqlError.
constexpr const char* kUniqueViolation = "23505";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresConnection final : public SqlConnection {
  public:
    explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            // PQconnectdb answers null only when it cannot allocate the connection object, so
            // there is no message to ask for then.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            // A constructor that throws gets no destructor call, so the connection is freed here,
            // after its message was copied.
            PQfinish(conn_);
            conn_ = nullptr;
            throw SqlError("Cannot connect to PostgreSQL: " + message, false);
        }
        RunScript("SET client_min_messages = warning");
    }

    ~PostgresConnection() override { PQfinish(conn_); }

    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& params) override {
        const std::string& name = Prepared(sql, params.size());
        // The pointers in values lead into texts and params, so both must live until the call has
        // returned.
        std::vector<std::string> texts;
        std::vector<const char*> values;
        Bind(params, texts, values);
        Result result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                                     values.data(), nullptr, nullptr, 0));
        Check(result.get(), "statement");
        std::vector<SqlRow> rows;
        const int count = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        rows.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            SqlRow row;
            row.cells.reserve(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                // Asked first because PQgetvalue answers an empty string for NULL as well.
                if (PQgetisnull(result.get(), r, c)) {
                    row.cells.emplace_back();
                    continue;
                }
                const char* text = PQgetvalue(result.get(), r, c);
                const Oid type = PQftype(result.get(), c);
                // Other types stay text, including NUMERIC, which SUM over a BIGINT column yields;
                // SqlRow::Int parses such a cell when asked.
                if (type == kInt8 || type == kInt4 || type == kInt2) {
                    row.cells.emplace_back(static_cast<int64_t>(std::strtoll(text, nullptr, 10)));
                } else {
                    row.cells.emplace_back(
                        std::string(text, static_cast<size_t>(PQgetlength(result.get(), r, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void RunScript(std::string_view sql) override {
        const std::string text(sql);
        Result result(PQexec(conn_, text.c_str()));
        Check(result.get(), "script");
    }

    std::vector<SqlRow> RunWrite(std::string_view sql,
                                 const std::vector<SqlValue>& params) override {
        // Outside a transaction block PostgreSQL runs a single statement as its own transaction,
        // so Run is already atomic.
        return Run(sql, params);
    }

    void RunWrites(const std::vector<Statement>& statements) override {
        // Preparing talks to the server on its own, so it happens before the pipeline opens.
        std::vector<std::string> names;
        for (const Statement& statement : statements) {
            names.push_back(Prepared(statement.sql, statement.params.size()));
        }
        if (PQenterPipelineMode(conn_) != 1) {
            throw SqlError("PostgreSQL pipeline failed: " + std::string(PQerrorMessage(conn_)),
                           false);
        }
        // Pipeline mode takes only the extended query protocol, so even BEGIN and COMMIT go
        // through PQsendQueryParams.
        bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
        for (size_t i = 0; i < statements.size() && sent; ++i) {
            // These may end with each turn of the loop: libpq copies the values into its send
            // buffer before the call returns.
            std::vector<std::string> texts;
            std::vector<const char*> values;
            Bind(statements[i].params, texts, values);
            sent = PQsendQueryPrepared(conn_, names[i].c_str(), static_cast<int>(values.size()),
                                       values.data(), nullptr, nullptr, 0);
        }
        sent = sent && PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        sent = sent && PQpipelineSync(conn_);
        // One result (then a null) per command, then the sync. After a failure the server
        // skips the rest, COMMIT included, and the transaction waits for a ROLLBACK.
        std::string failure;
        bool conflict = false;
        if (sent) {
            // The extra two are BEGIN and COMMIT: three statements give five commands to read.
            for (size_t i = 0; i < statements.size() + 2; ++i) {
                while (PGresult* result = PQgetResult(conn_)) {
                    const ExecStatusType status = PQresultStatus(result);
                    // Only the first error is kept; the commands skipped after it report an
                    // aborted pipeline, not a fatal error.
                    if (status == PGRES_FATAL_ERROR && failure.empty()) {
                        failure = PQresultErrorMessage(result);
                        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
                        conflict = state && std::strcmp(state, kUniqueViolation) == 0;
                    }
                    PQclear(result);
                }
            }
            Result sync(PQgetResult(conn_));
            if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
                failure = "the pipeline lost its place";
                sent = false;
            }
        } else {
            failure = PQerrorMessage(conn_);
        }
        PQexitPipelineMode(conn_);
        if (!sent || PQstatus(conn_) != CONNECTION_OK) {
            // The connection's state is unknown: start it afresh for the next request.
            PQreset(conn_);
            statements_.clear();
            throw SqlError("PostgreSQL pipeline failed: " + failure, false);
        }
        if (!failure.empty()) {
            // Without this the connection would return to the pool inside a failed transaction and
            // refuse the next request's statements.
            RunScript("ROLLBACK");
            throw SqlError("PostgreSQL statement failed: " + failure, conflict);
        }
    }

    void BeginWrite() override { RunScript("BEGIN"); }
    void Commit() override { RunScript("COMMIT"); }
    // When Check has already reconnected, the status is good again and ROLLBACK meets a session
    // without a transaction, which PostgreSQL answers with a warning and not an error.
    void Rollback() override {
        // A broken connection has no transaction left to roll back.
        if (PQstatus(conn_) == CONNECTION_OK)
            RunScript("ROLLBACK");
    }

  private:
    // Parameters in PostgreSQL's text form; a null pointer is SQL NULL.
    static void Bind(const std::vector<SqlValue>& params, std::vector<std::string>& texts,
                     std::vector<const char*>& values) {
        // Sized in full before any pointer is taken: growing texts later would move its strings
        // and leave values dangling.
        texts.assign(params.size(), {});
        values.assign(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].kind == SqlValue::Kind::Int) {
                texts[i] = std::to_string(params[i].number);
                values[i] = texts[i].c_str();
            } else if (params[i].kind == SqlValue::Kind::Text) {
                values[i] = params[i].text.c_str();
            }
        }
    }

    // Names come from the cache size: s0, s1 and so on. They cannot collide, as entries are only
    // ever cleared together, along with the session that knew them. The returned reference
    // survives later insertions but not a clear, so RunWrites copies the names.
    const std::string& Prepared(std::string_view sql, size_t paramCount) {
        auto found = statements_.find(std::string(sql));
        if (found != statements_.end())
            return found->second;
        std::string name = "s";
        name += std::to_string(statements_.size());
        const std::string text(sql);
        Result result(
            PQprepare(conn_, name.c_str(), text.c_str(), static_cast<int>(paramCount), nullptr));
        // Throws before the name is stored, so a statement that failed to prepare is tried again
        // next time.
        Check(result.get(), "prepare");
        return statements_.emplace(text, std::move(name)).first->second;
    }

    void Check(PGresult* result, const char* step) {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return;
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const bool conflict = state && std::strcmp(state, kUniqueViolation) == 0;
        // Copied before the reset below, which replaces the connection's error text.
        std::string message = PQerrorMessage(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The server went away: reconnect so the next request on this connection can work.
            PQreset(conn_);
            statements_.clear();
        }
        throw SqlError(std::string("PostgreSQL ") + step + " failed: " + message, conflict);
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> statements_;
};

}  // namespace

// Connects the whole pool at once. If one connection fails, its SqlError leaves the constructor
// and those already added are closed with the base class.
PostgresDatabase::PostgresDatabase(const std::string& url, int poolSize) {
    for (int i = 0; i < poolSize; ++i) {
        AddConnection(std::make_unique<PostgresConnection>(url));
    }
}

}  // namespace chess::backend
