#pragma once
// PostgreSQL behind the pool, for several backend processes sharing one database. Each
// connection prepares every statement once and reuses it, so a request pays no parse or plan.

#include <string>

#include "backend/store/pooled_database.h"

namespace chess::backend {

class PostgresDatabase final : public PooledDatabase {
  public:
    PostgresDatabase(const std::string& url, int poolSize);
    SqlDialect Dialect() const override { return SqlDialect::Postgres; }
};

}  // namespace chess::backend
