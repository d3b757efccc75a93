/*
 * Builds each kind of Value and decides which names are valid. A factory sets the kind and the one
 * field that goes with it and leaves the others at their defaults, so the defaulted comparison is
 * not disturbed by unused fields. The name checks serve the binary reader, the writer and the text
 * parser alike, so changing them changes what all three accept.
 */
#include "forms/stream/component_tree.h"

namespace forms::stream {

Value Value::Int(std::int64_t v) {
    Value r;
    r.kind = ValueKind::Int;
    r.intValue = v;
    return r;
}
Value Value::Float(double v) {
    Value r;
    r.kind = ValueKind::Float;
    r.floatValue = v;
    return r;
}
Value Value::String(std::string v) {
    Value r;
    r.kind = ValueKind::String;
    r.text = std::move(v);
    return r;
}
Value Value::Ident(std::string v) {
    Value r;
    r.kind = ValueKind::Ident;
    r.text = std::move(v);
    return r;
}
Value Value::Bool(bool v) {
    Value r;
    r.kind = ValueKind::Bool;
    r.boolValue = v;
    return r;
}
Value Value::Set(std::vector<std::string> items) {
    Value r;
    r.kind = ValueKind::Set;
    r.items = std::move(items);
    return r;
}
Value Value::List(std::vector<std::string> items) {
    Value r;
    r.kind = ValueKind::List;
    r.items = std::move(items);
    return r;
}

// Plain ASCII ranges, so the result does not depend on the locale.
static bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
static bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

bool IsIdentifier(const std::string& s) {
    // The empty test must come before s[0] is used. The limit of 255 matches the one-byte length
    // in the binary stream.
    if (s.empty() || s.size() > 255 || !IsIdentStart(s[0])) return false;
    for (char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

bool IsPropertyName(const std::string& s) {
    // The limit covers the whole name with its dots, because it is stored as one short string.
    if (s.empty() || s.size() > 255) return false;
    std::size_t start = 0;
    while (true) {
        // Font.Name is checked as Font and then Name. After a trailing dot start equals the size,
        // which substr allows; the empty part then fails, as it does for A..B.
        std::size_t dot = s.find('.', start);
        std::string part = s.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!IsIdentifier(part)) return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

}  // namespace forms::stream
