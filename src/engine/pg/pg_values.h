// Conversions between the server's text forms and the engine's values.
#pragma once

#include <optional>
#include <string>

#include "engine/engine.h"

namespace engine::pg {

// Column kind (and sizes) for a type as format_type() spells it, e.g. "character varying(40)".
ColumnDesc describeType(const std::string& formattedType);

// The value of a column of kind desc from the server's text form.
Value valueFromText(const ColumnDesc& desc, const std::string& text);
// The server's text form of a value (std::nullopt for null).
std::optional<std::string> valueToText(const Value& value);

// Server error codes (SQLSTATE, five characters) as a 32-bit number: the number itself when
// all five are digits ("23505" -> 23505), else read in base 36.
std::int32_t sqlStateCode(const std::string& sqlState);

}  // namespace engine::pg
