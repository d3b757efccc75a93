// Small text helpers shared by the engine's parts.
#pragma once

#include <string>
#include <string_view>

namespace engine {

bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toUpperAscii(std::string_view s);
std::string trimmed(std::string_view s);
// Cuts text to at most maxBytes without splitting a UTF-8 character.
std::string cutUtf8(std::string text, std::size_t maxBytes);
// Context texts are at most 128 characters; a long one keeps its end (file name tails,
// line numbers and the reason), marked with "..." in front.
std::string fitContext(std::string text);
// Passwords count with their first 255 characters (UTF-8 code points).
std::string significantPassword(const std::string& password);

}  // namespace engine
