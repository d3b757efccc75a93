// The field objects: one per column of an open table. Their texts, conversions and checks
// follow the user's regional settings (data::FormatSettings()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/value.h"

namespace data {

class TDataSet;

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftNativeOle, ftDbfOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftHugeBlob, ftHugeClob, ftTimeStamp,
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

class TField {
public:
    TField(TDataSet* dataSet, TFieldType type);
    virtual ~TField();
    virtual const char* ClassName() const = 0;

    TDataSet* DataSet() const { return dataSet_; }
    TFieldType DataType() const { return dataType_; }

    std::string FieldName;
    std::string DisplayLabel;  // empty: the field name is shown
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    bool FixedChar = false;
    int FieldNo = 0;           // 1-based column number in the engine's row
    TFieldKind FieldKind = fkData;
    TAlignment Alignment = taLeftJustify;

    std::string DisplayName() const { return DisplayLabel.empty() ? FieldName : DisplayLabel; }
    // Characters; the value set when above 0, else the type's default.
    int DisplayWidth() const;
    void SetDisplayWidth(int width);

    // Position among the table's fields; setting it moves the field (layout notice).
    int Index() const;
    void SetIndex(int index);

    bool IsBlob() const;       // large-object fields
    bool CanModify() const;    // not read-only and the table can be modified
    bool IsNull() const;
    bool IsValidChar(char32_t ch) const;

    // Texts of the value in the dataset's active record.
    virtual std::string DisplayText() const;
    virtual std::string EditText() const;
    // Converts typed text and writes it; raises with the type's message on failure.
    virtual void SetText(const std::string& text);
    // The whole value as a string (blobs: the whole content), read and set.
    virtual std::string AsString() const;
    virtual void SetAsString(const std::string& text);
    void Clear();

    engine::Value Value() const;             // of the active record
    void SetValue(const engine::Value& v);   // checks state and read-only, then writes

    // The conversions behind the texts above, for any value: they need no dataset.
    // Display or edit text of v (null: empty, or the type label).
    std::string TextOf(const engine::Value& v, bool display) const;
    // Typed text to the value to write; raises the type's message on failure.
    virtual engine::Value ValueFromText(const std::string& text) const;
    // AsString of v, and the value SetAsString writes for text.
    virtual std::string AsStringOf(const engine::Value& v) const;
    virtual engine::Value ValueFromString(const std::string& text) const;

    // The required check's test: required, not read-only, a data field and null.
    bool NeedsValue() const;

protected:
    // Text of a value that is neither null nor unreadable.
    virtual std::string FormatValue(const engine::Value& v, bool display) const;
    virtual std::string NullText() const { return {}; }
    virtual int DefaultDisplayWidth() const { return 10; }
    virtual bool ValidChar(char32_t) const { return true; }
    [[noreturn]] void RaiseAccessAsText() const;  // "Cannot access field '%s' as type Text"

    TDataSet* dataSet_;
    TFieldType dataType_;
    int displayWidth_ = 0;
};

// Large-object types (the blob, memo and graphic classes).
bool IsBlobType(TFieldType type);
// Name of a type in the type label "(%s)": "Memo", "Blob", "Bytes", ...
const char* FieldTypeName(TFieldType type);

class TStringField : public TField {
public:
    explicit TStringField(TDataSet* dataSet, TFieldType type = ftString);
    const char* ClassName() const override { return "TStringField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    int DefaultDisplayWidth() const override { return Size; }
};

class TNumericField : public TField {
public:
    TNumericField(TDataSet* dataSet, TFieldType type);
};

// Whole numbers with a range; TLargeintField has none beyond 64 bits.
class TIntegerField : public TNumericField {
public:
    explicit TIntegerField(TDataSet* dataSet, TFieldType type = ftInteger);
    const char* ClassName() const override { return "TIntegerField"; }
    engine::Value ValueFromText(const std::string& text) const override;
    std::int64_t MinValue() const { return minValue_; }
    std::int64_t MaxValue() const { return maxValue_; }

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    bool ValidChar(char32_t ch) const override;
    std::int64_t minValue_;
    std::int64_t maxValue_;
    int bits_ = 32;
    bool rangeChecked_ = true;
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TDataSet* dataSet);
    const char* ClassName() const override { return "TSmallintField"; }
};

class TWordField : public TIntegerField {
public:
    explicit TWordField(TDataSet* dataSet);
    const char* ClassName() const override { return "TWordField"; }
};

class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TDataSet* dataSet);
    const char* ClassName() const override { return "TAutoIncField"; }
};

class TLargeintField : public TIntegerField {
public:
    explicit TLargeintField(TDataSet* dataSet);
    const char* ClassName() const override { return "TLargeintField"; }

protected:
    int DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
public:
    explicit TFloatField(TDataSet* dataSet, TFieldType type = ftFloat);
    const char* ClassName() const override { return "TFloatField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    bool ValidChar(char32_t ch) const override;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TDataSet* dataSet);
    const char* ClassName() const override { return "TCurrencyField"; }
    std::string AsStringOf(const engine::Value& v) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
};

class TBCDField : public TNumericField {
public:
    explicit TBCDField(TDataSet* dataSet);
    const char* ClassName() const override { return "TBCDField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    int DefaultDisplayWidth() const override { return Precision > 0 ? Precision + 1 : 10; }
    bool ValidChar(char32_t ch) const override;
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(TDataSet* dataSet);
    const char* ClassName() const override { return "TBooleanField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    int DefaultDisplayWidth() const override { return 5; }
};

class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TDataSet* dataSet, TFieldType type = ftDateTime);
    const char* ClassName() const override { return "TDateTimeField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    int DefaultDisplayWidth() const override { return 18; }
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(TDataSet* dataSet);
    const char* ClassName() const override { return "TDateField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(TDataSet* dataSet);
    const char* ClassName() const override { return "TTimeField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    int DefaultDisplayWidth() const override { return 10; }
};

// SQL date-time columns: shown and read back as a date and time.
class TSQLTimeStampField : public TField {
public:
    explicit TSQLTimeStampField(TDataSet* dataSet);
    const char* ClassName() const override { return "TSQLTimeStampField"; }
    engine::Value ValueFromText(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    int DefaultDisplayWidth() const override { return 34; }
};

// Byte columns: shown by their type label, never converted from text.
class TBinaryField : public TField {
public:
    TBinaryField(TDataSet* dataSet, TFieldType type);
    engine::Value ValueFromText(const std::string& text) const override;
    std::string AsStringOf(const engine::Value& v) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    std::string NullText() const override;
};

class TBytesField : public TBinaryField {
public:
    explicit TBytesField(TDataSet* dataSet, TFieldType type = ftBytes);
    const char* ClassName() const override { return "TBytesField"; }
};

class TVarBytesField : public TBytesField {
public:
    explicit TVarBytesField(TDataSet* dataSet);
    const char* ClassName() const override { return "TVarBytesField"; }
};

// Large objects: the type label as text; AsString is the whole content, and setting it
// replaces the whole content (empty content is null).
class TBlobField : public TField {
public:
    explicit TBlobField(TDataSet* dataSet, TFieldType type = ftBlob);
    const char* ClassName() const override { return "TBlobField"; }
    engine::Value ValueFromText(const std::string& text) const override;
    std::string AsStringOf(const engine::Value& v) const override;
    engine::Value ValueFromString(const std::string& text) const override;

protected:
    std::string FormatValue(const engine::Value& v, bool display) const override;
    std::string NullText() const override;
};

class TMemoField : public TBlobField {
public:
    explicit TMemoField(TDataSet* dataSet, TFieldType type = ftMemo);
    const char* ClassName() const override { return "TMemoField"; }
    engine::Value ValueFromString(const std::string& text) const override;
};

class TGraphicField : public TBlobField {
public:
    explicit TGraphicField(TDataSet* dataSet);
    const char* ClassName() const override { return "TGraphicField"; }
};

// Makes the field object of the class for type (nullptr for types that get none).
std::unique_ptr<TField> CreateField(TDataSet* dataSet, TFieldType type);

// The table's fields in column order, looked up by name without regard to case.
class TFields {
public:
    int Count() const { return static_cast<int>(fields_.size()); }
    TField* operator[](int i) const { return fields_[i].get(); }
    TField* FindField(const std::string& name) const;
    int IndexOf(const TField* field) const;
    void Add(std::unique_ptr<TField> field);
    void Move(int from, int to);
    void Clear();

private:
    std::vector<std::unique_ptr<TField>> fields_;
};

}  // namespace data
