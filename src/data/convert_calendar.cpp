// Proleptic Gregorian calendar arithmetic for day numbers counted from 0001-01-01.
#include <ctime>

#include "data/convert.h"

namespace data {
namespace {

// Days from 1970-01-01 to the given civil date (any year).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of a year that starts in March: 1 March is 0 and 1 January is 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Works out to -719162; subtracting it gives 0001-01-01 the day number 0.
constexpr std::int64_t kDayZero = DaysFromCivil(1, 1, 1);
constexpr std::int32_t kMsecsPerDay = 24 * 60 * 60 * 1000;

std::optional<engine::Date> todayOverride;

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, engine::Date& out) {
    // DaysInMonth returns 0 for a bad month, so any day fails here before the casts to unsigned.
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
    out.days = static_cast<std::int32_t>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDayZero);
    return true;
}

void DecodeDate(engine::Date date, int& year, int& month, int& day) {
    // Shifts to a count from 1 March of year 0, undoing DaysFromCivil. Day 0 becomes 306, which
    // leads to yoe 0, mp 10 and so to 1 January of year 1.
    std::int64_t z = date.days + kDayZero + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing, so the last day of a leap year does not slip into
    // the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool TryEncodeTime(int hour, int minute, int second, int msec, engine::Time& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    // 01:02:03.004 becomes 3723004.
    out.msecs = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    return true;
}

void DecodeTime(engine::Time time, int& hour, int& minute, int& second, int& msec) {
    std::int32_t ms = time.msecs % kMsecsPerDay;
    // The remainder of a negative time is negative, so a day is added: -1 reads as 23:59:59.999.
    if (ms < 0) ms += kMsecsPerDay;
    msec = ms % 1000;
    ms /= 1000;
    second = ms % 60;
    ms /= 60;
    minute = ms % 60;
    hour = ms / 60;
}

engine::Date Today() {
    if (todayOverride) return *todayOverride;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    engine::Date today;
    // tm_year counts from 1900 and tm_mon from 0.
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, today);
    return today;
}

void OverrideToday(std::optional<engine::Date> day) { todayOverride = day; }

}  // namespace data
