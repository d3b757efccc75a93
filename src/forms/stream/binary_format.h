// Value tags of the binary stream. Internal to the stream library.
#pragma once

#include <cstdint>

namespace forms::stream::tag {

inline constexpr std::uint8_t End = 0x00;  // end of properties, children, set, list
inline constexpr std::uint8_t Int8 = 0x02;
inline constexpr std::uint8_t Int16 = 0x03;
inline constexpr std::uint8_t Int32 = 0x04;
inline constexpr std::uint8_t Int64 = 0x05;
inline constexpr std::uint8_t Float = 0x06;    // IEEE double, little-endian
inline constexpr std::uint8_t String = 0x07;   // 32-bit length, then the bytes
inline constexpr std::uint8_t Ident = 0x08;    // short string
inline constexpr std::uint8_t False = 0x09;
inline constexpr std::uint8_t True = 0x0A;
inline constexpr std::uint8_t Set = 0x0B;      // short strings up to an empty one
inline constexpr std::uint8_t List = 0x0C;     // String values up to End

inline constexpr std::uint32_t kMaxStringLength = 1u << 20;

}  // namespace forms::stream::tag
