/*
 * Builds the data layer's format settings from a Qt locale. Separators and the currency symbol are
 * copied, while the currency forms are found by comparing sample amounts, and the date and time
 * formats by scanning Qt's short patterns. Each reader fills its own fields of one settings object
 * that starts with the defaults, so a field that no reader sets keeps its default.
 * LoadFormatSettings then puts the finished object in place of the shared one.
 */
#include "forms/locale_settings.h"

#include <QChar>
#include <QString>

#include "data/convert.h"

namespace forms {
namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Qt writes currency with no-break and narrow blanks and the minus sign U+2212; the data
// layer's forms use a plain blank and "-".
QString Plain(QString text) {
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x2212), QLatin1Char('-'));
    return text;
}

// Finds the form numbers by trial: the locale writes 1 and -1 without decimals, and
// data::PlaceCurrency writes the same amounts in each form until the texts agree. Both sides go
// through Plain, since a no-break blank would otherwise prevent a match. With no match the field
// keeps its earlier value.
void ReadCurrencyForms(const QLocale& locale, data::TFormatSettings& fs) {
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    const std::string sym = Utf8(Plain(symbol));
    const std::string positive = Utf8(Plain(locale.toCurrencyString(1.0, symbol, 0)));
    const std::string negative = Utf8(Plain(locale.toCurrencyString(-1.0, symbol, 0)));
    for (int form = 0; form < 4; ++form)
        if (data::PlaceCurrency("1", false, sym, form, 0) == positive) fs.CurrencyFormat = form;
    // Counts down, so the lowest number wins when several forms give the same text.
    for (int form = 15; form >= 0; --form)
        if (data::PlaceCurrency("1", true, sym, 0, form) == negative) fs.NegCurrFormat = form;

    // Currency decimals: the digits after the decimal point of the locale's own form.
    const QString sample = locale.toCurrencyString(1.5, symbol);
    // Counting stops at the first character that is not a digit, so a symbol behind the amount
    // adds nothing: "1,50 €" gives 2. A sample without a decimal point gives 0.
    const int point = sample.lastIndexOf(locale.decimalPoint());
    int decimals = 0;
    if (point >= 0)
        for (int i = point + locale.decimalPoint().size(); i < sample.size() && sample[i].isDigit();
             ++i)
            ++decimals;
    fs.CurrencyDecimals = decimals;
}

// Text made only of blanks shrinks to one blank instead of nothing, so a blank separator is not
// mistaken for a missing one.
QString Trimmed(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() && !text.isEmpty() ? QStringLiteral(" ") : trimmed;
}

// "dd.MM.yyyy" -> "dd/mm/yyyy" with separator "."; quoted text and names are dropped.
void ReadShortDate(const QLocale& locale, data::TFormatSettings& fs) {
    const QString qt = locale.dateFormat(QLocale::ShortFormat);
    struct Piece {
        bool token;
        QString text;
    };
    // The pattern is cut into tokens and the literal text between them. "d. M. yyyy" becomes "d",
    // ". ", "m", ". ", "yyyy"; the separator is then "." and the result "d/m/yyyy".
    std::vector<Piece> pieces;
    for (int i = 0; i < qt.size();) {
        const QChar c = qt[i];
        if (c == QLatin1Char('\'')) {
            const int close = qt.indexOf(QLatin1Char('\''), i + 1);
            // A quote that is never closed drops the rest of the pattern.
            i = close < 0 ? qt.size() : close + 1;
            continue;
        }
        int run = 1;
        while (i + run < qt.size() && qt[i + run] == c) ++run;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            QString token;
            // Runs of three or more "d" are day names; their token stays empty and is not stored.
            // Month names are not dropped but become "mm".
            if (c == QLatin1Char('d') && run <= 2) token = run == 1 ? "d" : "dd";
            if (c == QLatin1Char('M')) token = run == 1 ? "m" : "mm";
            if (c == QLatin1Char('y')) token = run == 2 ? "yy" : "yyyy";
            if (!token.isEmpty()) pieces.push_back({true, token});
        } else if (!c.isLetter()) {
            if (!pieces.empty() && !pieces.back().token)
                pieces.back().text += QString(run, c);
            else
                pieces.push_back({false, QString(run, c)});
        }
        i += run;
    }
    QString separator;
    // Only a literal with a token on both sides can be the separator, so text at the start or end
    // of the pattern is not considered.
    for (std::size_t i = 1; i + 1 < pieces.size() && separator.isEmpty(); ++i)
        if (!pieces[i].token && pieces[i - 1].token && pieces[i + 1].token)
            separator = Trimmed(pieces[i].text);
    int tokens = 0;
    QString format;
    for (const Piece& piece : pieces) {
        tokens += piece.token;
        // A literal that trims to the separator becomes "/" wherever it stands, also at the end:
        // "yyyy. MM. dd." gives "yyyy/mm/dd/".
        if (piece.token)
            format += piece.text;
        else if (!separator.isEmpty() && Trimmed(piece.text) == separator)
            format += QLatin1Char('/');
        else
            format += piece.text;
    }
    // Without a separator the format could not be split into its parts, so "yyyyMMdd" also takes
    // this path. Format and separator are replaced together to keep them consistent.
    if (tokens == 0 || separator.isEmpty()) {
        fs.ShortDateFormat = "m/d/yy";
        fs.DateSeparator = "/";
        return;
    }
    fs.ShortDateFormat = Utf8(format.trimmed());
    fs.DateSeparator = Utf8(separator);
}

// "h:mm AP", "HH:mm", "AP h:mm", "H.mm": clock, leading zero, separator, designator place.
void ReadTime(const QLocale& locale, data::TFormatSettings& fs) {
    const QString qt = locale.timeFormat(QLocale::ShortFormat);
    int hourAt = -1, hourRun = 0, designatorAt = -1;
    QString separator;
    for (int i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        if (c == QLatin1Char('\'')) {
            const int close = qt.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0) break;
            i = close;
        } else if ((c == QLatin1Char('h') || c == QLatin1Char('H')) && hourAt < 0) {
            hourAt = i;
            while (i + hourRun < qt.size() && qt[i + hourRun].toLower() == QLatin1Char('h'))
                ++hourRun;
            // The separator is whatever stands between the hours and the next "m": in "H.mm" the
            // hour run is 1, the minutes start at 2 and "." is left.
            const int minuteAt = qt.indexOf(QLatin1Char('m'), i + hourRun);
            if (minuteAt > i + hourRun) separator = qt.mid(i + hourRun, minuteAt - i - hourRun);
            // Stops on the last hour letter, because the loop's own step moves past it.
            i += hourRun - 1;
        } else if ((c == QLatin1Char('a') || c == QLatin1Char('A')) && designatorAt < 0) {
            designatorAt = i;
        }
    }
    separator = separator.trimmed();
    fs.TimeSeparator = separator.isEmpty() ? ":" : Utf8(separator);
    fs.TimeAMString = Utf8(locale.amText());
    fs.TimePMString = Utf8(locale.pmText());
    const bool twelveHour = designatorAt >= 0;
    // For "AP h:mm" the designator is at 0 and the hour at 3, which means a twelve-hour clock, no
    // leading zero and the designator in front.
    fs.LongTimeFormat =
        data::BuildLongTimeFormat(twelveHour, hourRun >= 2, twelveHour && designatorAt < hourAt);
}

}  // namespace

data::TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
    data::TFormatSettings fs;
    // The C locale (no LANG set) holds no regional settings: the platform defaults apply.
    if (locale.language() == QLocale::C) return fs;
    fs.DecimalSeparator = Utf8(locale.decimalPoint());
    fs.ThousandSeparator = Utf8(locale.groupSeparator());
    fs.CurrencyString = Utf8(locale.currencySymbol(QLocale::CurrencySymbol));
    ReadCurrencyForms(locale, fs);
    ReadShortDate(locale, fs);
    ReadTime(locale, fs);
    return fs;
}

// Replaces the whole shared object, so changes made to single fields before this call are lost.
void LoadFormatSettings(const QLocale& locale) {
    data::FormatSettings() = FormatSettingsFromLocale(locale);
}

void LoadFormatSettings() { LoadFormatSettings(QLocale::system()); }

}  // namespace forms
