#include "backend/store/sqlite_database.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unordered_map>

namespace chess::backend {

namespace {

// About 64 MB of write-ahead log at the default page size (the journal size limit).
constexpr int kRestartAtFrames = 16384;
// Passive checkpoints before a restart end once one copies fewer frames than this.
constexpr int kCaughtUpFrames = 256;
constexpr int kCatchUpRounds = 8;

// SQLite's own busy timeout sleeps ever longer between tries, up to 100 ms at a time, so a
// wait of a few microseconds would cost a writer tens of milliseconds: this one tries again
// every 100 microseconds, for 5 seconds.
int ShortWaits(void*, int tries) {
    constexpr int kTries = 50000;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return tries < kTries ? 1 : 0;
}

// "$12" becomes "?12": the numbered form SQLite binds by the same index.
std::string ToSqliteMarkers(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '$' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            out += '?';
        } else {
            out += sql[i];
        }
    }
    return out;
}

class SqliteConnection final : public SqlConnection {
  public:
    // lineWriter runs the batched writes; nullptr makes this connection that writer.
    SqliteConnection(const std::string& path, FifoLock& writeLock, WriteBatch& batch,
                     SqliteConnection* lineWriter)
        : writer_(writeLock), batch_(batch), lineWriter_(lineWriter ? lineWriter : this) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqlError("Cannot open the SQLite database: " + message, false);
        }
        sqlite3_busy_handler(db_, ShortWaits, nullptr);
        // wal_autocheckpoint=0: commits never checkpoint; the database's own thread does.
        RunScript(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
            "PRAGMA temp_store=MEMORY; PRAGMA wal_autocheckpoint=0;");
    }

    ~SqliteConnection() override {
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    std::vector<SqlRow> Run(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = Prepared(sql);
        // Reset and unbind however this call ends, so the cached statement is clean next time.
        struct Cleanup {
            sqlite3_stmt* s;
            ~Cleanup() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } cleanup{statement};
        for (size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const SqlValue& value = params[i];
            int rc = SQLITE_OK;
            if (value.kind == SqlValue::Kind::Int) {
                rc = sqlite3_bind_int64(statement, index, value.number);
            } else if (value.kind == SqlValue::Kind::Text) {
                rc = sqlite3_bind_text(statement, index, value.text.data(),
                                       static_cast<int>(value.text.size()), SQLITE_STATIC);
            } else {
                rc = sqlite3_bind_null(statement, index);
            }
            if (rc != SQLITE_OK)
                Fail("bind");
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                Fail("step");
            SqlRow row;
            const int columns = sqlite3_column_count(statement);
            row.cells.reserve(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_NULL:
                        row.cells.emplace_back();
                        break;
                    case SQLITE_INTEGER:
                        row.cells.emplace_back(
                            static_cast<int64_t>(sqlite3_column_int64(statement, c)));
                        break;
                    default: {
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                        const int size = sqlite3_column_bytes(statement, c);
                        row.cells.emplace_back(std::string(text ? text : "", size));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void RunScript(std::string_view sql) override {
        char* error = nullptr;
        const std::string text(sql);
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw SqlError("SQLite script failed: " + message, false);
        }
    }

    std::vector<SqlRow> RunWrite(std::string_view sql,
                                 const std::vector<SqlValue>& params) override {
        return Batched({{sql, params}});
    }

    void RunWrites(const std::vector<Statement>& statements) override { Batched(statements); }

    void BeginWrite() override {
        held_ = std::unique_lock(writer_);
        try {
            RunScript("BEGIN IMMEDIATE");
        } catch (...) {
            held_.unlock();
            throw;
        }
    }

    void Commit() override { EndWrite("COMMIT"); }
    void Rollback() override { EndWrite("ROLLBACK"); }

  private:
    std::vector<SqlRow> Batched(const std::vector<Statement>& statements) {
        WriteBatch::Job job;
        job.statements = &statements;
        return batch_.Submit(job,
                             [writer = lineWriter_](const std::vector<WriteBatch::Job*>& jobs) {
                                 writer->RunLine(jobs);
                             });
    }

    // One transaction for the line, under the write lock that interactive transactions take.
    // Every line runs on the one line writer: a connection throws its page cache away whenever
    // another one has written, so lines run on changing connections would read every page they
    // touch afresh, and the writer's turn (which every write waits for) would take far longer.
    void RunLine(const std::vector<WriteBatch::Job*>& jobs) {
        std::lock_guard lock(writer_);
        Run("BEGIN IMMEDIATE", {});
        try {
            for (WriteBatch::Job* job : jobs) {
                Run("SAVEPOINT batched_write", {});
                try {
                    for (const Statement& statement : *job->statements)
                        job->rows = Run(statement.sql, statement.params);
                } catch (const SqlError&) {
                    job->error = std::current_exception();
                    job->rows.clear();
                    Run("ROLLBACK TO batched_write", {});
                }
                Run("RELEASE batched_write", {});
            }
            Run("COMMIT", {});
        } catch (...) {
            RollbackQuietly();
            throw;
        }
    }

    // Ends a transaction that failed; the failure at hand is the one to report.
    void RollbackQuietly() noexcept { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

    void EndWrite(const char* sql) {
        try {
            RunScript(sql);
        } catch (...) {
            if (held_.owns_lock())
                held_.unlock();
            throw;
        }
        if (held_.owns_lock())
            held_.unlock();
    }

    sqlite3_stmt* Prepared(std::string_view sql) {
        auto found = statements_.find(std::string(sql));
        if (found != statements_.end())
            return found->second;
        const std::string text = ToSqliteMarkers(sql);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            Fail("prepare");
        }
        statements_.emplace(std::string(sql), statement);
        return statement;
    }

    [[noreturn]] void Fail(const char* step) {
        const int code = sqlite3_extended_errcode(db_);
        const bool conflict =
            code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
        throw SqlError(std::string("SQLite ") + step + " failed: " + sqlite3_errmsg(db_), conflict);
    }

    sqlite3* db_ = nullptr;
    FifoLock& writer_;
    WriteBatch& batch_;
    SqliteConnection* lineWriter_;
    std::unique_lock<FifoLock> held_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, int poolSize) {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    auto lineWriter = std::make_unique<SqliteConnection>(path, writeLock_, writeBatch_, nullptr);
    for (int i = 0; i < poolSize; ++i) {
        AddConnection(
            std::make_unique<SqliteConnection>(path, writeLock_, writeBatch_, lineWriter.get()));
    }
    lineWriter_ = std::move(lineWriter);
    checkpointer_ = std::thread([this, path] { Checkpoints(path); });
}

SqliteDatabase::~SqliteDatabase() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    checkpointer_.join();
}

// The restart copies what was written since the last checkpoint while every writer waits, and
// a checkpoint of a busy log takes tens of milliseconds: passive ones back to back first leave
// it only the last few milliseconds' frames.
void SqliteDatabase::CatchUp(sqlite3* db, int copiedFrames) {
    for (int round = 0; round < kCatchUpRounds; ++round) {
        int logFrames = 0;
        const int before = copiedFrames;
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                  &copiedFrames);
        if (copiedFrames - before < kCaughtUpFrames)
            return;
    }
}

void SqliteDatabase::Checkpoints(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // The connection learns that the file is in WAL mode only on its first use.
    sqlite3_busy_handler(db, ShortWaits, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA journal_size_limit=67108864", nullptr,
                 nullptr, nullptr);
    std::unique_lock lock(stopMutex_);
    for (;;) {
        // A passive checkpoint copies what it can without waiting for readers or writers. When
        // steady writes keep the log from starting over, a restarting checkpoint waits for the
        // readers once, so the log cannot grow without bound. It holds off the writers
        // meanwhile: it takes their lock, so they wait in line for it as for one another.
        int logFrames = 0;
        int copiedFrames = 0;
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                  &copiedFrames);
        if (logFrames > kRestartAtFrames) {
            lock.unlock();
            CatchUp(db, copiedFrames);
            {
                std::lock_guard writers(writeLock_);
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            }
            lock.lock();
        }
        if (stopSignal_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_; })) {
            break;
        }
    }
    sqlite3_close(db);
}

}  // namespace chess::backend
