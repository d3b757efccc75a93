// TDataSet: states, the row window, the editing cycle and the notices to data sources.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/classes.h"
#include "data/field.h"
#include "engine/engine.h"

namespace data {

class TDataSource;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The notices a dataset sends its data sources (and they their links).
enum class TDataEvent {
    FieldChange,     // info: the field
    RecordChange,    // edit
    DataSetChange,   // window reload, distance 0
    DataSetScroll,   // info: scroll count
    LayoutChange,
    UpdateRecord,    // write-back request
    UpdateState,     // state notice
    CheckBrowseMode, // leave-row notice
    FocusControl,    // info: the field; handled flag
};

// Mark of a held row.
enum class RowMark { Stored, New, BeforeFirst, AfterLast };

// The info of a focus request notice: the field, and whether a link has taken the focus.
struct TFocusRequest {
    TField* field = nullptr;
    bool handled = false;
};

// One column as the table describes it, after the mapping to a field type.
struct TFieldDef {
    std::string name;  // unique among the definitions ("%s_%d" for a repeated name)
    TFieldType dataType = ftUnknown;
    int size = 0;
    int precision = 0;
    bool required = false;
    bool readOnly = false;
    bool fixedChar = false;
    int fieldNo = 0;  // 1-based column number in the engine's row
};

// Maps one engine column to its field definition (name left as the column's).
TFieldDef MakeFieldDef(const engine::ColumnDesc& column, int fieldNo);

struct RowBuffer {
    engine::Row row;
    RowMark mark = RowMark::Stored;
    std::vector<bool> changed;  // per column, written in edit or insert state
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool on);
    TDataSetState State() const { return state_; }

    // Cursor moves and the editing cycle.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    void CheckBrowseMode();   // the leave-row check
    void UpdateRecord();      // the write-back step
    void MoveToRecNo(int recNo);

    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return recordCount_ == 0; }
    bool CanModify() const { return canModify_; }
    bool Modified() const { return modified_; }
    bool IsSequenced() const;
    int RecordCount();         // the engine's count
    int RecNo() const;         // the current row's record number, -1 when unknown

    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    TField* FindField(const std::string& name) const;
    TField& FieldByName(const std::string& name) const;  // "Field '%s' not found" with prefix
    const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }

    // The row window: rows held (0..N), the current row's index among them, and the index
    // of the row that field reads use (the grid points it at each line while drawing).
    int HeldCount() const { return recordCount_; }
    int CurrentIndex() const { return activeRecord_; }
    int ActiveRecord() const { return drawRecord_ < 0 ? activeRecord_ : drawRecord_; }
    void SetDrawRecord(int index);  // -1 returns to the current row
    const RowBuffer* ActiveBuffer() const;
    RowBuffer* ActiveBufferForWrite();
    int WindowSize() const { return bufferCount_; }  // N

    // Field value access for TField.
    engine::Value GetFieldValue(const TField& field) const;
    void SetFieldValue(TField& field, const engine::Value& value);

    // Data sources attached to this dataset.
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void UpdateBufferCount();  // N computed again from the links
    const std::vector<TDataSource*>& DataSources() const { return dataSources_; }
    // The data source that drives this dataset (a master), if any.
    virtual TDataSource* LinkedSource() const { return nullptr; }

    // A field's label, width, visibility, read-only flag or position changed.
    void FieldLayoutChanged() {
        if (Active()) DataEvent(TDataEvent::LayoutChange);
    }

protected:
    // The table opens its cursor and makes its fields here.
    virtual void OpenCursor() = 0;
    virtual void CloseCursor() = 0;
    engine::Cursor* cursor_ = nullptr;  // owned by the subclass

    void SetState(TDataSetState state);
    void DataEvent(TDataEvent event, long info = 0);
    // Reads the column descriptions of cursor_ into field definitions and field objects.
    void CreateFields();
    virtual bool IsFiltered() const { return false; }

    TFields fields_;
    bool canModify_ = false;

    // Row window: bufferCount_ (N) rows plus the spare.
    std::vector<RowBuffer> buffers_;
    int bufferCount_ = 1;
    int recordCount_ = 0;
    int activeRecord_ = 0;
    int drawRecord_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;

private:
    bool ReadRow(engine::Status (engine::Cursor::*read)(engine::Row&), RowBuffer& into);
    bool ReadAfter(const RowBuffer& row, RowBuffer& into);
    bool ReadBefore(const RowBuffer& row, RowBuffer& into);
    void PositionAt(const RowBuffer& row);
    void ClearBuffers();
    void FillWindow();   // from the cursor's position, forward
    void Resync(bool centred);
    void CheckActive() const;
    void CheckCanModify() const;
    void ShiftLinks(int delta);
    int LinksFirstRow() const;
    RowBuffer NewRow(RowMark mark);
    void EnterInsertState();

    TDataSetState state_ = dsInactive;
    std::vector<TDataSource*> dataSources_;
    std::vector<TFieldDef> fieldDefs_;
    engine::Row editOriginal_;           // the row as read under the write lock
    std::optional<std::string> cursorAt_;  // bookmark of the row the engine cursor stands on
};

}  // namespace data
