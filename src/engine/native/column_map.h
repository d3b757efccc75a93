// How a column's declared SQLite type becomes an engine column kind (docs/engine.md lists it).
#pragma once

#include <string>

#include "engine/engine.h"

namespace engine::native {

// Kind, blob subtype, size, precision and length for a declared type such as "VARCHAR(40)";
// name, required and readOnly are left for the caller.
ColumnDesc columnForDeclaredType(const std::string& declaredType);

}  // namespace engine::native
