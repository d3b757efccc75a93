/*
 * Counts, cuts and decodes UTF-8 text by code points instead of bytes. Continuation bytes are
 * skipped when counting, so a cut always falls before a lead byte.
 */
#include "data/convert.h"

namespace data {
namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t Utf8Length(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if (!IsContinuation(c)) ++count;
    return count;
}

std::string Utf8Left(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
        // Stops at the first byte of the code point after the last one wanted, so none is split.
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

char32_t FirstCodePoint(const std::string& text) {
    if (text.empty()) return 0;
    const auto c0 = static_cast<unsigned char>(text[0]);
    // The lead byte tells how many bytes follow.
    int extra = c0 >= 0xF0 ? 3 : c0 >= 0xE0 ? 2 : c0 >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c0 : c0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        // Text cut off within its first character gives the replacement character.
        if (static_cast<std::size_t>(i) >= text.size()) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return cp;
}

}  // namespace data
