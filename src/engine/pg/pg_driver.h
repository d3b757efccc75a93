// The server driver: a database on a PostgreSQL server.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace engine::pg {

// Connects for an alias of TYPE "POSTGRES". The password comes only from the caller (the
// login); it is never read from the configuration, logged or put into an argument list.
Status openDatabase(const AliasInfo& alias, const std::optional<std::string>& overrideUser,
                    const std::string& password, std::unique_ptr<Database>& db);

}  // namespace engine::pg
