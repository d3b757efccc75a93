// TField's shared behaviour, the field list and the class for each data type.
#include "data/field.h"

#include <algorithm>
#include <cctype>

#include "data/convert.h"
#include "data/convert_messages.h"
#include "data/convert_value.h"
#include "data/dataset.h"
#include "data/db_errors.h"

namespace data {

// Gives fields the behaviour they share and builds the field object for each data type. A field
// holds no value of its own: reads and writes pass through the dataset it belongs to, and without
// one it reads as null. Texts come from TextOf, which settles null and unreadable values before
// the class's FormatValue runs, while typed text becomes a value in ValueFromText before anything
// is written. TFields owns the field objects, and their order in its list is what Index reports.
TField::TField(TDataSet* dataSet, TFieldType type) : dataSet_(dataSet), dataType_(type) {}

TField::~TField() = default;

// Zero or a negative stored width means that none was set, so the class default applies, such as
// Size for a string field.
int TField::DisplayWidth() const {
    return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth();
}

void TField::SetDisplayWidth(int width) { displayWidth_ = width; }

// The position is searched for at each call rather than stored, so it stays right after other
// fields move. It is -1 for a field without a dataset or not in its list.
int TField::Index() const { return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1; }

void TField::SetIndex(int index) {
    if (!dataSet_) return;
    TFields& fields = dataSet_->Fields();
    const int from = fields.IndexOf(this);
    if (from < 0) return;
    // An index out of range goes to the nearest end: with 4 fields, 9 becomes 3 and -2 becomes 0.
    // The list holds at least this field here, so the upper bound cannot fall below 0.
    index = std::clamp(index, 0, fields.Count() - 1);
    // Leaving here spares the dataset a layout notice when nothing moved.
    if (index == from) return;
    fields.Move(from, index);
    dataSet_->FieldLayoutChanged();
}

bool TField::IsBlob() const { return IsBlobType(dataType_); }

bool TField::CanModify() const { return !ReadOnly && dataSet_ && dataSet_->CanModify(); }

bool TField::IsNull() const { return engine::isNull(Value()); }

bool TField::IsValidChar(char32_t ch) const { return ValidChar(ch); }

// The null test stands last because it fetches the value from the dataset; the cheaper tests rule
// out most work first.
bool TField::NeedsValue() const { return Required && !ReadOnly && FieldKind == fkData && IsNull(); }

std::string TField::DisplayText() const { return TextOf(Value(), true); }

std::string TField::EditText() const { return TextOf(Value(), false); }

// The conversion runs before the write, so text that cannot be converted raises and leaves the
// record's value as it was.
void TField::SetText(const std::string& text) { SetValue(ValueFromText(text)); }

std::string TField::AsString() const { return AsStringOf(Value()); }

// Takes ValueFromString instead of ValueFromText, which lets a class such as TBlobField accept
// whole content here and still treat typed text differently.
void TField::SetAsString(const std::string& text) { SetValue(ValueFromString(text)); }

// A default engine::Value is the null value, and it goes through SetValue like any other write.
void TField::Clear() { SetValue(engine::Value{}); }

engine::Value TField::Value() const {
    return dataSet_ ? dataSet_->GetFieldValue(*this) : engine::Value{};
}

void TField::SetValue(const engine::Value& v) {
    // Reading without a dataset quietly gives null, but a write would be lost, so it raises.
    if (!dataSet_) throw EDatabaseError(Format(msg::FieldNoDataSet, FieldName.c_str()));
    dataSet_->SetFieldValue(*this, v);
}

// Null must be settled first, since FormatValue overrides do not test for it.
std::string TField::TextOf(const engine::Value& v, bool display) const {
    if (engine::isNull(v)) return NullText();
    // A value the engine could not read shows as its stored text; type labels stay labels.
    if (const auto* unreadable = std::get_if<engine::Unreadable>(&v);
        unreadable && NullText().empty())
        return unreadable->text;
    // Classes with a type label also bring unreadable values here, because their NullText is not
    // empty, so their FormatValue must cope with them.
    return FormatValue(v, display);
}

engine::Value TField::ValueFromText(const std::string& text) const { return text; }

// The string form is the edit text unless a class overrides it, as TCurrencyField does to avoid
// rounding to the currency decimals.
std::string TField::AsStringOf(const engine::Value& v) const { return TextOf(v, false); }

engine::Value TField::ValueFromString(const std::string& text) const { return ValueFromText(text); }

std::string TField::FormatValue(const engine::Value& v, bool) const { return AnyValueText(v); }

void TField::RaiseAccessAsText() const {
    throw EDatabaseError(Format(msg::FieldAccess, FieldName.c_str(), "Text"));
}

// Byte columns are left out although they too show a type label: ftBytes and ftVarBytes have field
// classes outside TBlobField.
bool IsBlobType(TFieldType type) {
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftNativeOle:
    case ftDbfOle:
    case ftTypedBinary:
    case ftHugeBlob:
    case ftHugeClob: return true;
    default: return false;
    }
}

const char* FieldTypeName(TFieldType type) {
    switch (type) {
    case ftBlob: return "Blob";
    case ftMemo: return "Memo";
    case ftGraphic: return "Graphic";
    case ftFmtMemo: return "FmtMemo";
    case ftNativeOle: return "NativeOle";
    case ftDbfOle: return "DbfOle";
    case ftTypedBinary: return "TypedBinary";
    case ftHugeBlob: return "HugeBlob";
    case ftHugeClob: return "HugeClob";
    case ftBytes: return "Bytes";
    case ftVarBytes: return "VarBytes";
    default: return "Unknown";
    }
}

// The caller owns the result and must allow for nullptr, which types such as ftCursor, ftADT and
// ftDataSet give. TFields::Add ignores a null pointer, so the result can be handed straight to it.
std::unique_ptr<TField> CreateField(TDataSet* dataSet, TFieldType type) {
    switch (type) {
    case ftString:
    case ftWideString: return std::make_unique<TStringField>(dataSet, type);
    case ftFixedChar: {
        auto field = std::make_unique<TStringField>(dataSet, type);
        field->FixedChar = true;
        return field;
    }
    case ftSmallint: return std::make_unique<TSmallintField>(dataSet);
    case ftInteger: return std::make_unique<TIntegerField>(dataSet);
    case ftWord: return std::make_unique<TWordField>(dataSet);
    case ftAutoInc: return std::make_unique<TAutoIncField>(dataSet);
    case ftLargeint: return std::make_unique<TLargeintField>(dataSet);
    case ftFloat: return std::make_unique<TFloatField>(dataSet);
    case ftCurrency: return std::make_unique<TCurrencyField>(dataSet);
    case ftBCD: return std::make_unique<TBCDField>(dataSet);
    case ftBoolean: return std::make_unique<TBooleanField>(dataSet);
    case ftDate: return std::make_unique<TDateField>(dataSet);
    case ftTime: return std::make_unique<TTimeField>(dataSet);
    case ftDateTime: return std::make_unique<TDateTimeField>(dataSet);
    case ftTimeStamp: return std::make_unique<TSQLTimeStampField>(dataSet);
    case ftBytes: return std::make_unique<TBytesField>(dataSet);
    case ftVarBytes: return std::make_unique<TVarBytesField>(dataSet);
    // A huge character object shares the memo class but keeps its own type, which is why the type
    // is passed on.
    case ftMemo:
    case ftHugeClob: return std::make_unique<TMemoField>(dataSet, type);
    case ftGraphic: return std::make_unique<TGraphicField>(dataSet);
    case ftBlob:
    case ftFmtMemo:
    case ftNativeOle:
    case ftDbfOle:
    case ftTypedBinary:
    case ftHugeBlob: return std::make_unique<TBlobField>(dataSet, type);
    default: return nullptr;
    }
}

// ---- TFields -------------------------------------------------------------------------------

namespace {
bool SameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter too: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// When two fields share a name, the one earlier in the list is found.
TField* TFields::FindField(const std::string& name) const {
    for (const auto& field : fields_)
        if (SameName(field->FieldName, name)) return field.get();
    return nullptr;
}

int TFields::IndexOf(const TField* field) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].get() == field) return static_cast<int>(i);
    return -1;
}

void TFields::Add(std::unique_ptr<TField> field) {
    if (field) fields_.push_back(std::move(field));
}

// Shifts the fields between the two places by one and keeps their order. With A B C D, moving 1 to
// 3 gives A C D B, and moving 3 to 1 gives A D B C. Positions out of range change nothing.
void TFields::Move(int from, int to) {
    const int n = Count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    auto first = fields_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

// Destroys the field objects, so pointers obtained from FindField or operator[] must not be used
// afterwards.
void TFields::Clear() { fields_.clear(); }

}  // namespace data
