// The values a row holds, one per column.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

struct Date {  // days since 0001-01-01 (that day is 0), proleptic Gregorian
    std::int32_t days = 0;
    bool operator==(const Date&) const = default;
};
struct Time {  // milliseconds since midnight
    std::int32_t msecs = 0;
    bool operator==(const Time&) const = default;
};
struct DateTime {
    std::int32_t days = 0;
    std::int32_t msecs = 0;
    bool operator==(const DateTime&) const = default;
};
struct Bytes {  // binary content (blobs, byte columns)
    std::string data;
    bool operator==(const Bytes&) const = default;
};
// A stored value the engine could not read in its column's kind (a foreign tool wrote it).
// It is shown as its text but never written back unless the user replaces it.
struct Unreadable {
    std::string text;
    bool operator==(const Unreadable&) const = default;
};

// Null is std::monostate. Text and memos are std::string (UTF-8); whole numbers int64_t;
// floats, money and BCD double; logicals bool.
using Value = std::variant<std::monostate, std::string, std::int64_t, double, bool, Date, Time,
                           DateTime, Bytes, Unreadable>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace engine
