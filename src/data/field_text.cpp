// Text, logical, byte and large-object fields.
#include <cctype>

#include "data/convert.h"
#include "data/convert_messages.h"
#include "data/convert_value.h"
#include "data/db_errors.h"
#include "data/field.h"

namespace data {
namespace {

// "(%s)" with the type's name, in capitals when the value is not null.
std::string TypeLabel(TFieldType type, bool upper) {
    // The brackets go on before the capitals loop, which leaves them as they are: a type name of
    // Memo would give "(Memo)", or "(MEMO)" with upper set.
    std::string label = std::string("(") + FieldTypeName(type) + ")";
    if (upper)
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

}  // namespace

// ---- text ----------------------------------------------------------------------------------

TStringField::TStringField(TDataSet* dataSet, TFieldType type) : TField(dataSet, type) {}

// A positive Size limits the text through Utf8Left; a Size of 0 or less means no limit, and the
// text goes in whole.
engine::Value TStringField::ValueFromText(const std::string& text) const {
    if (Size > 0) return Utf8Left(text, static_cast<std::size_t>(Size));
    return text;
}

// Text content is shown as stored; a value for which ContentOf finds none falls back to
// AnyValueText. The bool argument makes no difference here.
std::string TStringField::FormatValue(const engine::Value& v, bool) const {
    if (auto content = ContentOf(v)) return *content;
    return AnyValueText(v);
}

// ---- logical -------------------------------------------------------------------------------

TBooleanField::TBooleanField(TDataSet* dataSet) : TField(dataSet, ftBoolean) {}

// Empty text gives an empty Value instead of an error, so clearing the text is accepted. Other
// text must pass TryStrToFieldBool, or EDatabaseError names both the text and the field.
engine::Value TBooleanField::ValueFromText(const std::string& text) const {
    if (text.empty()) return {};
    bool value = false;
    if (!TryStrToFieldBool(text, value))
        throw EDatabaseError(Format(msg::InvalidBoolean, text.c_str(), FieldName.c_str()));
    return value;
}

// A value BoolOf can't read as logical is still shown, through AnyValueText.
std::string TBooleanField::FormatValue(const engine::Value& v, bool) const {
    if (auto value = BoolOf(v)) return *value ? "True" : "False";
    return AnyValueText(v);
}

// ---- bytes ---------------------------------------------------------------------------------

TBinaryField::TBinaryField(TDataSet* dataSet, TFieldType type) : TField(dataSet, type) {}

// There is no return after the call, so RaiseAccessAsText must not come back.
engine::Value TBinaryField::ValueFromText(const std::string&) const { RaiseAccessAsText(); }

// The content itself comes out here, while FormatValue shows just the type label; a value without
// content gives an empty string.
std::string TBinaryField::AsStringOf(const engine::Value& v) const {
    return ContentOf(v).value_or(std::string());
}

std::string TBinaryField::FormatValue(const engine::Value&, bool) const {
    return TypeLabel(dataType_, true);
}

// The label in its ordinary case tells a null from a filled value, which FormatValue shows in
// capitals.
std::string TBinaryField::NullText() const { return TypeLabel(dataType_, false); }

TBytesField::TBytesField(TDataSet* dataSet, TFieldType type) : TBinaryField(dataSet, type) {}

TVarBytesField::TVarBytesField(TDataSet* dataSet) : TBytesField(dataSet, ftVarBytes) {}

// ---- large objects -------------------------------------------------------------------------

TBlobField::TBlobField(TDataSet* dataSet, TFieldType type) : TField(dataSet, type) {}

engine::Value TBlobField::ValueFromText(const std::string&) const { RaiseAccessAsText(); }

std::string TBlobField::AsStringOf(const engine::Value& v) const {
    return ContentOf(v).value_or(std::string());
}

// Empty text becomes an empty Value, not zero-length Bytes. This path does accept text, unlike
// ValueFromText, which raises.
engine::Value TBlobField::ValueFromString(const std::string& text) const {
    if (text.empty()) return {};
    return engine::Bytes{text};
}

std::string TBlobField::FormatValue(const engine::Value&, bool) const {
    return TypeLabel(dataType_, true);
}

std::string TBlobField::NullText() const { return TypeLabel(dataType_, false); }

TMemoField::TMemoField(TDataSet* dataSet, TFieldType type) : TBlobField(dataSet, type) {}

// Differs from the base method in one point: the text is kept as a string and not wrapped in
// engine::Bytes. Labels and AsStringOf are inherited from TBlobField.
engine::Value TMemoField::ValueFromString(const std::string& text) const {
    if (text.empty()) return {};
    return text;
}

TGraphicField::TGraphicField(TDataSet* dataSet) : TBlobField(dataSet, ftGraphic) {}

}  // namespace data
