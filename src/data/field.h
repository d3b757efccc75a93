// The field objects: one per column of an open table. Their texts, conversions and checks
// follow the user's regional settings (data::FormatSettings()).
#pragma once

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

protected:
    TDataSet* dataSet_;
    TFieldType dataType_;
    int displayWidth_ = 0;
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
