// The regional settings read from Qt locales, and the texts the data layer makes with them.
#include "forms/locale_settings.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "data/convert.h"

namespace {

// Turns Qt locales into the data layer's format settings and checks both the single fields and the
// texts converted with them. Most tests pass their settings explicitly, so they don't depend on
// the global ones. The last test replaces the global settings and has to put them back for
// whatever runs after it. Expected dates are built by Day and compared by day number.
engine::Date Day(int y, int m, int d) {
    engine::Date date;
    // The result is not looked at, so callers must pass a valid calendar date.
    data::TryEncodeDate(y, m, d, date);
    return date;
}

TEST(LocaleSettings, NorwegianGetsDayMonthYearAndCommaDecimals) {
    const data::TFormatSettings fs = forms::FormatSettingsFromLocale(QLocale("nb_NO"));
    EXPECT_EQ(fs.DecimalSeparator, ",");
    EXPECT_EQ(fs.DateSeparator, ".");
    // The slash in the format stands for DateSeparator, so this format with "." prints 05.03.2025
    // below.
    EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(fs.TimeSeparator, ":");
    EXPECT_EQ(fs.LongTimeFormat, "hh:mm:ss");
    EXPECT_EQ(fs.CurrencyString, "kr");
    EXPECT_EQ(fs.CurrencyDecimals, 2);

    engine::Date date;
    // The reference date is fixed, so the century chosen for the two-digit year does not depend on
    // the day of the run: 80 is read as 1980.
    ASSERT_TRUE(data::TryStrToDate("5.3.80", date, fs, Day(2025, 6, 15)));
    EXPECT_EQ(date.days, Day(1980, 3, 5).days);
    EXPECT_EQ(data::DateToStr(Day(2025, 3, 5), fs), "05.03.2025");
    EXPECT_EQ(data::FloatToStrGeneral(1.5, fs), "1,5");
    // the currency text has the locale's own arrangement of symbol, blank and sign
    const QLocale nb("nb_NO");
    // Qt may use a no-break space, a narrow no-break space and a true minus sign. They become
    // plain ASCII here so that the arrangement is compared and not the kind of blank.
    auto plain = [](QString s) {
        s.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ').replace(QChar(0x2212), '-');
        return s.toStdString();
    };
    data::TFormatSettings spaced = fs;
    // Matches the plain blank that the helper above puts between thousands in Qt's text.
    spaced.ThousandSeparator = " ";
    EXPECT_EQ(data::FloatToStrCurrency(1234.5, spaced), plain(nb.toCurrencyString(1234.5)));
    EXPECT_EQ(data::FloatToStrCurrency(-1234.5, spaced), plain(nb.toCurrencyString(-1234.5)));
}

TEST(LocaleSettings, UsGetsMonthDayYearAndTwelveHourClock) {
    const data::TFormatSettings fs = forms::FormatSettingsFromLocale(QLocale("en_US"));
    EXPECT_EQ(fs.DecimalSeparator, ".");
    EXPECT_EQ(fs.ThousandSeparator, ",");
    EXPECT_EQ(fs.DateSeparator, "/");
    // The length of the year part is left open, and only the order of month and day is checked.
    EXPECT_EQ(fs.ShortDateFormat.substr(0, 4), "m/d/");
    EXPECT_EQ(fs.LongTimeFormat, "h:mm:ss AMPM");
    EXPECT_EQ(fs.TimeAMString, "AM");
    EXPECT_EQ(data::FloatToStrCurrency(1234.5, fs),
              QLocale("en_US").toCurrencyString(1234.5).toStdString());
    engine::Time time;
    ASSERT_TRUE(data::TryStrToTime("2:30 PM", time, fs));
    EXPECT_EQ(data::TimeToStr(time, fs), "2:30:00 PM");
}

TEST(LocaleSettings, OtherArrangementsOfDatesAndClocks) {
    const data::TFormatSettings ko = forms::FormatSettingsFromLocale(QLocale("ko_KR"));
    EXPECT_EQ(ko.LongTimeFormat, "AMPM h:mm:ss");  // designator before the time
    // Two letters are enough to show that the year comes first, whether it is written with two
    // digits or four.
    EXPECT_EQ(ko.ShortDateFormat.substr(0, 2), "yy");
    // The won is written without decimals, so this must not fall back to the usual two.
    EXPECT_EQ(ko.CurrencyDecimals, 0);
    const data::TFormatSettings fi = forms::FormatSettingsFromLocale(QLocale("fi_FI"));
    EXPECT_EQ(fi.TimeSeparator, ".");
    EXPECT_EQ(fi.ShortDateFormat, "d/m/yyyy");
    // without regional settings (the C locale) the platform defaults apply
    const data::TFormatSettings c = forms::FormatSettingsFromLocale(QLocale::c());
    EXPECT_EQ(c.ShortDateFormat, "m/d/yy");
    EXPECT_EQ(c.DateSeparator, "/");
    engine::Date date;
    // The default format prints just two digits of the year, so reading the text back needs the
    // reference date in 2025 to give 2025 again.
    EXPECT_TRUE(data::TryStrToDate(data::DateToStr(Day(2025, 3, 5), c), date, c, Day(2025, 1, 1)));
    EXPECT_EQ(date.days, Day(2025, 3, 5).days);
}

TEST(LocaleSettings, LoadFillsTheGlobalSettings) {
    // This must be a copy and not a reference, or the loads below would overwrite the saved values
    // too.
    const data::TFormatSettings saved = data::FormatSettings();
    forms::LoadFormatSettings(QLocale("nb_NO"));
    EXPECT_EQ(data::FormatSettings().DecimalSeparator, ",");
    forms::LoadFormatSettings(QLocale("en_US"));
    EXPECT_EQ(data::FormatSettings().DecimalSeparator, ".");
    // The checks above are EXPECTs, which do not leave the test when they fail, so the settings
    // are restored then too.
    data::FormatSettings() = saved;
}

}  // namespace
