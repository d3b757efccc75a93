// The field text conversions on arbitrary text, under a few regional settings: numbers, dates,
// times, booleans, the date-time formatter with an arbitrary format, and UTF-8 cutting.
// Whatever parses must be a value in range that formats and parses again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/convert.h"

using namespace data;

namespace {

constexpr std::int32_t kLastDay = 3652058;  // 9999-12-31
constexpr std::int32_t kDayMsecs = 86400000;

// Aborts in every build, unlike assert, so the fuzzer records the input as a crash.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Splits one byte into independent choices: bits 0-1 the regional style, bits 2-3 the currency
// format, bits 4-7 the negative format. 0x5A gives style 2, currency format 2 and negative format
// 5.
TFormatSettings Settings(std::uint8_t choice) {
    TFormatSettings fs;
    switch (choice & 3) {
        case 0: break;  // m/d/yy, "." decimals, 12-hour clock
        case 1:
            fs.DecimalSeparator = ",";
            fs.ThousandSeparator = ".";
            fs.DateSeparator = ".";
            fs.ShortDateFormat = "dd.mm.yyyy";
            fs.LongTimeFormat = "hh:mm:ss";
            fs.TimeAMString = fs.TimePMString = "";
            break;
        case 2:
            fs.DateSeparator = "-";
            fs.ShortDateFormat = "yyyy-mm-dd";
            fs.LongTimeFormat = "AMPM h:mm:ss";
            break;
        case 3:
            fs.DecimalSeparator = "\xC2\xB7";  // a separator of more than one byte
            fs.ThousandSeparator = "\xC2\xA0";
            fs.DateSeparator = "/";
            fs.ShortDateFormat = "d/m/yyyy";
            fs.TimeSeparator = ".";
            fs.CurrencyString = "kr";
            break;
    }
    fs.CurrencyFormat = (choice >> 2) & 3;
    fs.NegCurrFormat = (choice >> 4) & 15;
    return fs;
}

// The day must be in range and come back unchanged from its year, month and day parts.
void CheckDate(engine::Date d) {
    Require(d.days >= 0 && d.days <= kLastDay);
    int y, m, day;
    DecodeDate(d, y, m, day);
    engine::Date again;
    Require(TryEncodeDate(y, m, day, again) && again == d);
}

void CheckTime(engine::Time t) {
    Require(t.msecs >= 0 && t.msecs < kDayMsecs);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    engine::Time again;
    Require(TryEncodeTime(h, n, s, ms, again) && again == t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the settings and the second the operation; the text after them may be
    // empty.
    if (size < 2) return 0;
    const TFormatSettings fs = Settings(data[0]);
    // The low three bits choose the case, and the higher ones are left as its parameter: 3 parses
    // a 32-bit integer, 11 (8 + 3) a 64-bit one.
    const std::uint8_t op = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    // Days count from 0001-01-01 as day 0. A fixed date, not the clock, lets an input give the
    // same result on every run.
    const engine::Date today{738885};  // 2024-01-01

    switch (op % 8) {
        case 0: {
            engine::Date d;
            if (TryStrToDate(text, d, fs, today)) {
                CheckDate(d);
                (void)DateToStr(d, fs);
            }
            break;
        }
        case 1: {
            engine::Time t;
            if (TryStrToTime(text, t, fs)) {
                CheckTime(t);
                engine::Time again;
                // Asks only that the text parses again, not for the same time: a format such as
                // "hh:mm:ss" drops the milliseconds.
                Require(TryStrToTime(TimeToStr(t, fs), again, fs));
            }
            break;
        }
        case 2: {
            engine::DateTime dt;
            if (TryStrToDateTime(text, dt, fs, today)) {
                CheckDate(engine::Date{dt.days});
                CheckTime(engine::Time{dt.msecs});
                (void)DateTimeToStr(dt, fs);
            }
            break;
        }
        case 3: {
            const int bits = (op & 8) ? 64 : 32;
            std::int64_t v = 0;
            if (TryStrToInt(text, v, bits)) {
                // For 64 bits the type of v is the range, so only the narrow case needs a check.
                if (bits == 32) Require(v >= INT32_MIN && v <= INT32_MAX);
                std::int64_t again = 0;
                Require(TryStrToInt(std::to_string(v), again, bits) && again == v);
            }
            break;
        }
        case 4: {
            double v = 0;
            if (TryStrToFloat(text, v, fs)) {
                Require(std::isfinite(v));
                // 15 significant digits can round the largest magnitudes past the double range.
                double again = 0;
                // Equality is not asked for, since the text may hold fewer digits than the value.
                if (std::fabs(v) < 1e308) Require(TryStrToFloat(FloatToStrGeneral(v, fs), again, fs));
                (void)FloatToStrFixed(v, (op >> 3) % 19, fs);
                (void)FloatToStrCurrency(v, fs);
                (void)RoundToDecimals(v, (op >> 3) % 19);
            }
            break;
        }
        case 5: {
            bool b = false;
            (void)TryStrToFieldBool(text, b);
            break;
        }
        case 6: {
            // The text is the format; the value comes from its first bytes.
            std::int32_t raw[2] = {0, 0};
            // Text shorter than eight bytes leaves the rest of raw at zero.
            std::memcpy(raw, text.data(), std::min(text.size(), sizeof raw));
            // The remainder is taken before abs, so abs never gets INT32_MIN, whose positive value
            // does not fit. For that input the time becomes 73883648, and both parts stay in
            // range.
            engine::DateTime value{static_cast<std::int32_t>(std::abs(raw[0] % (kLastDay + 1))),
                                   static_cast<std::int32_t>(std::abs(raw[1] % kDayMsecs))};
            (void)FormatDateTime(text, value, fs);
            break;
        }
        case 7: {
            std::size_t n = Utf8Length(text);
            std::string cut = Utf8Left(text, n / 2);
            // Cutting must never lengthen the text, in bytes or in characters.
            Require(cut.size() <= text.size() && Utf8Length(cut) <= n);
            (void)FirstCodePoint(text);
            break;
        }
    }
    return 0;
}
