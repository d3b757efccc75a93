// The component tree of a window description: what the text form and the binary stream
// ("TPF0") both encode. No Qt, so that the build-time compiler can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace forms::stream {

enum class ValueKind { Int, Float, String, Ident, Set, Bool, List };

// One stored property value. List holds the strings of a string list.
struct Value {
    ValueKind kind = ValueKind::Int;
    std::int64_t intValue = 0;
    double floatValue = 0;
    bool boolValue = false;
    std::string text;                 // String and Ident
    std::vector<std::string> items;   // Set members and List strings

    static Value Int(std::int64_t v);
    static Value Float(double v);
    static Value String(std::string v);
    static Value Ident(std::string v);
    static Value Bool(bool v);
    static Value Set(std::vector<std::string> items);
    static Value List(std::vector<std::string> items);
    bool operator==(const Value&) const = default;
};

struct Property {
    std::string name;  // may be dotted: Font.Name
    Value value;
    bool operator==(const Property&) const = default;
};

struct ObjectNode {
    std::string className;
    std::string name;
    std::vector<Property> properties;  // in stored order
    std::vector<ObjectNode> children;  // in creation order
    bool operator==(const ObjectNode&) const = default;
};

// Malformed input, binary or text.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
inline constexpr int kMaxDepth = 32;

// The binary stream for a tree; the tree must hold valid identifiers.
std::vector<std::uint8_t> WriteBinary(const ObjectNode& root);
// Reads a whole binary stream. Untrusted input: throws FormatError "Invalid stream format"
// on any malformed byte, truncation, nesting deeper than kMaxDepth or trailing bytes.
ObjectNode ReadBinary(const std::uint8_t* data, std::size_t size);
// true when the stream starts with the signature.
bool HasSignature(const std::uint8_t* data, std::size_t size);

// Parses the readable text form ("object Name: TClass ... end"). Throws FormatError with
// the line number on a syntax error.
ObjectNode ParseText(const std::string& text);

// Identifier rules shared by writer, reader and parser.
bool IsIdentifier(const std::string& s);
bool IsPropertyName(const std::string& s);  // identifiers joined by "."

}  // namespace forms::stream
