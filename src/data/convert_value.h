// Reading a stored value in the kind a field needs. Values arrive from tables that other
// tools may have written, so each reader accepts the neighbouring kinds and reports the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/sysutils.h"
#include "engine/value.h"

namespace data {

std::optional<std::int64_t> WholeOf(const engine::Value& v);
std::optional<double> FloatOf(const engine::Value& v);
std::optional<bool> BoolOf(const engine::Value& v);
std::optional<engine::DateTime> DateTimeOf(const engine::Value& v);
// Text and memo content: strings, bytes and unreadable text as they are.
std::optional<std::string> ContentOf(const engine::Value& v);

// A plain text for any value, by its own kind (null: empty).
std::string AnyValueText(const engine::Value& v, const TFormatSettings& fs = FormatSettings());

}  // namespace data
