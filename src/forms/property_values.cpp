/*
 * Takes typed values out of the variant that holds a property and applies them to fonts. Each
 * reader accepts only its own kind of value, without conversion, and returns false otherwise with
 * the output untouched. Callers can therefore try one reader after another, as AsColor does with a
 * name and then a number, and a false result from SetFontProperty means that the font is
 * unchanged.
 */
#include "forms/property_values.h"

#include <climits>

#include "forms/forms.h"

namespace forms::propvalues {

bool AsInt(const data::PropValue& v, int& out) {
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        // The stored number has 64 bits; one that does not fit an int is rejected, not cut.
        if (*i < INT_MIN || *i > INT_MAX) return false;
        out = static_cast<int>(*i);
        return true;
    }
    return false;
}

bool AsBool(const data::PropValue& v, bool& out) {
    if (auto* b = std::get_if<bool>(&v)) {
        out = *b;
        return true;
    }
    return false;
}

bool AsString(const data::PropValue& v, std::string& out) {
    if (auto* s = std::get_if<std::string>(&v)) {
        out = *s;
        return true;
    }
    return false;
}

bool AsIdent(const data::PropValue& v, std::string& out) {
    if (auto* s = std::get_if<data::PropIdent>(&v)) {
        out = s->name;
        return true;
    }
    return false;
}

bool AsSet(const data::PropValue& v, std::vector<std::string>& out) {
    if (auto* s = std::get_if<data::PropSet>(&v)) {
        out = s->items;
        return true;
    }
    return false;
}

bool AsColor(const data::PropValue& v, TColor& out) {
    std::string name;
    if (AsIdent(v, name)) return ColorFromIdent(name, out);
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        // The range covers signed and unsigned spellings of the same 32 bits: 2147483663 and
        // -2147483633 both give 0x8000000F, clBtnFace.
        if (*i < INT32_MIN || *i > UINT32_MAX) return false;
        out = static_cast<TColor>(static_cast<std::uint32_t>(*i));
        return true;
    }
    return false;
}

bool SetFontProperty(TFont& font, const std::string& part, const data::PropValue& v) {
    int i = 0;
    std::string s;
    std::vector<std::string> set;
    if (part == "Name" && AsString(v, s)) return font.Name = s, true;
    if (part == "Height" && AsInt(v, i)) return font.Height = i, true;
    if (part == "Size" && AsInt(v, i)) {
        // Points become pixels at the screen's resolution: 8 points at 96 pixels per inch are
        // about 10.7 pixels. The minus sign marks the result as a character height.
        font.Height = -MulDiv(i, ScreenPixelsPerInch(), 72);
        return true;
    }
    if (part == "Color") return AsColor(v, font.Color);
    if (part == "Charset") {
        // A number is taken as it is, without a check against the table; only names have to be
        // listed there.
        if (AsInt(v, i)) return font.Charset = i, true;
        if (!AsIdent(v, s)) return false;
        static const std::pair<const char*, int> charsets[] = {
            {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2},
            {"OEM_CHARSET", 255}, {"EASTEUROPE_CHARSET", 238}, {"RUSSIAN_CHARSET", 204}};
        for (auto& [n, c] : charsets)
            if (s == n) return font.Charset = c, true;
        return false;
    }
    if (part == "Style" && AsSet(v, set)) {
        // Works on a copy, so an unknown item leaves the font as it was, even after known ones.
        // The set replaces the earlier styles: an empty set clears all four.
        TFont f = font;
        f.Bold = f.Italic = f.Underline = f.StrikeOut = false;
        for (const auto& item : set) {
            if (item == "fsBold") f.Bold = true;
            else if (item == "fsItalic") f.Italic = true;
            else if (item == "fsUnderline") f.Underline = true;
            else if (item == "fsStrikeOut") f.StrikeOut = true;
            else return false;
        }
        font = f;
        return true;
    }
    return false;
}

}  // namespace forms::propvalues
