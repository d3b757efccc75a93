// Base exceptions and the user's regional formats. No Qt.
#pragma once

#include <exception>
#include <string>

namespace data {

// Every failure of the system is an Exception with a class name and a message.
// The constructor records where it was raised (for the failed-start report).
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    virtual const char* ClassName() const { return "Exception"; }
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // Code address at which the exception was raised (nullptr when unknown).
    const void* RaiseAddress() const { return raiseAddress_; }

private:
    std::string message_;
    const void* raiseAddress_ = nullptr;
};

#define QUORVER_EXCEPTION_CLASS(Name, Base)                           \
    class Name : public Base {                                        \
    public:                                                           \
        using Base::Base;                                             \
        const char* ClassName() const override { return #Name; }      \
    }

QUORVER_EXCEPTION_CLASS(EAbort, Exception);
QUORVER_EXCEPTION_CLASS(EConvertError, Exception);

// printf-style formatting of the system's message templates ("%s", "%d", "%g", "%.4x").
std::string Format(const char* templ, ...) __attribute__((format(printf, 1, 2)));

// The user's regional settings; read at start and whenever the desktop announces a change.
// "/" and ":" in the formats stand for DateSeparator and TimeSeparator.
struct TFormatSettings {
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string CurrencyString = "$";
    int CurrencyFormat = 0;     // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;      // the 16 negative forms, 0 "($1)" ...
    int CurrencyDecimals = 2;
    std::string DateSeparator = "/";
    std::string ShortDateFormat = "m/d/yy";
    std::string TimeSeparator = ":";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string LongTimeFormat = "h:mm:ss AMPM";
};

// Builds the long time format: "h" or "hh", ":mm:ss", and with a 12-hour clock "AMPM"
// before (followed by a blank) or after (preceded by a blank) the time.
std::string BuildLongTimeFormat(bool twelveHour, bool leadingZero, bool designatorFirst);

// The formats in force. The forms layer fills them from the desktop's locale.
TFormatSettings& FormatSettings();

}  // namespace data
