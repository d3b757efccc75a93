// The native driver: an alias of TYPE "STANDARD" is a directory (parameter "PATH"); each table
// is one SQLite file in it, table "quorv" being quorv.db.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/native/table_password.h"  // setTablePassword

namespace engine::native {

Status openDatabase(const AliasInfo& alias, OpenMode mode, ShareMode share,
                    std::unique_ptr<Database>& db);

// A database on a directory, without an alias (tools and tests).
std::unique_ptr<Database> openDirectory(const std::string& directory, OpenMode mode);

}  // namespace engine::native
