#pragma once
// SQLite behind the pool: one file in WAL mode with synchronous=NORMAL (a commit is durable once
// the write-ahead log reaches the disk at a checkpoint; a power cut loses at most the last
// commits, never the file). Readers run side by side; writers take one in-process lock, so
// they queue on it in turn instead of polling SQLite's busy handler, and the writes that queue
// meanwhile commit together (WriteBatch). Checkpoints (the only step
// that waits for the disk) run on a thread of their own, so no commit pays for one.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/store/fifo_lock.h"
#include "backend/store/pooled_database.h"
#include "backend/store/write_batch.h"

struct sqlite3;

namespace chess::backend {

class SqliteDatabase final : public PooledDatabase {
  public:
    SqliteDatabase(const std::string& path, int poolSize);
    ~SqliteDatabase() override;
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }

  private:
    void Checkpoints(const std::string& path);
    void CatchUp(sqlite3* db, int copiedFrames);

    FifoLock writeLock_;
    WriteBatch writeBatch_;
    std::unique_ptr<SqlConnection> lineWriter_;  // runs the batched writes of every connection
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

}  // namespace chess::backend
