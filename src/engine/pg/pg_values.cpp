/*
 * Describes columns from PostgreSQL type names and converts values between server text and the
 * engine's variant. The kind chosen by describeType decides how valueFromText parses, while
 * valueToText goes by the alternative the variant holds. Text that fails to parse is kept as
 * Unreadable and written back unchanged, so an odd value survives a round trip. Dates travel as
 * day counts from 0001-01-01 and times as milliseconds since midnight. Nothing here keeps state
 * between calls.
 */
#include "engine/pg/pg_values.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace engine::pg {

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The numbers in "name(a,b)".
void typeArgs(const std::string& t, int& a, int& b) {
    // Zero means "not given", which describeType relies on for types without parentheses.
    a = b = 0;
    const auto open = t.find('(');
    if (open == std::string::npos) return;
    // The two-number form is tried first: "numeric(10,2)" gives 10 and 2, while "character
    // varying(40)" fails it and leaves 40 and 0.
    std::sscanf(t.c_str() + open, "(%d,%d)", &a, &b) == 2 || std::sscanf(t.c_str() + open, "(%d)", &a);
}

// Days since 0001-01-01 for a proleptic Gregorian date.
std::int32_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 31 for
    // April. For 0001-01-01 the year becomes 0 and doy 306, which the final - 306 brings to day 0.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // 0001-01-01 is day 0
}

// Inverse of daysFromCivil. Day 0 becomes 306, giving yoe 0, doy 306 and mp 10, hence January 1 of
// year 1.
void civilFromDays(std::int32_t z, int& y, int& m, int& d) {
    z += 306;
    // Subtracting 146096 first makes the division round down for negative z, so doe stays within 0
    // to 146096.
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 does not run into the next
    // year too early.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

bool parseDate(const std::string& s, Date& out) {
    int y, m, d;
    // "infinity" and years beyond 9999 are refused here, and valueFromText then keeps the text as
    // Unreadable.
    if (std::sscanf(s.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || y < 1 || y > 9999) return false;
    out.days = daysFromCivil(y, m, d);
    return true;
}

bool parseTime(const char* s, Time& out) {
    int h = 0, mi = 0;
    double sec = 0;
    // Hours and minutes are enough; missing seconds count as 0.
    if (std::sscanf(s, "%d:%d:%lf", &h, &mi, &sec) < 2) return false;
    // The 0.5 rounds to the nearest millisecond: "10:00:01.2346" gives 36001235.
    out.msecs = static_cast<std::int32_t>(((h * 60 + mi) * 60) * 1000 + sec * 1000 + 0.5);
    return true;
}

std::string formatTime(std::int32_t msecs) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", msecs / 3600000, msecs / 60000 % 60,
                  msecs / 1000 % 60, msecs % 1000);
    return buf;
}

std::string formatDate(std::int32_t days) {
    int y, m, d;
    civilFromDays(days, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string hexDecode(const std::string& s) {
    // bytea output in hex form: "\x0a1b..."
    std::string out;
    // Text without the hex prefix is passed through as it stands.
    if (!startsWith(s, "\\x")) return s;
    for (std::size_t i = 2; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<char>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::string hexEncode(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out = "\\x";
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up and can index digits.
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace

ColumnDesc describeType(const std::string& t) {
    ColumnDesc c;
    int a, b;
    typeArgs(t, a, b);
    // Must be tested before "character", which is a prefix of "character varying" and would make
    // every such column fixed-length.
    if (startsWith(t, "character varying") || startsWith(t, "varchar")) {
        c.kind = ColumnKind::Text;
        c.size = a > 0 ? a : 0;
        if (c.size == 0) {  // unbounded varchar: a memo
            c.kind = ColumnKind::Blob;
            c.blobSubtype = BlobSubtype::Memo;
        }
    } else if (startsWith(t, "character") || startsWith(t, "bpchar")) {
        c.kind = ColumnKind::Text;
        c.size = a > 0 ? a : 1;
        c.fixed = true;
    } else if (t == "text") {
        c.kind = ColumnKind::Blob;
        c.blobSubtype = BlobSubtype::Memo;
    } else if (t == "date") {
        c.kind = ColumnKind::Date;
    } else if (startsWith(t, "time without") || t == "time" || startsWith(t, "time(")) {
        // "time with time zone" matches none of these spellings; it falls through to Other and is
        // carried as plain text.
        c.kind = ColumnKind::Time;
    } else if (startsWith(t, "timestamp")) {
        c.kind = ColumnKind::TimeStamp;
    } else if (t == "boolean") {
        c.kind = ColumnKind::Logical;
    } else if (t == "smallint") {
        c.kind = ColumnKind::Int16;
        c.length = 2;
    } else if (t == "integer") {
        c.kind = ColumnKind::Int32;
        c.length = 4;
    } else if (t == "bigint") {
        c.kind = ColumnKind::Int64;
        c.length = 8;
    } else if (t == "double precision" || t == "real") {
        c.kind = ColumnKind::Float;
    } else if (t == "money") {
        c.kind = ColumnKind::Money;
    } else if (startsWith(t, "numeric")) {
        // For this kind size holds the scale: numeric(10,2) gives precision 10 and size 2, and a
        // bare numeric gives 0 for both.
        c.kind = ColumnKind::Bcd;
        c.precision = a;
        c.size = b;
    } else if (t == "bytea") {
        c.kind = ColumnKind::Blob;
        c.blobSubtype = BlobSubtype::Other;
    } else {
        // Types such as uuid or json end here, and valueFromText returns their text as a string.
        c.kind = ColumnKind::Other;
    }
    return c;
}

// Null has no form here, so the caller must handle it first. Empty text is Unreadable for numbers,
// dates and times but an empty string for text columns.
Value valueFromText(const ColumnDesc& c, const std::string& s) {
    char* end = nullptr;
    switch (c.kind) {
        case ColumnKind::Int16:
        case ColumnKind::UInt16:
        case ColumnKind::Int32:
        case ColumnKind::UInt32:
        case ColumnKind::AutoInc32:
        case ColumnKind::Int64:
        case ColumnKind::UInt64: {
            const long long v = std::strtoll(s.c_str(), &end, 10);
            // Both tests are needed: the first catches text with no number at all, the second
            // leftovers, as in "12x".
            if (end == s.c_str() || *end) return Unreadable{s};
            return static_cast<std::int64_t>(v);
        }
        case ColumnKind::Float:
        case ColumnKind::Money:
        case ColumnKind::Bcd: {
            const double v = std::strtod(s.c_str(), &end);
            if (end == s.c_str() || *end) return Unreadable{s};
            return v;
        }
        case ColumnKind::Logical:
            if (s == "t") return true;
            if (s == "f") return false;
            return Unreadable{s};
        case ColumnKind::Date: {
            Date d;
            if (!parseDate(s, d)) return Unreadable{s};
            return d;
        }
        case ColumnKind::Time: {
            Time t;
            if (!parseTime(s.c_str(), t)) return Unreadable{s};
            return t;
        }
        case ColumnKind::TimeStamp: {
            Date d;
            Time t;
            const auto blank = s.find(' ');
            // Both halves must parse; "infinity" has no blank and so stays Unreadable.
            if (blank == std::string::npos || !parseDate(s.substr(0, blank), d) ||
                !parseTime(s.c_str() + blank + 1, t))
                return Unreadable{s};
            return DateTime{d.days, t.msecs};
        }
        case ColumnKind::Blob:
            if (c.blobSubtype == BlobSubtype::Memo) return s;
            return Bytes{hexDecode(s)};
        case ColumnKind::Bytes:
        case ColumnKind::VarBytes:
            return Bytes{hexDecode(s)};
        default:
            return s;
    }
}

std::optional<std::string> valueToText(const Value& v) {
    struct Visitor {
        // Null is nullopt rather than an empty string, which is a value of its own.
        std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
        std::optional<std::string> operator()(const std::string& s) const { return s; }
        std::optional<std::string> operator()(std::int64_t i) const { return std::to_string(i); }
        std::optional<std::string> operator()(double d) const {
            char buf[64];
            // 17 significant digits let a double be read back exactly; 0.1 is written as
            // 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", d);
            return std::string(buf);
        }
        std::optional<std::string> operator()(bool b) const { return std::string(b ? "t" : "f"); }
        std::optional<std::string> operator()(Date d) const { return formatDate(d.days); }
        std::optional<std::string> operator()(Time t) const { return formatTime(t.msecs); }
        std::optional<std::string> operator()(DateTime dt) const {
            return formatDate(dt.days) + " " + formatTime(dt.msecs);
        }
        std::optional<std::string> operator()(const Bytes& b) const { return hexEncode(b.data); }
        std::optional<std::string> operator()(const Unreadable& u) const { return u.text; }
    };
    return std::visit(Visitor{}, v);
}

std::int32_t sqlStateCode(const std::string& sqlState) {
    const std::string five = sqlState.substr(0, 5);
    bool digits = !five.empty();
    for (char ch : five) digits = digits && std::isdigit(static_cast<unsigned char>(ch));
    // Base 10 is given explicitly, so the leading zero in "08006" does not mean octal; the result
    // is 8006.
    if (digits) return static_cast<std::int32_t>(std::strtol(five.c_str(), nullptr, 10));
    std::int32_t code = 0;
    for (char ch : five) {
        const int digit = std::isdigit(static_cast<unsigned char>(ch))
                              ? ch - '0'
                              : std::toupper(static_cast<unsigned char>(ch)) - 'A' + 10;
        // "40P01" has the digits 4, 0, 25, 0, 1 and yields 6750865. Five base-36 digits stay below
        // 36^5 = 60466176, so the result fits in 32 bits. A character outside the range counts as
        // 0.
        code = code * 36 + (digit >= 0 && digit < 36 ? digit : 0);
    }
    return code;
}

}  // namespace engine::pg
