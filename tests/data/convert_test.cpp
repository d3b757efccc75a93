// Texts to values and back under a day.month.year locale with "," decimals and a US locale.
#include "data/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace data {
namespace {

// Here "." separates both thousands and date parts while "," marks decimals, so code that confuses
// these roles or falls back on US settings gives a visibly different result.
TFormatSettings NorwegianLike() {
    TFormatSettings fs;
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
    fs.CurrencyString = "kr";
    fs.CurrencyFormat = 3;  // "1 kr"
    fs.NegCurrFormat = 8;   // "-1 kr"
    fs.DateSeparator = ".";
    // The "/" in a pattern stands for DateSeparator, so 5 March 2025 is shown as 05.03.2025.
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.TimeSeparator = ":";
    fs.TimeAMString = "a.m.";
    fs.TimePMString = "p.m.";
    fs.LongTimeFormat = BuildLongTimeFormat(false, true, false);
    return fs;
}

const TFormatSettings kNo = NorwegianLike();
const TFormatSettings kUs;  // m/d/yy, h:mm:ss AMPM, "$", "."

// EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
// returns one. A bad date is reported and the test goes on.
engine::Date D(int y, int m, int d) {
    engine::Date date;
    EXPECT_TRUE(TryEncodeDate(y, m, d, date)) << y << "-" << m << "-" << d;
    return date;
}

engine::Time T(int h, int m, int s = 0, int ms = 0) {
    engine::Time time;
    EXPECT_TRUE(TryEncodeTime(h, m, s, ms, time));
    return time;
}

// A fixed reference day keeps the results independent of the clock. It supplies the year when a
// text has none and anchors the window for two-digit years.
const engine::Date kToday = D(2025, 6, 15);

TEST(Calendar, KnownDaysAndRoundTrip) {
    // Day numbers count from 1 January of year 1, which is day 0.
    EXPECT_EQ(D(1, 1, 1).days, 0);
    EXPECT_EQ(D(1970, 1, 1).days, 719162);
    EXPECT_EQ(D(2000, 3, 1).days - D(2000, 2, 28).days, 2);  // 2000 is a leap year
    EXPECT_EQ(D(1900, 3, 1).days - D(1900, 2, 28).days, 1);  // 1900 is not
    engine::Date out;
    EXPECT_FALSE(TryEncodeDate(2025, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, out));
    EXPECT_FALSE(TryEncodeDate(2025, 13, 1, out));
    const int last = D(9999, 12, 31).days;
    // The step of 97 days samples the whole range in about 37,650 rounds instead of 3.6 million.
    // Each number is decoded and encoded again, and must come back unchanged.
    for (int days = 0; days <= last; days += 97) {
        int y, m, d;
        DecodeDate(engine::Date{days}, y, m, d);
        ASSERT_EQ(D(y, m, d).days, days);
    }
}

// The settings are held by pointer, so they must outlive the table; isoLike is therefore declared
// before it.
struct DateCase {
    const TFormatSettings* fs;
    const char* text;
    std::optional<engine::Date> expected;  // nullopt: not a valid date
};

TEST(DateRule, TextsUnderBothLocales) {
    engine::Date D1 = D(2025, 3, 5);
    const std::string ymd = "yyyy/mm/dd";
    TFormatSettings isoLike = kUs;
    isoLike.ShortDateFormat = ymd;
    isoLike.DateSeparator = "-";
    // The order of the parts follows ShortDateFormat, and a missing year comes from kToday.
    // Two-digit years fall in the hundred years starting 50 before kToday: with 2025 that is 1975
    // to 2074, so "75" gives 1975 and "74" gives 2074. Moving kToday to another year shifts these
    // rows.
    const DateCase cases[] = {
        {&kNo, "5.3", D1},
        {&kNo, "5.3.30", D(2030, 3, 5)},
        {&kNo, "5.3.80", D(1980, 3, 5)},
        {&kNo, "5.3.75", D(1975, 3, 5)},  // first year of the window
        {&kNo, "5.3.74", D(2074, 3, 5)},  // last year of the window
        {&kNo, "5.3.2025", D1},
        {&kNo, " 5 . 3 . 2025 . ", D1},  // blanks before parts, trailing separator
        {&kNo, "5.3.", D1},
        {&kNo, "05.03.0001", D(1, 3, 5)},  // four digits: no window
        {&kNo, "29.2.2024", D(2024, 2, 29)},
        {&kNo, "31.2.2025", std::nullopt},
        {&kNo, "29.2.2025", std::nullopt},
        {&kNo, "0.3.2025", std::nullopt},
        {&kNo, "5", std::nullopt},
        {&kNo, "", std::nullopt},
        {&kNo, "5.3.2025 x", std::nullopt},
        {&kNo, "5.3.2025.1", std::nullopt},
        {&kNo, "5/3/2025", std::nullopt},  // not this locale's separator
        {&kNo, "5.3.10000", std::nullopt},
        {&kNo, "5..3", std::nullopt},
        {&kUs, "3/5", D1},
        {&kUs, "3/5/25", D1},
        {&kUs, "12/31/1999", D(1999, 12, 31)},
        {&kUs, "13/1/2025", std::nullopt},
        {&kUs, "5.3.2025", std::nullopt},
        {&isoLike, "2025-3-5", D1},
        {&isoLike, "3-5", D1},  // two numbers without a leading day: month, day
        {&isoLike, "5-3-2025", std::nullopt},
    };
    for (const auto& c : cases) {
        // No valid date has day number -1, so a call that reports success without storing a result
        // fails the comparison below.
        engine::Date out{-1};
        const bool ok = TryStrToDate(c.text, out, *c.fs, kToday);
        EXPECT_EQ(ok, c.expected.has_value()) << "'" << c.text << "'";
        // Testing both sides avoids reading an empty optional after the check above has already
        // failed.
        if (ok && c.expected) {
            EXPECT_EQ(out.days, c.expected->days) << "'" << c.text << "'";
        }
    }
}

struct TimeCase {
    const TFormatSettings* fs;
    const char* text;
    std::optional<engine::Time> expected;
};

TEST(TimeRule, TextsUnderBothLocales) {
    // An hour alone is not a time. With a designator the hour must be 1 to 12: 12 AM becomes hour
    // 0, 12:15 PM stays at 12, and 2:30 PM becomes 14:30. Digits after the locale's decimal
    // separator are a count of milliseconds, not a fraction, so "23:59:59,5" means 5 ms and not
    // 500.
    const TimeCase cases[] = {
        {&kUs, "14", std::nullopt},
        {&kUs, "2:30 PM", T(14, 30)},
        {&kUs, "2:30pm", T(14, 30)},
        {&kUs, "PM 2:30", T(14, 30)},
        {&kUs, "12:00 AM", T(0, 0)},
        {&kUs, "12:15 PM", T(12, 15)},
        {&kUs, "0:30 AM", std::nullopt},
        {&kUs, "13:00 PM", std::nullopt},
        {&kUs, "AM 9:05 PM", std::nullopt},  // one designator only
        {&kUs, "23:59:59.999", T(23, 59, 59, 999)},
        {&kUs, " 7:05:09 ", T(7, 5, 9)},
        {&kUs, "24:00", std::nullopt},
        {&kUs, "10:60", std::nullopt},
        {&kUs, "10:30:60", std::nullopt},
        {&kUs, "10:30:", std::nullopt},
        {&kUs, "10:30x", std::nullopt},
        {&kUs, ":30", std::nullopt},
        {&kNo, "14:30", T(14, 30)},
        {&kNo, "2:30 p.m.", T(14, 30)},
        {&kNo, "2:30 PM", T(14, 30)},  // the plain designators are always understood
        {&kNo, "23:59:59,5", T(23, 59, 59, 5)},
        {&kNo, "23:59:59.5", std::nullopt},
    };
    for (const auto& c : cases) {
        engine::Time out{-1};
        const bool ok = TryStrToTime(c.text, out, *c.fs);
        EXPECT_EQ(ok, c.expected.has_value()) << "'" << c.text << "'";
        if (ok && c.expected) {
            EXPECT_EQ(out.msecs, c.expected->msecs) << "'" << c.text << "'";
        }
    }
}

TEST(DateTimeRule, DateWithOptionalTimeOrTimeAlone) {
    engine::DateTime out;
    ASSERT_TRUE(TryStrToDateTime("5.3.2025 14:30", out, kNo, kToday));
    EXPECT_EQ(out, (engine::DateTime{D(2025, 3, 5).days, T(14, 30).msecs}));
    // The date part has to end at the blank, even though the dots in "p.m." are also this locale's
    // date separator.
    ASSERT_TRUE(TryStrToDateTime("5.3 2:30 p.m.", out, kNo, kToday));
    EXPECT_EQ(out, (engine::DateTime{D(2025, 3, 5).days, T(14, 30).msecs}));
    ASSERT_TRUE(TryStrToDateTime("3/5/2025", out, kUs, kToday));
    EXPECT_EQ(out, (engine::DateTime{D(2025, 3, 5).days, 0}));
    ASSERT_TRUE(TryStrToDateTime("14:30", out, kUs, kToday));
    // A time alone leaves the day number at 0, and a date alone leaves the milliseconds at 0.
    EXPECT_EQ(out, (engine::DateTime{0, T(14, 30).msecs}));
    // The part after the date must satisfy the time rule by itself, so a bare hour fails here too.
    EXPECT_FALSE(TryStrToDateTime("3/5/2025 14", out, kUs, kToday));
    EXPECT_FALSE(TryStrToDateTime("3/5/2025x", out, kUs, kToday));
}

TEST(DateTimeFormat, ShortDateAndLongTime) {
    const engine::DateTime afternoon{D(2025, 3, 5).days, T(14, 5, 9).msecs};
    EXPECT_EQ(DateToStr(D(2025, 3, 5), kNo), "05.03.2025");
    EXPECT_EQ(DateToStr(D(2025, 3, 5), kUs), "3/5/25");
    EXPECT_EQ(DateToStr(D(1, 1, 1), kNo), "01.01.0001");
    EXPECT_EQ(TimeToStr(T(14, 5, 9), kNo), "14:05:09");
    EXPECT_EQ(TimeToStr(T(14, 5, 9), kUs), "2:05:09 PM");
    EXPECT_EQ(TimeToStr(T(0, 0, 1), kUs), "12:00:01 AM");
    EXPECT_EQ(DateTimeToStr(afternoon, kUs), "3/5/25 2:05:09 PM");
    EXPECT_EQ(DateTimeToStr({D(2025, 3, 5).days, 0}, kUs), "3/5/25");        // midnight
    // The time is left out when it is less than one whole second, not just at exact midnight.
    EXPECT_EQ(DateTimeToStr({D(2025, 3, 5).days, 999}, kNo), "05.03.2025");  // msecs only
    // Quoted text is copied as it stands, and "/" becomes the locale's separator. Here mm after
    // the year is the month and nn gives the minutes, while in the next pattern mm after h means
    // minutes.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz 'at' d", afternoon, kNo),
              "2025.03.05 14:05:09.000 at 5");
    // The designator switches h to the 12-hour clock even when it comes first, so 14 is shown as
    // 2.
    EXPECT_EQ(FormatDateTime("AMPM h:mm", afternoon, kUs), "PM 2:05");

    // What is shown reads back as the same value.
    engine::DateTime back;
    // The US text holds only "25" for the year, so reading it back relies on the window around
    // kToday. The value has no milliseconds because the long time format would drop them.
    ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(afternoon, kUs), back, kUs, kToday));
    EXPECT_EQ(back, afternoon);
    ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(afternoon, kNo), back, kNo, kToday));
    EXPECT_EQ(back, afternoon);
}

// The first argument decides whether a designator appears at all: with it false, the second call
// shows none although the other two are true. The last call shows those two giving a two-digit
// hour and a leading designator.
TEST(LongTimeFormat, BuiltFromTheClockSettings) {
    EXPECT_EQ(BuildLongTimeFormat(false, false, false), "h:mm:ss");
    EXPECT_EQ(BuildLongTimeFormat(false, true, true), "hh:mm:ss");
    EXPECT_EQ(BuildLongTimeFormat(true, false, false), "h:mm:ss AMPM");
    EXPECT_EQ(BuildLongTimeFormat(true, true, true), "AMPM hh:mm:ss");
}

TEST(NumberFormat, GeneralFixedAndCurrency) {
    EXPECT_EQ(FloatToStrGeneral(0, kNo), "0");
    EXPECT_EQ(FloatToStrGeneral(-0.0, kNo), "0");
    EXPECT_EQ(FloatToStrGeneral(1.5, kNo), "1,5");
    EXPECT_EQ(FloatToStrGeneral(-2.5, kUs), "-2.5");
    // The sum is stored as roughly 0.30000000000000004; limiting the output to 15 digits hides the
    // error.
    EXPECT_EQ(FloatToStrGeneral(0.1 + 0.2, kUs), "0.3");  // 15 significant digits
    EXPECT_EQ(FloatToStrGeneral(100, kUs), "100");
    EXPECT_EQ(FloatToStrGeneral(1e20, kUs), "1E20");
    EXPECT_EQ(FloatToStrGeneral(1.5e-7, kNo), "1,5E-7");
    // This number has 18 digits before the decimal point, more than the 15 kept, so it is rounded
    // and shown with an exponent.
    EXPECT_EQ(FloatToStrGeneral(123456789012345678.0, kUs), "1.23456789012346E17");

    // The nearest double to 2.675 lies slightly below it, so rounding the exact binary value would
    // give 2.67.
    EXPECT_EQ(FloatToStrFixed(2.675, 2, kNo), "2,68");  // half away from zero, as written
    EXPECT_EQ(FloatToStrFixed(-2.675, 2, kUs), "-2.68");
    // A value that rounds to zero loses its sign.
    EXPECT_EQ(FloatToStrFixed(-0.001, 2, kUs), "0.00");
    // The carry runs through all the nines and lengthens the integer part by one digit.
    EXPECT_EQ(FloatToStrFixed(999.995, 2, kUs), "1000.00");
    EXPECT_EQ(FloatToStrFixed(0.5, 0, kUs), "1");
    EXPECT_EQ(FloatToStrFixed(1234567.5, 2, kUs), "1234567.50");

    // Currency text is grouped by ThousandSeparator, while the fixed format above is not.
    EXPECT_EQ(FloatToStrCurrency(1234.5, kUs), "$1,234.50");
    EXPECT_EQ(FloatToStrCurrency(-1234.5, kUs), "($1,234.50)");
    EXPECT_EQ(FloatToStrCurrency(1234567.5, kNo), "1.234.567,50 kr");
    EXPECT_EQ(FloatToStrCurrency(-5, kNo), "-5,00 kr");
    EXPECT_EQ(FloatToStrCurrency(12, kNo), "12,00 kr");
    // PlaceCurrency takes finished digits and the sign separately. The last two numbers are the
    // positive and the negative layout, and just the one matching the sign is used: these two
    // calls differ only in the negative layout.
    EXPECT_EQ(PlaceCurrency("1", true, "$", 0, 12), "$ -1");
    EXPECT_EQ(PlaceCurrency("1", true, "$", 0, 15), "(1 $)");
    EXPECT_EQ(PlaceCurrency("1", false, "$", 2, 0), "$ 1");

    EXPECT_DOUBLE_EQ(RoundToDecimals(1.23456, 4), 1.2346);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-1.00005, 4), -1.0001);
}

TEST(IntegerText, PrefixesSignsAndLimits) {
    // The bits field sets the range, so 2147483648 fails at 32 and passes at 64. Leading blanks
    // are accepted and trailing ones are not. A sign goes before the hex prefix, as in "-$1F" for
    // -31. Hex digits do not wrap to negative: "$FFFFFFFF" is 4294967295 and is refused at 32
    // bits.
    struct Case {
        const char* text;
        int bits;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"-5", 32, -5},
        {"$1F", 32, 31},
        {"x1f", 32, 31},
        {"X1F", 32, 31},
        {"0x1F", 32, 31},
        {"0X1f", 32, 31},
        {"-$1F", 32, -31},
        {"  +42", 32, 42},
        {"007", 32, 7},
        {"12 ", 32, std::nullopt},
        {" ", 32, std::nullopt},
        {"", 32, std::nullopt},
        {"-", 32, std::nullopt},
        {"$", 32, std::nullopt},
        {"0x", 32, std::nullopt},
        {"1.5", 32, std::nullopt},
        {"- 5", 32, std::nullopt},
        {"$G", 32, std::nullopt},
        {"2147483647", 32, 2147483647LL},
        {"-2147483648", 32, -2147483648LL},
        {"2147483648", 32, std::nullopt},
        {"2147483648", 64, 2147483648LL},
        {"$FFFFFFFF", 32, std::nullopt},
        {"9223372036854775807", 64, INT64_MAX},
        {"-9223372036854775808", 64, INT64_MIN},
        {"9223372036854775808", 64, std::nullopt},
        {"99999999999999999999999", 64, std::nullopt},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so a success that leaves the output untouched is noticed.
        std::int64_t out = 12345;
        const bool ok = TryStrToInt(c.text, out, c.bits);
        EXPECT_EQ(ok, c.expected.has_value()) << "'" << c.text << "' bits " << c.bits;
        if (ok && c.expected) {
            EXPECT_EQ(out, *c.expected) << "'" << c.text << "'";
        }
    }
}

TEST(FloatText, LocaleSeparatorSignAndExponent) {
    // Blanks are accepted on both sides here, unlike for integers. The decimal separator may come
    // first or last but needs at least one digit beside it. Thousand separators are refused, and
    // so is "1e999", which is too large for a double, instead of becoming infinity.
    struct Case {
        const TFormatSettings* fs;
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {&kNo, "1,5", 1.5},
        {&kNo, "-1,5E3", -1500},
        {&kNo, " +2e-2 ", 0.02},
        {&kNo, ",5", 0.5},
        {&kNo, "3,", 3},
        {&kNo, "1.5", std::nullopt},
        {&kNo, "1.000,5", std::nullopt},
        {&kNo, "1E", std::nullopt},
        {&kNo, "", std::nullopt},
        {&kNo, ",", std::nullopt},
        {&kNo, "1,5,", std::nullopt},
        {&kNo, "abc", std::nullopt},
        {&kUs, "1.5", 1.5},
        {&kUs, "1,5", std::nullopt},
        {&kUs, "1,000", std::nullopt},
        {&kUs, "1e999", std::nullopt},
        {&kUs, "--1", std::nullopt},
    };
    for (const auto& c : cases) {
        double out = -99;
        const bool ok = TryStrToFloat(c.text, out, *c.fs);
        EXPECT_EQ(ok, c.expected.has_value()) << "'" << c.text << "'";
        if (ok && c.expected) {
            EXPECT_DOUBLE_EQ(out, *c.expected) << "'" << c.text << "'";
        }
    }
}

TEST(BooleanText, BeginningsOfFalseAndTrue) {
    // Any non-empty beginning of "true" or "false" counts, in either case. The empty text begins
    // both words and is refused, and blanks are not trimmed.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"t", true},           {"TR", true},       {"true", true},
        {"f", false},          {"FALSE", false},   {"fa", false},
        {"yes", std::nullopt}, {"", std::nullopt}, {"truex", std::nullopt},
        {" t", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        bool out = false;
        const bool ok = TryStrToFieldBool(text, out);
        EXPECT_EQ(ok, expected.has_value()) << "'" << text << "'";
        if (ok && expected) {
            EXPECT_EQ(out, *expected) << "'" << text << "'";
        }
    }
}

TEST(Utf8, CountsAndCutsCodePoints) {
    // Each of these letters takes two bytes in UTF-8, so the text has 6 bytes but 3 code points.
    // Cutting after 3 bytes would split the second letter.
    EXPECT_EQ(Utf8Length("æøå"), 3u);
    EXPECT_EQ(Utf8Left("æøåxyz", 3), "æøå");
    // A limit beyond the end returns the whole text.
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
    EXPECT_EQ(FirstCodePoint(","), U',');
    // The two bytes C2 A0 encode one code point, so reading just the first byte would give the
    // wrong character.
    EXPECT_EQ(FirstCodePoint("\xC2\xA0"), U'\u00A0');
}

}  // namespace
}  // namespace data
