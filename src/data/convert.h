// Conversions between values and the texts the user reads and types, by the regional
// settings (TFormatSettings). Pure functions: no dataset, no global state except Today().
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/sysutils.h"
#include "engine/value.h"

namespace data {

// ---- calendar ----------------------------------------------------------------------------

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12
// Years 1 to 9999; false for a day the calendar lacks.
bool TryEncodeDate(int year, int month, int day, engine::Date& out);
void DecodeDate(engine::Date date, int& year, int& month, int& day);
bool TryEncodeTime(int hour, int minute, int second, int msec, engine::Time& out);
void DecodeTime(engine::Time time, int& hour, int& minute, int& second, int& msec);

// The current local date; tests pin it with OverrideToday so that two-number dates and the
// two-digit-year window do not depend on the clock.
engine::Date Today();
void OverrideToday(std::optional<engine::Date> day);

// ---- dates and times ----------------------------------------------------------------------

// Date rule: two or three numbers in the order of the short date format.
bool TryStrToDate(const std::string& text, engine::Date& out, const TFormatSettings& fs,
                  engine::Date today);
// Time rule: hour and minutes, optional seconds and milliseconds, optional designator.
bool TryStrToTime(const std::string& text, engine::Time& out, const TFormatSettings& fs);
// A date, then optionally blanks and a time; failing that, a time alone (on day 0).
bool TryStrToDateTime(const std::string& text, engine::DateTime& out, const TFormatSettings& fs,
                      engine::Date today);

// The same, raising EConvertError with the system's messages.
engine::Date StrToDate(const std::string& text, const TFormatSettings& fs = FormatSettings());
engine::Time StrToTime(const std::string& text, const TFormatSettings& fs = FormatSettings());
engine::DateTime StrToDateTime(const std::string& text,
                               const TFormatSettings& fs = FormatSettings());

// Formats with the tokens d dd m mm yy yyyy h hh n nn (m mm after an hour: minutes) s ss
// z zzz AMPM am/pm a/p, "/" and ":" for the separators, quoted text copied as it is.
std::string FormatDateTime(const std::string& format, engine::DateTime value,
                           const TFormatSettings& fs);
std::string DateToStr(engine::Date date, const TFormatSettings& fs = FormatSettings());
std::string TimeToStr(engine::Time time, const TFormatSettings& fs = FormatSettings());
// The short date, and unless the time is midnight, a blank and the long time.
std::string DateTimeToStr(engine::DateTime value, const TFormatSettings& fs = FormatSettings());

// ---- numbers -------------------------------------------------------------------------------

// General format: 15 significant digits, trailing zeros dropped, "E" notation for very large
// and very small magnitudes.
std::string FloatToStrGeneral(double value, const TFormatSettings& fs = FormatSettings());
// Fixed format: the given decimals, no grouping, no symbol.
std::string FloatToStrFixed(double value, int decimals,
                            const TFormatSettings& fs = FormatSettings());
// Currency format: currency decimals, thousands separator, symbol and negative form.
std::string FloatToStrCurrency(double value, const TFormatSettings& fs = FormatSettings());
// The currency forms with the number text already made (no sign): CurrencyFormat 0..3 and
// NegCurrFormat 0..15.
std::string PlaceCurrency(const std::string& number, bool negative, const std::string& symbol,
                          int currencyFormat, int negCurrFormat);

// Whole numbers: optional leading blanks, a sign, decimal digits or hexadecimal digits after
// $ x X 0x 0X, nothing after. bits is 32 or 64: the value must fit in that signed size.
bool TryStrToInt(const std::string& text, std::int64_t& out, int bits = 32);
// A decimal number with the locale's decimal separator, optional sign and exponent, no
// grouping; leading and trailing blanks are allowed. Infinite results are refused.
bool TryStrToFloat(const std::string& text, double& out,
                   const TFormatSettings& fs = FormatSettings());
// The beginning of "False" (tested first) or of "True", ignoring case; not empty.
bool TryStrToFieldBool(const std::string& text, bool& out);

// Rounds half away from zero to the given decimals, through the value's 15-digit text.
double RoundToDecimals(double value, int decimals);

// ---- texts ---------------------------------------------------------------------------------

// Number of code points in UTF-8 text, and the text cut to at most count code points.
std::size_t Utf8Length(const std::string& text);
std::string Utf8Left(const std::string& text, std::size_t count);
// The first code point of UTF-8 text (0 when empty).
char32_t FirstCodePoint(const std::string& text);

}  // namespace data
