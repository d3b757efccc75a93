// Typed dates and times to values, and values to the short date and long time formats.
#include <cctype>
#include <cstdio>

#include "data/convert.h"
#include "data/convert_messages.h"

namespace data {
namespace {

// std::tolower is undefined for negative values other than EOF, and bytes of non-ASCII text are
// negative where char is signed, hence the cast to unsigned char.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Needs pos <= text.size(), because the unsigned subtraction would wrap otherwise; the callers
// pass positions within the text or at its end. An empty token never matches, so an empty
// designator text in the settings is not taken as found.
bool StartsWithNoCase(const std::string& text, std::size_t pos, const std::string& token) {
    if (token.empty() || text.size() - pos < token.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (Lower(text[pos + i]) != Lower(token[i])) return false;
    return true;
}

// A cursor over typed text.
struct Scanner {
    // Only a reference is held, so the scanned string must outlive the scanner.
    const std::string& text;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    void SkipBlanks() {
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    // A failed match leaves pos where it was, so callers can try one token after another.
    bool Match(const std::string& token) {
        if (token.empty() || text.compare(pos, token.size(), token) != 0) return false;
        pos += token.size();
        return true;
    }
    bool MatchNoCase(const std::string& token) {
        if (!StartsWithNoCase(text, pos, token)) return false;
        pos += token.size();
        return true;
    }
    // Reads 1 to maxDigits decimal digits; more digits in a row fail.
    bool ReadNumber(int maxDigits, int& value, int& digits) {
        value = 0;
        digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            // Leaves digits at maxDigits + 1, which lets a caller tell too many digits from none
            // at all (digits 0). With maxDigits 4, "12345" fails with pos on the "5".
            if (++digits > maxDigits) return false;
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        return digits > 0;
    }
    bool ReadNumber(int maxDigits, int& value) {
        int digits;
        return ReadNumber(maxDigits, value, digits);
    }
};

enum class DateOrder { DMY, MDY, YMD };

// The first d, m, y or e in the format decides: "dd.mm.yyyy" gives DMY, "yyyy-mm-dd" gives YMD. A
// format without these letters counts as MDY.
DateOrder OrderOf(const std::string& shortDateFormat) {
    for (char c : shortDateFormat) {
        switch (Lower(c)) {
        case 'd': return DateOrder::DMY;
        case 'y':
        case 'e': return DateOrder::YMD;
        case 'm': return DateOrder::MDY;
        default: break;
        }
    }
    return DateOrder::MDY;
}

// The year in the hundred years that begin 50 years before the current year.
int WindowedYear(int twoDigitYear, int currentYear) {
    const int start = currentYear - 50;
    // If the current year is 2024, start is 1974: 80 becomes 1980, while 30 first becomes 1930,
    // lies before 1974 and moves on to 2030.
    int year = start / 100 * 100 + twoDigitYear;
    if (year < start) year += 100;
    return year;
}

// Takes two or three numbers and leaves the cursor behind them, so the caller can go on with a
// time or test for the end. After a failure the cursor may stand anywhere in the text.
bool ScanDate(Scanner& sc, engine::Date& out, const TFormatSettings& fs, engine::Date today) {
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive until the function returns.
    const std::string& sep = fs.DateSeparator.empty() ? std::string("/") : fs.DateSeparator;
    // A blank separator is any run of blanks.
    const bool blankSeparator = sep.find_first_not_of(' ') == std::string::npos;
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    sc.SkipBlanks();
    if (!sc.ReadNumber(4, numbers[0], digits[0])) return false;
    int count = 1;
    while (true) {
        const std::size_t beforeSep = sc.pos;
        sc.SkipBlanks();
        const bool matched = blankSeparator ? sc.pos > beforeSep : sc.Match(sep);
        if (!matched) {
            // The skipped blanks are given back too, so the cursor stands right behind the last
            // number.
            sc.pos = beforeSep;
            break;
        }
        // Tested after the match, so the separator is already consumed: "1/2/2024/" is accepted,
        // and with a blank separator the blanks before a time end up here.
        if (count == 3) break;  // a trailing separator
        const std::size_t afterSep = sc.pos;
        sc.SkipBlanks();
        if (!sc.ReadNumber(4, numbers[count], digits[count])) {
            // Five or more digits spoil the whole date. No digit at all only means that the
            // separator was a trailing one, and the numbers read so far are kept.
            if (digits[count] > 4) return false;
            sc.pos = afterSep;
            break;
        }
        ++count;
    }
    // One number is no date. This is how "10:30" fails here and reaches the time-only attempt of
    // TryStrToDateTime.
    if (count < 2) return false;

    int currentYear, currentMonth, currentDay;
    DecodeDate(today, currentYear, currentMonth, currentDay);
    const DateOrder order = OrderOf(fs.ShortDateFormat);
    int year, month, day, yearDigits = 4;
    // "3/4" takes the current year and is 3 April under DMY, but 4 March under both MDY and YMD.
    // yearDigits stays 4, so that year is not windowed below.
    if (count == 2) {
        year = currentYear;
        if (order == DateOrder::DMY) {
            day = numbers[0];
            month = numbers[1];
        } else {
            month = numbers[0];
            day = numbers[1];
        }
    } else if (order == DateOrder::DMY) {
        day = numbers[0], month = numbers[1], year = numbers[2], yearDigits = digits[2];
    } else if (order == DateOrder::YMD) {
        year = numbers[0], month = numbers[1], day = numbers[2], yearDigits = digits[0];
    } else {
        month = numbers[0], day = numbers[1], year = numbers[2], yearDigits = digits[2];
    }
    // The typed digits count, not the value: "24" is moved into the window, "0024" stays the year
    // 24.
    if (yearDigits <= 2) year = WindowedYear(year, currentYear);
    return TryEncodeDate(year, month, day, out);
}

// 0 none, 1 AM, 2 PM.
int ScanDesignator(Scanner& sc, const TFormatSettings& fs) {
    // The texts of the settings go first; plain AM and PM are accepted besides them, whatever the
    // settings say.
    if (sc.MatchNoCase(fs.TimeAMString)) return 1;
    if (sc.MatchNoCase(fs.TimePMString)) return 2;
    if (sc.MatchNoCase("AM")) return 1;
    if (sc.MatchNoCase("PM")) return 2;
    return 0;
}

// Hour and minute are required, seconds and milliseconds optional, and one designator may stand in
// front or behind. Trailing blanks are consumed, so callers can test AtEnd at once.
bool ScanTime(Scanner& sc, engine::Time& out, const TFormatSettings& fs) {
    const std::string& sep = fs.TimeSeparator.empty() ? std::string(":") : fs.TimeSeparator;
    const std::string& decimal =
        fs.DecimalSeparator.empty() ? std::string(".") : fs.DecimalSeparator;
    sc.SkipBlanks();
    int designator = ScanDesignator(sc, fs);
    sc.SkipBlanks();
    int hour, minute, second = 0, msec = 0;
    if (!sc.ReadNumber(4, hour) || !sc.Match(sep) || !sc.ReadNumber(4, minute)) return false;
    std::size_t mark = sc.pos;
    if (sc.Match(sep)) {
        if (!sc.ReadNumber(4, second)) {
            // The cursor returns to before the separator, so the leftover in "10:30:" makes the
            // callers' AtEnd test fail.
            sc.pos = mark;
        } else {
            mark = sc.pos;
            // The digits are a whole number of milliseconds, not a decimal fraction: ".250" is
            // 250. Without a usable number the cursor goes back before the decimal separator.
            if (sc.Match(decimal) && !sc.ReadNumber(4, msec)) sc.pos = mark;
        }
    }
    // A designator in front rules out a second one, so "AM 10:30 PM" leaves "PM" unread and is
    // refused by the callers.
    if (designator == 0) {
        mark = sc.pos;
        sc.SkipBlanks();
        designator = ScanDesignator(sc, fs);
        if (designator == 0) sc.pos = mark;
    }
    sc.SkipBlanks();
    if (designator != 0) {
        // With a designator only hours 1 to 12 count. 12 AM becomes 0, 12 PM becomes 0 + 12 = 12,
        // and 1 PM becomes 13.
        if (hour < 1 || hour > 12) return false;
        if (hour == 12) hour = 0;
        if (designator == 2) hour += 12;
    }
    return TryEncodeTime(hour, minute, second, msec, out);
}

// width is a minimum filled with zeros: 7 at width 2 gives "07", while a longer number is written
// in full.
void AppendNumber(std::string& out, int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
}

// Length of the run of letter c (any case) at pos.
std::size_t RunLength(const std::string& format, std::size_t pos, char c) {
    // c must be lower case already, since only the format's side is folded.
    std::size_t n = 0;
    while (pos + n < format.size() && Lower(format[pos + n]) == c) ++n;
    return n;
}

// Quoted text is jumped over, so letters inside a literal do not switch the hours to the
// twelve-hour clock.
bool HasDesignatorToken(const std::string& format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '"' || format[i] == '\'') {
            const std::size_t close = format.find(format[i], i + 1);
            // An unclosed quote makes the rest of the format literal, as it does in
            // FormatDateTime.
            if (close == std::string::npos) return false;
            i = close;
        } else if (StartsWithNoCase(format, i, "ampm") || StartsWithNoCase(format, i, "am/pm") ||
                   StartsWithNoCase(format, i, "a/p")) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The whole text must be used up apart from blanks at either end. out is written only on success.
bool TryStrToDate(const std::string& text, engine::Date& out, const TFormatSettings& fs,
                  engine::Date today) {
    Scanner sc{text};
    engine::Date date;
    if (!ScanDate(sc, date, fs, today)) return false;
    sc.SkipBlanks();
    if (!sc.AtEnd()) return false;
    out = date;
    return true;
}

bool TryStrToTime(const std::string& text, engine::Time& out, const TFormatSettings& fs) {
    Scanner sc{text};
    engine::Time time;
    if (!ScanTime(sc, time, fs) || !sc.AtEnd()) return false;
    out = time;
    return true;
}

// Tries a date alone, then a date followed by a time, then the whole text as a time. A date alone
// gets 0 milliseconds and a time alone gets day 0.
bool TryStrToDateTime(const std::string& text, engine::DateTime& out, const TFormatSettings& fs,
                      engine::Date today) {
    Scanner sc{text};
    engine::Date date;
    if (ScanDate(sc, date, fs, today)) {
        sc.SkipBlanks();
        if (sc.AtEnd()) {
            out = {date.days, 0};
            return true;
        }
        engine::Time time;
        if (ScanTime(sc, time, fs) && sc.AtEnd()) {
            out = {date.days, time.msecs};
            return true;
        }
    }
    engine::Time time;
    // Starts again from the beginning of text, because sc has already moved during the date
    // attempt.
    if (!TryStrToTime(text, time, fs)) return false;
    out = {0, time.msecs};
    return true;
}

engine::Date StrToDate(const std::string& text, const TFormatSettings& fs) {
    engine::Date date;
    if (!TryStrToDate(text, date, fs, Today()))
        throw EConvertError(Format(msg::InvalidDate, text.c_str()));
    return date;
}

engine::Time StrToTime(const std::string& text, const TFormatSettings& fs) {
    engine::Time time;
    if (!TryStrToTime(text, time, fs)) throw EConvertError(Format(msg::InvalidTime, text.c_str()));
    return time;
}

engine::DateTime StrToDateTime(const std::string& text, const TFormatSettings& fs) {
    engine::DateTime value;
    if (!TryStrToDateTime(text, value, fs, Today()))
        throw EConvertError(Format(msg::InvalidDateTime, text.c_str()));
    return value;
}

// Walks the format from left to right: quoted text is copied, runs of d, m, n, y, h, s and z
// become numbers, "/" and ":" become the separators of the settings, and other characters are
// copied. Letter case matters only for "am/pm" and "a/p".
std::string FormatDateTime(const std::string& format, engine::DateTime value,
                           const TFormatSettings& fs) {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(engine::Date{value.days}, year, month, day);
    DecodeTime(engine::Time{value.msecs}, hour, minute, second, msec);
    // Must be known before the walk, since the hour token usually stands before the designator
    // that changes its meaning.
    const bool twelveHour = HasDesignatorToken(format);
    const bool pm = hour >= 12;

    std::string out;
    bool afterHour = false;  // "m" right after an hour token means minutes
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const char lc = Lower(c);
        if (c == '"' || c == '\'') {
            const std::size_t close = format.find(c, i + 1);
            // Without a closing quote the literal runs to the end; i then passes the size and the
            // loop stops.
            const std::size_t end = close == std::string::npos ? format.size() : close;
            out.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == 'a') {
            if (StartsWithNoCase(format, i, "ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else if (StartsWithNoCase(format, i, "am/pm")) {
                // The case of the first letter sets the case of the output: "Am/pm" gives "AM" or
                // "PM". "ampm" above takes the texts of the settings instead.
                const bool upper = format[i] == 'A';
                out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
                i += 5;
            } else if (StartsWithNoCase(format, i, "a/p")) {
                const bool upper = format[i] == 'A';
                out += pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
                i += 3;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        const std::size_t run = RunLength(format, i, lc);
        switch (lc) {
        case 'd': AppendNumber(out, day, run >= 2 ? 2 : 1); break;
        case 'm': AppendNumber(out, afterHour ? minute : month, run >= 2 ? 2 : 1); break;
        case 'n': AppendNumber(out, minute, run >= 2 ? 2 : 1); break;
        case 'y':
            // 2024 is written "24" for one or two letters and "2024" for three or more.
            if (run <= 2)
                AppendNumber(out, year % 100, 2);
            else
                AppendNumber(out, year, 4);
            break;
        case 'h': {
            int h = hour;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelveHour) h = hour % 12 == 0 ? 12 : hour % 12;
            AppendNumber(out, h, run >= 2 ? 2 : 1);
            break;
        }
        case 's': AppendNumber(out, second, run >= 2 ? 2 : 1); break;
        case 'z': AppendNumber(out, msec, run >= 2 ? 3 : 1); break;
        case '/': out += fs.DateSeparator; break;
        case ':': out += fs.TimeSeparator; break;
        default: out.append(run, c); break;
        }
        // Separators, literals and designators leave the flag alone, so the "mm" in "hh:mm" still
        // means minutes. Each other number token clears it, so a later "m" is the month again.
        if (lc == 'h')
            afterHour = true;
        else if (lc == 'd' || lc == 'm' || lc == 'n' || lc == 'y' || lc == 's' || lc == 'z')
            afterHour = false;
        // run is at least 1, because the character at i matches itself, so the loop moves on every
        // round. Separators go one by one: "//" gives two of them.
        i += lc == '/' || lc == ':' ? 1 : run;
    }
    return out;
}

std::string DateToStr(engine::Date date, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, {date.days, 0}, fs);
}

std::string TimeToStr(engine::Time time, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, {0, time.msecs}, fs);
}

std::string DateTimeToStr(engine::DateTime value, const TFormatSettings& fs) {
    std::string text = FormatDateTime(fs.ShortDateFormat, {value.days, 0}, fs);
    int hour, minute, second, msec;
    DecodeTime(engine::Time{value.msecs}, hour, minute, second, msec);
    // Midnight shows the date alone. Milliseconds do not count here, so 00:00:00.500 is left out
    // as well.
    if (hour != 0 || minute != 0 || second != 0)
        text += " " + FormatDateTime(fs.LongTimeFormat, {0, value.msecs}, fs);
    return text;
}

}  // namespace data
