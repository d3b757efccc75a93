// Engine statuses: 16 bits, the high byte is the error category.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

using Status = std::uint16_t;

inline constexpr Status kOk = 0;

inline std::uint8_t category(Status s) { return static_cast<std::uint8_t>(s >> 8); }

// Category 0x21: the engine's environment.
inline constexpr Status kCannotLoadEngine = 0x2108;
inline constexpr Status kEngineNotStarted = 0x2109;
// Category 0x22: end of data.
inline constexpr Status kNoPriorRow = 0x2201;  // 8705
inline constexpr Status kNoNextRow = 0x2202;   // 8706
inline constexpr Status kRowGone = 0x2203;     // the row was deleted meanwhile
// Category 0x23: data corruption and invalid files.
inline constexpr Status kCorruptTable = 0x2301;
// Category 0x27: integrity.
inline constexpr Status kKeyViolation = 0x2601;
inline constexpr Status kConstraintFailed = 0x2702;  // a check constraint refused the row
inline constexpr Status kRequiredMissing = 0x2704;
// Category 0x28: locks.
inline constexpr Status kRecordLocked = 0x2801;
inline constexpr Status kRowChangedBehind = 0x2802;  // the stored row no longer holds what was read
inline constexpr Status kTableLocked = 0x2803;  // opened exclusively by another program
inline constexpr Status kTableBusy = 0x2804;    // another writer kept the file past the busy timeout
// Category 0x29: rights.
inline constexpr Status kTableReadOnly = 0x2905;
inline constexpr Status kInsufficientRights = 0x2907;  // a table password is needed
inline constexpr Status kNotConnected = 0x2908;
inline constexpr Status kLoginFailed = 0x2909;
// Category 0x2A: "not found".
inline constexpr Status kNoSuchAlias = 0x2A01;
inline constexpr Status kNoSuchTable = 0x2A04;
inline constexpr Status kEndOfErrorStack = 0x2A06;  // 10758
// Category 0x2B..0x2F: invalid requests, configuration, drivers, SQL.
inline constexpr Status kInvalidParameter = 0x2B02;
inline constexpr Status kConfigError = 0x2C01;
inline constexpr Status kUnknownDriver = 0x2D01;
inline constexpr Status kIoError = 0x2E01;
inline constexpr Status kServerError = 0x2EC4;       // 11972: the server's own error
inline constexpr Status kAlreadyStarted = 0x2F01;    // 12033

struct ErrorEntry {
    Status status = 0;
    std::int32_t serverCode = 0;
    std::string context;
};

}  // namespace engine
