// TDataSet: states, the row window, the editing cycle and the notices to data sources.
#pragma once

#include <memory>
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

protected:
    // The table opens its cursor and makes its fields here.
    virtual void OpenCursor() = 0;
    virtual void CloseCursor() = 0;
    engine::Cursor* cursor_ = nullptr;  // owned by the subclass

    void SetState(TDataSetState state);
    void DataEvent(TDataEvent event, long info = 0);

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
    TDataSetState state_ = dsInactive;
    std::vector<TDataSource*> dataSources_;
};

}  // namespace data
