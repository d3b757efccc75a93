// Date, time, date-and-time and SQL time-stamp fields.
#include "data/convert.h"
#include "data/convert_messages.h"
#include "data/convert_value.h"
#include "data/field.h"

namespace data {

// Converts date and time fields to and from text. Typed text is parsed by the class's
// ValueFromText, where empty text means null, and values are shown through DateTimeOf, with
// AnyValueText as the fallback for a value that has no date-time form. Display and edit text are
// the same here.
TDateTimeField::TDateTimeField(TDataSet* dataSet, TFieldType type) : TField(dataSet, type) {}

engine::Value TDateTimeField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    return StrToDateTime(text);
}

std::string TDateTimeField::FormatValue(const engine::Value& v, bool) const {
    if (auto value = DateTimeOf(v)) return DateTimeToStr(*value);
    return AnyValueText(v);
}

TDateField::TDateField(TDataSet* dataSet) : TDateTimeField(dataSet, ftDate) {}

engine::Value TDateField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    return StrToDate(text);
}

std::string TDateField::FormatValue(const engine::Value& v, bool) const {
    // Only the day part is used, so a time of day stored with the value does not show.
    if (auto value = DateTimeOf(v)) return DateToStr(engine::Date{value->days});
    return AnyValueText(v);
}

TTimeField::TTimeField(TDataSet* dataSet) : TDateTimeField(dataSet, ftTime) {}

engine::Value TTimeField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    return StrToTime(text);
}

std::string TTimeField::FormatValue(const engine::Value& v, bool) const {
    // Only the milliseconds are used, so a date stored with the value does not show.
    if (auto value = DateTimeOf(v)) return TimeToStr(engine::Time{value->msecs});
    return AnyValueText(v);
}

TSQLTimeStampField::TSQLTimeStampField(TDataSet* dataSet) : TField(dataSet, ftTimeStamp) {}

engine::Value TSQLTimeStampField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    // The Try form reports failure by its result, which lets this class raise its own time-stamp
    // message.
    engine::DateTime value;
    if (!TryStrToDateTime(text, value, FormatSettings(), Today()))
        throw EConvertError(msg::InvalidSQLTimeStamp);
    return value;
}

std::string TSQLTimeStampField::FormatValue(const engine::Value& v, bool) const {
    if (auto value = DateTimeOf(v)) return DateTimeToStr(*value);
    return AnyValueText(v);
}

}  // namespace data
