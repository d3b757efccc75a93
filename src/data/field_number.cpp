// Whole-number, float, currency and BCD fields.
#include <cmath>

#include "data/convert.h"
#include "data/convert_messages.h"
#include "data/convert_value.h"
#include "data/db_errors.h"
#include "data/field.h"

namespace data {
namespace {

// Converts numeric fields to and from text and decides which characters may be typed into them.
// ValueFromText turns empty text into null, parses the rest and raises an error that names the
// field on failure; FormatValue goes back to text and falls back to AnyValueText for a value that
// is not a number. The integer classes share one parser and differ in the limits their
// constructors set. ValidChar judges single characters only, so a malformed number is still caught
// by the parser.
bool IsDigitOrSign(char32_t ch) { return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-'; }

bool IsDecimalSeparator(char32_t ch) {
    const std::string& separator = FormatSettings().DecimalSeparator;
    // An empty separator setting counts as ".". The comparison is by code point, so a separator of
    // several bytes still matches one typed character.
    return ch == FirstCodePoint(separator.empty() ? std::string(".") : separator);
}

// The range message, its numbers in the general format with "." whatever the locale.
std::string RangeMessage(double value, const std::string& field, double lowest, double highest) {
    static const TFormatSettings plain;
    const std::string parts[] = {FloatToStrGeneral(value, plain), field,
                                 FloatToStrGeneral(lowest, plain),
                                 FloatToStrGeneral(highest, plain)};
    const std::string templ = msg::OutOfRange;  // %g, %s, %g, %g
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < templ.size(); ++i) {
        // Each "%" and the letter after it are replaced by the next part. Only the template is
        // scanned, so a "%" inside a field name is copied as it is, and once the four parts are
        // used up a further "%" is plain text.
        if (templ[i] == '%' && i + 1 < templ.size() && next < 4) {
            out += parts[next++];
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

double ParseFloatOrRaise(const TField& field, const std::string& text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EDatabaseError(Format(msg::InvalidFloat, text.c_str(), field.FieldName.c_str()));
    return value;
}

constexpr int kBCDDecimals = 4;

}  // namespace

TNumericField::TNumericField(TDataSet* dataSet, TFieldType type) : TField(dataSet, type) {
    Alignment = taRightJustify;
}

// ---- whole numbers -------------------------------------------------------------------------

TIntegerField::TIntegerField(TDataSet* dataSet, TFieldType type)
    : TNumericField(dataSet, type), minValue_(-2147483648LL), maxValue_(2147483647LL) {}

// The base constructor has already set the 32-bit limits; the body narrows them.
TSmallintField::TSmallintField(TDataSet* dataSet) : TIntegerField(dataSet, ftSmallint) {
    minValue_ = -32768;
    maxValue_ = 32767;
}

TWordField::TWordField(TDataSet* dataSet) : TIntegerField(dataSet, ftWord) {
    minValue_ = 0;
    maxValue_ = 65535;
}

TAutoIncField::TAutoIncField(TDataSet* dataSet) : TIntegerField(dataSet, ftAutoInc) {}

// With the range check off, the 64-bit parse is the only limit. This also keeps values of this
// class out of RangeMessage, whose doubles cannot hold every 64-bit number exactly.
TLargeintField::TLargeintField(TDataSet* dataSet) : TIntegerField(dataSet, ftLargeint) {
    bits_ = 64;
    rangeChecked_ = false;
    minValue_ = INT64_MIN;
    maxValue_ = INT64_MAX;
}

engine::Value TIntegerField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    std::int64_t value = 0;
    if (!TryStrToInt(text, value, bits_))
        throw EDatabaseError(Format(msg::InvalidInteger, text.c_str(), FieldName.c_str()));
    // Text may parse and still not fit the column: 40000 is a valid 32-bit number, but a
    // TSmallintField refuses it because its highest value is 32767.
    if (rangeChecked_ && (value < minValue_ || value > maxValue_))
        throw EDatabaseError(RangeMessage(static_cast<double>(value), FieldName,
                                          static_cast<double>(minValue_),
                                          static_cast<double>(maxValue_)));
    return value;
}

std::string TIntegerField::FormatValue(const engine::Value& v, bool) const {
    if (auto whole = WholeOf(v)) return std::to_string(*whole);
    return AnyValueText(v);
}

bool TIntegerField::ValidChar(char32_t ch) const { return IsDigitOrSign(ch); }

// ---- floats --------------------------------------------------------------------------------

TFloatField::TFloatField(TDataSet* dataSet, TFieldType type) : TNumericField(dataSet, type) {}

engine::Value TFloatField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    return ParseFloatOrRaise(*this, text);
}

std::string TFloatField::FormatValue(const engine::Value& v, bool) const {
    if (auto number = FloatOf(v)) return FloatToStrGeneral(*number);
    return AnyValueText(v);
}

bool TFloatField::ValidChar(char32_t ch) const {
    // The letter E is allowed for exponents, as in 1.5E3.
    return IsDigitOrSign(ch) || ch == 'E' || ch == 'e' || IsDecimalSeparator(ch);
}

TCurrencyField::TCurrencyField(TDataSet* dataSet) : TFloatField(dataSet, ftCurrency) {}

std::string TCurrencyField::FormatValue(const engine::Value& v, bool display) const {
    const auto number = FloatOf(v);
    if (!number) return AnyValueText(v);
    // Display text uses the currency format; edit text is a number with a fixed count of decimals
    // and is what the user starts typing from.
    return display ? FloatToStrCurrency(*number)
                   : FloatToStrFixed(*number, FormatSettings().CurrencyDecimals);
}

// Gives the general form instead of the edit text, so decimals beyond CurrencyDecimals are not
// cut: with two decimals set, 1.2345 edits as a two-decimal number but keeps its digits here.
std::string TCurrencyField::AsStringOf(const engine::Value& v) const {
    if (engine::isNull(v)) return {};
    if (auto number = FloatOf(v)) return FloatToStrGeneral(*number);
    return AnyValueText(v);
}

// ---- BCD -----------------------------------------------------------------------------------

TBCDField::TBCDField(TDataSet* dataSet) : TNumericField(dataSet, ftBCD) {}

engine::Value TBCDField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    // Rounded before it is written, so 1.23456 is stored as 1.2346.
    return RoundToDecimals(ParseFloatOrRaise(*this, text), kBCDDecimals);
}

std::string TBCDField::FormatValue(const engine::Value& v, bool) const {
    const auto number = FloatOf(v);
    if (!number) return AnyValueText(v);
    // A value beyond the column's digits (or beyond any decimal form) cannot be shown.
    const int integerDigits = Precision > 0 ? Precision - std::max(Size, 0) : 32;
    // Precision 6 with Size 2 leaves 4 integer digits, so 9999 is shown and 10000 gives the
    // overflow text. Without a Precision the limit is 32 digits. The finite test is needed because
    // a NaN would pass the size comparison.
    if (!std::isfinite(*number) ||
        (integerDigits >= 0 && std::fabs(*number) >= std::pow(10.0, integerDigits)))
        return msg::BCDOverflow;
    // Rounds again for showing, since a value read from the table has not passed through
    // ValueFromText.
    return FloatToStrGeneral(RoundToDecimals(*number, kBCDDecimals));
}

// Unlike TFloatField, no exponent letter can be typed.
bool TBCDField::ValidChar(char32_t ch) const { return IsDigitOrSign(ch) || IsDecimalSeparator(ch); }

}  // namespace data
