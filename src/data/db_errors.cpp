/*
 * Turns engine status codes into exceptions whose text a user can read. Check is the entry point:
 * it lets success pass, puts the wait pointer back and throws what MakeEngineError composes. That
 * function walks the engine's error stack through the EngineTexts interface, keeping the entries
 * for the exception and gathering trimmed, distinct lines for its message.
 */
#include "data/db_errors.h"

#include <cstdio>

#include "data/classes.h"
#include "data/dbtables.h"
#include "engine/engine.h"

namespace data {

namespace {

// Pads to at least four hex digits, so status 0x21 gives "0021".
std::string Hex4(engine::Status s) {
    char text[8];
    std::snprintf(text, sizeof text, "%.4X", static_cast<unsigned>(s));
    return text;
}

// Cuts spaces and control characters (codes below 33) from both ends; the unsigned cast keeps
// bytes from 128 up from counting as negative and being cut.
std::string TrimControls(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) < 33) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) < 33) --end;
    return text.substr(begin, end - begin);
}

void AddLine(std::vector<std::string>& lines, const std::string& text) {
    std::string line = TrimControls(text);
    if (line.empty()) return;
    for (const auto& existing : lines)
        if (SameText(existing, line)) return;
    lines.push_back(std::move(line));
}

struct RealEngineTexts : EngineTexts {
    std::string StatusText(engine::Status status) const override {
        return engine::Engine::instance().statusText(status);
    }
    engine::ErrorEntry ErrorEntry(int n) const override {
        return engine::Engine::instance().errorEntry(n);
    }
};

}  // namespace

void DatabaseError(const std::string& message, const TComponent* component) {
    if (component && !component->Name().empty())
        throw EDatabaseError(component->Name() + ": " + message);
    throw EDatabaseError(message);
}

EDBEngineError MakeEngineError(engine::Status s, bool sessionActive, const EngineTexts& texts) {
    std::vector<engine::ErrorEntry> entries;
    // Without a running session the error stack is not read; the message carries just the code.
    if (!sessionActive && s != engine::kAlreadyStarted) {
        std::string message =
            "An error occurred while attempting to initialize the database engine (error $" +
            Hex4(s) + ")";
        entries.push_back({s, 0, message});
        return EDBEngineError(message, std::move(entries));
    }

    std::vector<std::string> lines;
    std::string own = texts.StatusText(s);
    entries.push_back({s, 0, own});
    // For a general server error the status's own text stays out of the message but remains the
    // first entry.
    if (s != engine::kServerError) AddLine(lines, own);
    for (int n = 1;; ++n) {
        engine::ErrorEntry entry = texts.ErrorEntry(n);
        if (entry.status == 0 || entry.status == engine::kEndOfErrorStack) break;
        entries.push_back(entry);
        if (entry.serverCode == 0 && s != engine::kServerError)
            AddLine(lines, texts.StatusText(entry.status));
        AddLine(lines, entry.context);
        if (n > 1000) break;  // a misbehaving driver must not keep us here
    }

    std::string message;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) message += "\r\n";
        message += lines[i];
    }
    // Reached when each text was empty or blank, so the exception still says something.
    if (message.empty()) message = "Engine error $" + Hex4(s);
    return EDBEngineError(message, std::move(entries));
}

void Check(engine::Status status) {
    if (status == engine::kOk) return;
    // Restored before the throw, since the failed call may have left the wait pointer showing.
    if (TUserInterface* ui = UserInterface())
        if (ui->CurrentPointer() == TUserInterface::Pointer::SqlWait)
            ui->SetPointer(TUserInterface::Pointer::Default);
    throw MakeEngineError(status, SessionStarted(), RealEngineTexts());
}

}  // namespace data
