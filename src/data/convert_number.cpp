// Number texts. The C library's locale is never consulted (the GUI sets it from the
// environment): digits are made with std::to_chars / std::from_chars and the separators of
// TFormatSettings are put in by hand.
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "data/convert.h"

namespace data {
namespace {

const std::string& DecimalOf(const TFormatSettings& fs) {
    // Static, so the returned reference stays valid after the call.
    static const std::string dot = ".";
    return fs.DecimalSeparator.empty() ? dot : fs.DecimalSeparator;
}

// Meant for std::to_chars output, which has at most one "."; the separator may be longer than one
// character.
std::string ReplaceDot(const std::string& text, const std::string& separator) {
    std::string out;
    for (char c : text) {
        if (c == '.')
            out += separator;
        else
            out += c;
    }
    return out;
}

// The magnitude of value rounded half away from zero to decimals places, worked on its
// 15 significant digits: integer digits and fraction digits.
struct FixedParts {
    std::string integer;   // at least "0"
    std::string fraction;  // exactly decimals digits
    bool negative = false;
};

// Rounding on 15 decimal digits hides the binary error: 1.005 at 2 decimals gives the digits
// "1005...", the dropped digit is 5, and the result is 1.01 although the stored double lies
// slightly below 1.005. value must be finite, as text for infinity or NaN has no exponent to split
// off; the callers turn those away first.
FixedParts FixedDigits(double value, int decimals) {
    FixedParts parts;
    // Clamped to 0 to 30; a negative count could make keep wrap below.
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;
    parts.negative = std::signbit(value);
    value = std::fabs(value);
    std::string digits;  // the digit string; the point stands after `point` digits
    int point = 0;
    if (value == 0) {
        digits = "0";
        point = 1;
    } else {
        char buffer[64];
        // One digit before the point and 14 after it make the 15. The text is not zero-terminated,
        // so its end comes from res.ptr.
        auto res =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
        const std::string text(buffer, res.ptr);
        const std::size_t e = text.find('e');
        for (std::size_t i = 0; i < e; ++i)
            if (text[i] != '.') digits += text[i];
        // 123 is written "1.23000000000000e+02", so the point stands after 2 + 1 = 3 digits.
        point = std::stoi(text.substr(e + 1)) + 1;
        // 0.00123 has exponent -3 and point -2: two zeros go in front, giving "00123..." with the
        // point before the first digit.
        if (point <= 0) {
            digits.insert(0, static_cast<std::size_t>(-point), '0');
            point = 0;
        }
        // 1e20 needs 21 integer digits but has only 15, so six zeros are added.
        if (digits.size() < static_cast<std::size_t>(point))
            digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    }
    const std::size_t keep = static_cast<std::size_t>(point + decimals);
    // Guarantees that digits[keep], the first dropped digit, exists.
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    // The carry runs left over nines. 9.99 at 1 decimal keeps "99", which turns to "00"; with no
    // digit left to raise, a "1" goes in front and the point moves on, giving 10.0. The same
    // branch turns 0.7 at 0 decimals into 1.
    if (roundUp) {
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i > 0) {
            ++digits[i - 1];
        } else {
            digits.insert(0, 1, '1');
            ++point;
        }
    }
    parts.integer = digits.substr(0, static_cast<std::size_t>(point));
    parts.fraction = digits.substr(static_cast<std::size_t>(point));
    const std::size_t firstNonZero = parts.integer.find_first_not_of('0');
    parts.integer = firstNonZero == std::string::npos ? "0" : parts.integer.substr(firstNonZero);
    // A value that rounds to zero loses its sign: -0.001 at 2 decimals gives "0.00", not "-0.00".
    if (parts.integer == "0" && parts.fraction.find_first_not_of('0') == std::string::npos)
        parts.negative = false;
    return parts;
}

// Expects bare digits without a sign. A separator goes where the number of digits still to come is
// a multiple of three: "1234567" gets one before the "2" and one before the "5".
std::string Group(const std::string& integer, const std::string& separator) {
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += integer[i];
    }
    return out;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Fifteen significant digits drop binary noise, so 0.1 + 0.2 gives "0.3". Very large and very
// small values come out with an exponent: 1e15 gives "1E15".
std::string FloatToStrGeneral(double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Also catches negative zero, which would otherwise be written "-0".
    if (value == 0) return "0";
    char buffer[64];
    auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, res.ptr);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return ReplaceDot(text, DecimalOf(fs));
    // "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5"
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    // The sign is already noted in negative; a plus sign and leading zeros are dropped from the
    // exponent.
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
    const std::size_t firstNonZero = exponent.find_first_not_of('0');
    exponent = firstNonZero == std::string::npos ? "0" : exponent.substr(firstNonZero);
    return ReplaceDot(mantissa, DecimalOf(fs)) + "E" + (negative ? "-" : "") + exponent;
}

std::string FloatToStrFixed(double value, int decimals, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(value);
    const FixedParts parts = FixedDigits(value, decimals);
    std::string text = parts.negative ? "-" : "";
    text += parts.integer;
    if (!parts.fraction.empty()) text += DecimalOf(fs) + parts.fraction;
    return text;
}

std::string FloatToStrCurrency(double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return NonFinite(value);
    // The magnitude is grouped without its sign, because the place of the minus depends on
    // NegCurrFormat.
    const FixedParts parts = FixedDigits(value, fs.CurrencyDecimals);
    std::string number = Group(parts.integer, fs.ThousandSeparator);
    if (!parts.fraction.empty()) number += DecimalOf(fs) + parts.fraction;
    return PlaceCurrency(number, parts.negative, fs.CurrencyString, fs.CurrencyFormat,
                         fs.NegCurrFormat);
}

// n is the finished magnitude and s the currency text. With n "5.00" and s "$", negative format 8
// gives "-5.00 $" and 14 gives "($ 5.00)". Numbers without a case of their own are treated like 0.
std::string PlaceCurrency(const std::string& n, bool negative, const std::string& s,
                          int currencyFormat, int negCurrFormat) {
    if (!negative) {
        switch (currencyFormat) {
        case 1: return n + s;
        case 2: return s + " " + n;
        case 3: return n + " " + s;
        default: return s + n;
        }
    }
    switch (negCurrFormat) {
    case 1: return "-" + s + n;
    case 2: return s + "-" + n;
    case 3: return s + n + "-";
    case 4: return "(" + n + s + ")";
    case 5: return "-" + n + s;
    case 6: return n + "-" + s;
    case 7: return n + s + "-";
    case 8: return "-" + n + " " + s;
    case 9: return "-" + s + " " + n;
    case 10: return n + " " + s + "-";
    case 11: return s + " " + n + "-";
    case 12: return s + " -" + n;
    case 13: return n + "- " + s;
    case 14: return "(" + s + " " + n + ")";
    case 15: return "(" + n + " " + s + ")";
    default: return "(" + s + n + ")";
    }
}

// Accepts leading blanks, one sign and a "$", "x" or "0x" prefix for hexadecimal: "$FF" is 255,
// "-0x10" is -16. Trailing blanks fail. out changes only on success.
bool TryStrToInt(const std::string& text, std::int64_t& out, int bits) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing after the blanks, sign or prefix is no number.
    if (i == n) return false;
    // Any width below 64 is treated as 32 bits. The negative side reaches one further: -2147483648
    // passes, 2147483648 does not. Hexadecimal has the same limits, so "$FFFFFFFF" fails at 32
    // bits instead of becoming -1.
    const std::uint64_t limit = bits >= 64 ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 31);
    const std::uint64_t maxMagnitude = negative ? limit : limit - 1;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = base == 16                           ? HexDigit(text[i])
                          : (text[i] >= '0' && text[i] <= '9') ? text[i] - '0'
                                                               : -1;
        if (digit < 0) return false;
        // Tested before multiplying, so the product cannot overflow. At 214748364 in 32 bits a
        // further 7 passes, since (2147483647 - 7) / 10 is 214748364; an 8 fails.
        if (magnitude > (maxMagnitude - static_cast<std::uint64_t>(digit)) / base) return false;
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    }
    // Negated while unsigned, because the lowest 64-bit value has no positive counterpart in the
    // signed type.
    out =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// Rebuilds the number in the form std::from_chars reads, with "." as decimal point and no plus
// sign: with a decimal comma, " 1,5E+3 " becomes "1.5e3". Thousand separators are not accepted.
bool TryStrToFloat(const std::string& text, double& out, const TFormatSettings& fs) {
    const std::string& decimal = DecimalOf(fs);
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return false;
    const std::size_t end = text.find_last_not_of(' ') + 1;
    std::string ascii;
    std::size_t i = begin;
    auto digitsAt = [&](std::size_t& pos) {
        std::size_t count = 0;
        while (pos < end && text[pos] >= '0' && text[pos] <= '9') {
            ascii += text[pos++];
            ++count;
        }
        return count;
    };
    if (text[i] == '-') ascii += '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    std::size_t mantissaDigits = digitsAt(i);
    if (i < end && text.compare(i, decimal.size(), decimal) == 0) {
        i += decimal.size();
        ascii += '.';
        mantissaDigits += digitsAt(i);
    }
    // "5." and ".5" pass; a lone separator or a bare exponent such as "e5" does not.
    if (mantissaDigits == 0) return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ascii += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-') ascii += '-';
            ++i;
        }
        if (digitsAt(i) == 0) return false;
    }
    if (i != end) return false;
    double value = 0;
    auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Values outside the range of double, such as "1e999", fail here.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Any beginning of the two words counts, in any case: "f", "Tr", "TRUE". Empty text, "1" and words
// with blanks around them fail.
bool TryStrToFieldBool(const std::string& text, bool& out) {
    auto isBeginningOf = [&](const char* word) {
        const std::string w = word;
        if (text.empty() || text.size() > w.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != w[i]) return false;
        return true;
    };
    if (isBeginningOf("false")) {
        out = false;
        return true;
    }
    if (isBeginningOf("true")) {
        out = true;
        return true;
    }
    return false;
}

// Goes through decimal text, so the result is the double nearest to the rounded decimal: 2.675 at
// 2 decimals gives 2.68. The text uses "." whatever the settings, because std::from_chars expects
// it.
double RoundToDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const FixedParts parts = FixedDigits(value, decimals);
    std::string text = (parts.negative ? "-" : "") + parts.integer;
    if (!parts.fraction.empty()) text += "." + parts.fraction;
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

}  // namespace data
