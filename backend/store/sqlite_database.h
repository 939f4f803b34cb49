#pragma once
// SQLite behind the pool: one file in WAL mode with synchronous=NORMAL (a commit is durable once
// the write-ahead log reaches the disk at a checkpoint; a power cut loses at most the last
// commits, never the file). Readers run side by side; writers take one in-process lock, so
// they queue on it instead of polling SQLite's busy handler.

#include <mutex>
#include <string>

#include "backend/store/pooled_database.h"

namespace chess::backend {

class SqliteDatabase final : public PooledDatabase {
  public:
    SqliteDatabase(const std::string& path, int poolSize);
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }

  private:
    std::mutex writeMutex_;
};

}  // namespace chess::backend
