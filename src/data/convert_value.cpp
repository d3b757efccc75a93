/*
 * Reads a stored value as the kind a caller needs, or as plain text. Each reader tries its own
 * kind first, then near ones it can convert, and returns nullopt for the rest, null included.
 * Strings are never parsed into numbers or dates.
 */
#include "data/convert_value.h"

#include <cmath>

#include "data/convert.h"

namespace data {

std::optional<std::int64_t> WholeOf(const engine::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (const auto* d = std::get_if<double>(&v)) {
        // The limit lies just below 2^63, about 9.22e18, so std::llround cannot overflow. Halves
        // round away from zero: 2.5 gives 3. NaN and infinity are refused.
        if (std::isfinite(*d) && std::fabs(*d) < 9.2e18) return std::llround(*d);
    }
    return std::nullopt;
}

// Large integers may lose their lowest digits, since a double holds 53 bits.
std::optional<double> FloatOf(const engine::Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<bool> BoolOf(const engine::Value& v) {
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
    return std::nullopt;
}

std::optional<engine::DateTime> DateTimeOf(const engine::Value& v) {
    if (const auto* dt = std::get_if<engine::DateTime>(&v)) return *dt;
    if (const auto* d = std::get_if<engine::Date>(&v)) return engine::DateTime{d->days, 0};
    // Day 0 with the time alone is also what TryStrToDateTime makes of a typed time.
    if (const auto* t = std::get_if<engine::Time>(&v)) return engine::DateTime{0, t->msecs};
    return std::nullopt;
}

std::optional<std::string> ContentOf(const engine::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<engine::Bytes>(&v)) return b->data;
    if (const auto* u = std::get_if<engine::Unreadable>(&v)) return u->text;
    return std::nullopt;
}

std::string AnyValueText(const engine::Value& v, const TFormatSettings& fs) {
    // std::visit needs a fitting overload for each alternative of engine::Value, so a new kind has
    // to be considered here too.
    struct Visitor {
        const TFormatSettings& fs;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return FloatToStrGeneral(d, fs); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(engine::Date d) const { return DateToStr(d, fs); }
        std::string operator()(engine::Time t) const { return TimeToStr(t, fs); }
        std::string operator()(engine::DateTime dt) const { return DateTimeToStr(dt, fs); }
        std::string operator()(const engine::Bytes& b) const { return b.data; }
        std::string operator()(const engine::Unreadable& u) const { return u.text; }
    };
    return std::visit(Visitor{fs}, v);
}

}  // namespace data
