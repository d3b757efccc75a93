/*
 * Finds the message for an engine status in steps from specific to general. statusText looks for
 * the exact status in kTexts, then for its high byte in categoryText, and finally prints the
 * number in hex. A status without its own entry therefore still gets a usable message.
 */
#include <cstdio>

#include "engine/engine.h"
#include "engine/text_util.h"

namespace engine {

namespace {

struct StatusTextEntry {
    Status status;
    const char* text;
};

// Scanned from the top, so the first entry for a status wins.
constexpr StatusTextEntry kTexts[] = {
    {kCannotLoadEngine, "Cannot load the database engine."},
    {kEngineNotStarted, "The database engine has not been started."},
    {kNoPriorRow, "At beginning of table."},
    {kNoNextRow, "At end of table."},
    {kRowGone, "The record has been deleted by another user."},
    {kCorruptTable, "Corrupt table or not a database file."},
    {kKeyViolation, "Key violation."},
    {kConstraintFailed, "A check constraint of the table refused the record."},
    {kRequiredMissing, "Field value required."},
    {kRecordLocked, "Record locked by another user."},
    {kRowChangedBehind, "Record changed by another user."},
    {kTableLocked, "Table is opened exclusively by another user."},
    {kTableBusy, "Table is busy: another program is writing to it."},
    {kTableReadOnly, "Table is read only."},
    {kInsufficientRights, "Insufficient table rights for operation. Password required."},
    {kNotConnected, "Not connected to the database."},
    {kLoginFailed, "Login failed: wrong user name or password."},
    {kNoSuchAlias, "Unknown database alias."},
    {kNoSuchTable, "Table does not exist."},
    {kEndOfErrorStack, "No more errors."},
    {kInvalidParameter, "Invalid parameter."},
    {kConfigError, "Invalid engine configuration file."},
    {kUnknownDriver, "Driver not known to the engine."},
    {kIoError, "Operating system input or output error."},
    {kServerError, "General SQL error."},
    {kAlreadyStarted, "The database engine is already started."},
};

// Returns nullptr for a category without a text, which sends statusText on to the hex form.
// Category 0x26 shares the integrity text because kKeyViolation is 0x2601.
const char* categoryText(std::uint8_t cat) {
    switch (cat) {
        case 0x21: return "Engine environment error.";
        case 0x22: return "End of data.";
        case 0x23: return "Data corruption.";
        case 0x26:
        case 0x27: return "Integrity violation.";
        case 0x28: return "Lock conflict.";
        case 0x29: return "Insufficient rights.";
        case 0x2A: return "Not found.";
        case 0x2B: return "Invalid request.";
        case 0x2C: return "Configuration error.";
        case 0x2D: return "Driver error.";
        case 0x2E: return "Operating system or server error.";
        default: return nullptr;
    }
}

}  // namespace

std::string Engine::statusText(Status status) const {
    for (const auto& e : kTexts)
        if (e.status == status) return e.text;
    // Success gives an empty text. Without this test kOk, which has no entry above, would come out
    // as "Engine error $0000."
    if (status == kOk) return {};
    // An unlisted 0x2899 becomes "Lock conflict.", while 0x3001 has no category text and becomes
    // "Engine error $3001."
    if (const char* t = categoryText(category(status))) return t;
    char buf[40];
    std::snprintf(buf, sizeof buf, "Engine error $%.4X.", static_cast<unsigned>(status));
    return cutUtf8(buf, 128);
}

}  // namespace engine
