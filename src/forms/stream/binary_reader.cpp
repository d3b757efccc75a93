/*
 * Rebuilds an ObjectNode tree from a binary stream by recursive descent. ReadBinary checks the
 * signature and hands the remaining bytes to a Reader, whose single cursor only moves forward.
 * ReadObject takes class name, name, properties and children in that order, calling itself for
 * each child. Malformed input ends in Invalid, which throws, so the caller never receives a partly
 * built tree.
 */
#include <cmath>
#include <cstring>

#include "forms/stream/binary_format.h"
#include "forms/stream/component_tree.h"

namespace forms::stream {
namespace {

[[noreturn]] void Invalid() { throw FormatError("Invalid stream format"); }

// Every read checks the bytes left first, so no input can read past the end.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ == size_; }
    std::uint8_t Byte() {
        if (pos_ >= size_) Invalid();
        return data_[pos_++];
    }
    std::uint8_t Peek() const {
        if (pos_ >= size_) Invalid();
        return data_[pos_];
    }
    // Comparing with the bytes left avoids a sum that could wrap, and pos_ never passes size_, so
    // the subtraction cannot underflow. The bytes 34 12 (hex) give 0x1234.
    std::uint64_t Little(int bytes) {
        if (size_ - pos_ < static_cast<std::size_t>(bytes)) Invalid();
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t(data_[pos_ + i]) << (8 * i);
        pos_ += bytes;
        return v;
    }
    std::string Bytes(std::size_t n) {
        if (size_ - pos_ < n) Invalid();
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    // The length is one byte, so the result has 0 to 255 bytes and may be empty.
    std::string Short() { return Bytes(Byte()); }
    std::string Ident() {
        std::string s = Short();
        if (!IsIdentifier(s)) Invalid();
        return s;
    }
    std::string Long() {
        std::uint64_t n = Little(4);
        // The limit is tested before Bytes allocates, so a huge stored length costs no memory.
        if (n > tag::kMaxStringLength) Invalid();
        return Bytes(static_cast<std::size_t>(n));
    }

    Value ReadValue() {
        switch (Byte()) {
        // The narrowing cast brings the sign back: the byte 0xFF is read as 255 and becomes -1.
        case tag::Int8: return Value::Int(static_cast<std::int8_t>(Little(1)));
        case tag::Int16: return Value::Int(static_cast<std::int16_t>(Little(2)));
        case tag::Int32: return Value::Int(static_cast<std::int32_t>(Little(4)));
        case tag::Int64: return Value::Int(static_cast<std::int64_t>(Little(8)));
        case tag::Float: {
            std::uint64_t bits = Little(8);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            // Eight bytes can also encode infinities and NaN, which are refused here.
            if (!std::isfinite(d)) Invalid();
            return Value::Float(d);
        }
        case tag::String: return Value::String(Long());
        case tag::Ident: return Value::Ident(Ident());
        case tag::False: return Value::Bool(false);
        case tag::True: return Value::Bool(true);
        case tag::Set: {
            std::vector<std::string> items;
            while (Peek() != tag::End) items.push_back(Ident());
            // Consumes the End that Peek only looked at. End is 0, which is also the length byte
            // of an empty string, so a set cannot hold an empty member.
            Byte();
            return Value::Set(std::move(items));
        }
        case tag::List: {
            std::vector<std::string> items;
            while (true) {
                std::uint8_t t = Byte();
                if (t == tag::End) break;
                if (t != tag::String) Invalid();
                items.push_back(Long());
            }
            return Value::List(std::move(items));
        }
        default: Invalid();
        }
    }

    ObjectNode ReadObject(int depth) {
        // The root has depth 0, so depth 32 still passes and 33 throws. This bounds the recursion,
        // whatever the input.
        if (depth > kMaxDepth) Invalid();
        ObjectNode node;
        node.className = Ident();
        node.name = Short();
        // An object may have no name, but a class name is required.
        if (!node.name.empty() && !IsIdentifier(node.name)) Invalid();
        while (Peek() != tag::End) {
            Property p;
            p.name = Short();
            if (!IsPropertyName(p.name)) Invalid();
            p.value = ReadValue();
            node.properties.push_back(std::move(p));
        }
        // This End closes the properties and a second one closes the children, so an object with
        // neither still ends in two zero bytes.
        Byte();
        while (Peek() != tag::End) node.children.push_back(ReadObject(depth + 1));
        Byte();
        return node;
    }

private:
    // Borrowed, so the buffer must outlive the Reader.
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

bool HasSignature(const std::uint8_t* data, std::size_t size) {
    // The size is tested before memcmp, so a shorter buffer is not read.
    return data != nullptr && size >= 4 && std::memcmp(data, kSignature, 4) == 0;
}

ObjectNode ReadBinary(const std::uint8_t* data, std::size_t size) {
    if (!HasSignature(data, size)) Invalid();
    Reader r(data + 4, size - 4);
    ObjectNode root = r.ReadObject(0);
    if (!r.AtEnd()) Invalid();
    return root;
}

}  // namespace forms::stream
