#pragma once
// The AI's display name, drawn from the AI name table.

#include <string>

#include "data/records.h"
#include "platform/random/random.h"

namespace chess {

// One of the table's names (its keys), uniformly; empty, with a log line, for an empty table.
std::string DrawAIName(const AINames& names, Random& random);

}  // namespace chess
