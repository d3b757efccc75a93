/*
 * Compares, folds, trims and shortens text. Case folding touches ASCII letters only and ignores
 * the locale, and the cutting functions move their cut to a character boundary so that valid UTF-8
 * stays valid.
 */
#include "engine/text_util.h"

#include <cctype>

namespace engine {

namespace {
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string toUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string cutUtf8(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[n] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's first byte, so the result may be shorter than maxBytes.
    std::size_t n = maxBytes;
    while (n > 0 && isContinuation(text[n])) --n;
    text.resize(n);
    return text;
}

std::string fitContext(std::string text) {
    constexpr std::size_t kMax = 128;
    if (text.size() <= kMax) return text;
    // Keeps the end of the text: at most 125 bytes after the three dots.
    std::size_t start = text.size() - (kMax - 3);
    while (start < text.size() && isContinuation(text[start])) ++start;
    return "..." + text.substr(start);
}

std::string significantPassword(const std::string& password) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < password.size(); ++i) {
        // Counts characters by their first bytes and cuts before the 256th.
        if ((static_cast<unsigned char>(password[i]) & 0xC0) != 0x80 && ++chars > 255)
            return password.substr(0, i);
    }
    return password;
}

}  // namespace engine
