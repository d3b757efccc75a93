/*
 * Flattens an ObjectNode tree into the layout that ReadBinary takes apart. WriteBinary starts the
 * buffer with the signature, then WriteObject appends each node and recurses into its children,
 * with WriteValue choosing the tag for each property. Bad names, overlong strings and too deep
 * nesting throw FormatError, and the buffer is then lost with the local Writer.
 */
#include <cstring>

#include "forms/stream/binary_format.h"
#include "forms/stream/component_tree.h"

namespace forms::stream {
namespace {

class Writer {
public:
    std::vector<std::uint8_t> out;

    void Byte(std::uint8_t b) { out.push_back(b); }
    // Lowest byte first: 0x1234 in two bytes goes out as 34 12. Higher bits that do not fit are
    // dropped, so the caller picks a sufficient width.
    void Little(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Short(const std::string& s) {
        // The length has to fit in one byte. The message quotes only the first 40 characters.
        if (s.size() > 255) throw FormatError("Name too long: " + s.substr(0, 40));
        Byte(static_cast<std::uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void Long(const std::string& s) {
        if (s.size() > tag::kMaxStringLength) throw FormatError("String too long");
        // Unlike Short, this writes its own tag, so each list entry starts with String and the
        // reader can tell it from the closing End.
        Byte(tag::String);
        Little(s.size(), 4);
        out.insert(out.end(), s.begin(), s.end());
    }
    void Ident(const std::string& s) {
        if (!IsIdentifier(s)) throw FormatError("Invalid identifier: " + s);
        Short(s);
    }

    void WriteValue(const Value& v) {
        switch (v.kind) {
        case ValueKind::Int:
            // The narrowest width that holds the number is used: 100 takes Int8, while 200 is
            // above 127 and takes Int16.
            if (v.intValue >= INT8_MIN && v.intValue <= INT8_MAX) {
                Byte(tag::Int8);
                // The unsigned form keeps the two's complement bits, so -1 is stored as FF and
                // sign-extended again on reading.
                Little(static_cast<std::uint64_t>(v.intValue), 1);
            } else if (v.intValue >= INT16_MIN && v.intValue <= INT16_MAX) {
                Byte(tag::Int16);
                Little(static_cast<std::uint64_t>(v.intValue), 2);
            } else if (v.intValue >= INT32_MIN && v.intValue <= INT32_MAX) {
                Byte(tag::Int32);
                Little(static_cast<std::uint64_t>(v.intValue), 4);
            } else {
                Byte(tag::Int64);
                Little(static_cast<std::uint64_t>(v.intValue), 8);
            }
            break;
        case ValueKind::Float: {
            std::uint64_t bits;
            // Copies the bit pattern without converting the number; Little then fixes the byte
            // order whatever the host uses.
            std::memcpy(&bits, &v.floatValue, sizeof bits);
            Byte(tag::Float);
            Little(bits, 8);
            break;
        }
        case ValueKind::String: Long(v.text); break;
        case ValueKind::Ident:
            Byte(tag::Ident);
            Ident(v.text);
            break;
        case ValueKind::Bool: Byte(v.boolValue ? tag::True : tag::False); break;
        case ValueKind::Set:
            Byte(tag::Set);
            // Ident refuses an empty member, whose zero length byte would read as the End of the
            // set.
            for (const auto& item : v.items) Ident(item);
            Byte(tag::End);
            break;
        case ValueKind::List:
            Byte(tag::List);
            for (const auto& item : v.items) Long(item);
            Byte(tag::End);
            break;
        }
    }

    void WriteObject(const ObjectNode& node, int depth) {
        if (depth > kMaxDepth) throw FormatError("Components nested too deeply");
        Ident(node.className);
        // Ident would throw on an empty name, so a nameless object gets a bare zero length
        // instead.
        if (!node.name.empty()) Ident(node.name);
        else Byte(0);
        for (const auto& p : node.properties) {
            if (!IsPropertyName(p.name)) throw FormatError("Invalid property name: " + p.name);
            Short(p.name);
            WriteValue(p.value);
        }
        // Both End bytes are written even when there are no properties or children, because the
        // reader expects the two of them.
        Byte(tag::End);
        for (const auto& child : node.children) WriteObject(child, depth + 1);
        Byte(tag::End);
    }
};

}  // namespace

std::vector<std::uint8_t> WriteBinary(const ObjectNode& root) {
    Writer w;
    w.out.assign(kSignature, kSignature + 4);
    w.WriteObject(root, 0);
    // The member of a local object is not moved implicitly on return, so without std::move the
    // buffer would be copied.
    return std::move(w.out);
}

}  // namespace forms::stream
