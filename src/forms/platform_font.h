// The desktop's font families for the names stored in window descriptions.
#pragma once

#include <string>

namespace forms {

// The family used for a stored font name: the name itself when the desktop has it, else,
// for "MS Sans Serif", the documented fallback "DejaVu Sans" (docs/platform.md).
std::string ResolveFontFamily(const std::string& storedName);

}  // namespace forms
