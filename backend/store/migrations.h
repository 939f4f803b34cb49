#pragma once
// The schema, as numbered migrations applied in order at start. A database remembers the last
// one it applied in schema_migrations; a new version of the backend only appends migrations.

#include "backend/store/database.h"

namespace chess::backend {

// Applies every migration the database has not seen yet, each in its own transaction.
void Migrate(Database& database);

}  // namespace chess::backend
