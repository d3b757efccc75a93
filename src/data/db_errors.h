// The database exceptions and the composition of engine error messages.
#pragma once

#include <string>
#include <vector>

#include "data/sysutils.h"
#include "engine/status.h"

namespace data {

class TComponent;

QUORVER_EXCEPTION_CLASS(EDatabaseError, Exception);
QUORVER_EXCEPTION_CLASS(ENoResultSet, EDatabaseError);

class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(std::string message, std::vector<engine::ErrorEntry> errors)
        : EDatabaseError(std::move(message)), errors_(std::move(errors)) {}
    const char* ClassName() const override { return "EDBEngineError"; }
    const std::vector<engine::ErrorEntry>& Errors() const { return errors_; }

private:
    std::vector<engine::ErrorEntry> errors_;
};

// Raises EDatabaseError: "%s: %s" with the component's name when it has one, else the text.
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);

// The source of engine texts for composing a message; the real engine, or a fake in tests.
struct EngineTexts {
    virtual ~EngineTexts() = default;
    virtual std::string StatusText(engine::Status status) const = 0;
    virtual engine::ErrorEntry ErrorEntry(int n) const = 0;  // status 0 ends the stack
};

// Builds the EDBEngineError for status s; sessionActive tells whether the default session
// (the engine) is running.
EDBEngineError MakeEngineError(engine::Status s, bool sessionActive, const EngineTexts& texts);

// Status check: success when the low 16 bits are zero, else raises the engine error.
void Check(engine::Status status);

}  // namespace data
