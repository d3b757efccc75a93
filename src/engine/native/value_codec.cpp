#include "engine/native/value_codec.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine::native {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t unixDays(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t kUnixDaysOfDayZero = -719162;  // 0001-01-01

bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

std::string columnText(sqlite3_stmt* stmt, int col) {
    const unsigned char* t = sqlite3_column_text(stmt, col);
    int n = sqlite3_column_bytes(stmt, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n))
             : std::string();
}

Bytes blobOf(sqlite3_stmt* stmt, int col) {
    const void* p = sqlite3_column_blob(stmt, col);
    int n = sqlite3_column_bytes(stmt, col);
    if (!p || n <= 0) return Bytes{};
    return Bytes{std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))};
}

Value unreadable(sqlite3_stmt* stmt, int col) {
    if (sqlite3_column_type(stmt, col) == SQLITE_BLOB)
        return Unreadable{"(BLOB " + std::to_string(sqlite3_column_bytes(stmt, col)) + " bytes)"};
    return Unreadable{columnText(stmt, col)};
}

Value readWhole(sqlite3_stmt* stmt, int col, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER: v = sqlite3_column_int64(stmt, col); break;
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(stmt, col);
            if (d != std::floor(d) || d < -9.2e18 || d > 9.2e18) return unreadable(stmt, col);
            v = static_cast<std::int64_t>(d);
            break;
        }
        default: return unreadable(stmt, col);
    }
    if (v < lo || v > hi) return unreadable(stmt, col);
    return v;
}

}  // namespace

std::int32_t daysFromCivil(int year, int month, int day) {
    return static_cast<std::int32_t>(unixDays(year, month, day) - kUnixDaysOfDayZero);
}

void civilFromDays(std::int32_t days, int& year, int& month, int& day) {
    std::int64_t z = days + kUnixDaysOfDayZero + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

std::string formatDate(Date d) {
    int y, m, day;
    civilFromDays(d.days, y, m, day);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
    return buf;
}

std::string formatTime(Time t) {
    int ms = t.msecs;
    char buf[32];
    if (ms % 1000)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60);
    return buf;
}

std::string formatDateTime(DateTime dt) {
    return formatDate(Date{dt.days}) + " " + formatTime(Time{dt.msecs});
}

bool parseDate(std::string_view s, Date& out) {
    int y, m, d;
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    if (!digits(s, 0, 4, y) || !digits(s, 5, 2, m) || !digits(s, 8, 2, d)) return false;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
    out.days = daysFromCivil(y, m, d);
    return true;
}

bool parseTime(std::string_view s, Time& out) {
    int h, mi, sec = 0, ms = 0;
    if (s.size() < 5 || s[2] != ':' || !digits(s, 0, 2, h) || !digits(s, 3, 2, mi)) return false;
    std::size_t pos = 5;
    if (pos < s.size()) {
        if (s[pos] != ':' || !digits(s, pos + 1, 2, sec)) return false;
        pos += 3;
        if (pos < s.size()) {
            if (s[pos] != '.' || pos + 1 >= s.size()) return false;
            int scale = 100;
            for (std::size_t i = pos + 1; i < s.size(); ++i) {
                if (s[i] < '0' || s[i] > '9') return false;
                ms += (s[i] - '0') * scale;
                scale /= 10;
            }
        }
    }
    if (h > 23 || mi > 59 || sec > 59) return false;
    out.msecs = ((h * 60 + mi) * 60 + sec) * 1000 + ms;
    return true;
}

bool parseDateTime(std::string_view s, DateTime& out) {
    Date d;
    if (s.size() < 10 || !parseDate(s.substr(0, 10), d)) return false;
    Time t;
    if (s.size() == 10) {
        t.msecs = 0;
    } else if ((s[10] != ' ' && s[10] != 'T') || !parseTime(s.substr(11), t)) {
        return false;
    }
    out = DateTime{d.days, t.msecs};
    return true;
}

Value readValue(sqlite3_stmt* stmt, int col, const ColumnDesc& desc) {
    const int type = sqlite3_column_type(stmt, col);
    if (type == SQLITE_NULL) return std::monostate{};
    switch (desc.kind) {
        case ColumnKind::Date: {
            Date d;
            if (type == SQLITE_TEXT && parseDate(columnText(stmt, col), d)) return d;
            return unreadable(stmt, col);
        }
        case ColumnKind::Time: {
            Time t;
            if (type == SQLITE_TEXT && parseTime(columnText(stmt, col), t)) return t;
            return unreadable(stmt, col);
        }
        case ColumnKind::TimeStamp:
        case ColumnKind::SqlTimeStamp: {
            DateTime dt;
            if (type == SQLITE_TEXT && parseDateTime(columnText(stmt, col), dt)) return dt;
            return unreadable(stmt, col);
        }
        case ColumnKind::Logical: {
            Value v = readWhole(stmt, col, 0, 1);
            if (auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
            return v;
        }
        case ColumnKind::Int16: return readWhole(stmt, col, -32768, 32767);
        case ColumnKind::UInt16: return readWhole(stmt, col, 0, 65535);
        case ColumnKind::Int32:
        case ColumnKind::AutoInc32:
            return readWhole(stmt, col, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max());
        case ColumnKind::UInt32: return readWhole(stmt, col, 0, 4294967295LL);
        case ColumnKind::Int64:
            return readWhole(stmt, col, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max());
        case ColumnKind::UInt64:
            return readWhole(stmt, col, 0, std::numeric_limits<std::int64_t>::max());
        case ColumnKind::Float:
        case ColumnKind::Money:
        case ColumnKind::IeeeFloat:
        case ColumnKind::Bcd:
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_column_double(stmt, col);
            return unreadable(stmt, col);
        case ColumnKind::Bytes:
        case ColumnKind::VarBytes: return blobOf(stmt, col);
        case ColumnKind::Blob:
            if (desc.blobSubtype == BlobSubtype::Memo || desc.blobSubtype == BlobSubtype::FmtMemo ||
                desc.blobSubtype == BlobSubtype::ServerMemo)
                return columnText(stmt, col);
            return blobOf(stmt, col);
        case ColumnKind::Text:
        default:
            return columnText(stmt, col);
    }
}

int bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    return std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return sqlite3_bind_null(stmt, index);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(stmt, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(stmt, index, v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return sqlite3_bind_int(stmt, index, v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return sqlite3_bind_blob64(stmt, index, v.data.data(), v.data.size(),
                                           SQLITE_TRANSIENT);
            } else {
                std::string text;
                if constexpr (std::is_same_v<T, Date>) text = formatDate(v);
                else if constexpr (std::is_same_v<T, Time>) text = formatTime(v);
                else if constexpr (std::is_same_v<T, DateTime>) text = formatDateTime(v);
                else text = v.text;  // Unreadable: only written when the caller chose to
                return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            }
        },
        value);
}

}  // namespace engine::native
