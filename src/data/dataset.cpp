/*
 * Keeps a small window of rows over an engine cursor and runs browsing, editing and inserting on
 * it. buffers_ holds the recordCount_ loaded rows, at most bufferCount_ of them, and activeRecord_
 * is the current one; cursorAt_ remembers the bookmark the engine cursor stands on and is empty
 * when that is not known. Moves and edits first pass CheckBrowseMode, which posts or cancels a
 * pending row. Post, Cancel and Delete leave the engine cursor at a row and let Resync rebuild the
 * window around it. Data sources hear of changes through DataEvent.
 */
#include "data/dataset.h"

#include <algorithm>

#include "data/datasource.h"
#include "data/db_errors.h"

namespace data {

namespace {

const char* const kClosed = "Cannot perform this operation on a closed dataset";
const char* const kNotEditing = "Dataset not in edit or insert mode";
const char* const kReadOnly = "Cannot modify a read-only dataset";
const char* const kEmpty = "Cannot perform this operation on an empty dataset";

bool IsNumericType(TFieldType t) {
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftFloat: case ftCurrency: case ftBCD:
        return true;
    default:
        return false;
    }
}

// Columns of these types keep their field definition, but CreateFields makes no field for them.
bool GetsNoField(TFieldType t) {
    return t == ftUnknown || t == ftADT || t == ftArray || t == ftReference || t == ftDataSet;
}

TFieldType BlobType(engine::BlobSubtype s) {
    using engine::BlobSubtype;
    switch (s) {
    case BlobSubtype::Memo: return ftMemo;
    case BlobSubtype::Graphic: return ftGraphic;
    case BlobSubtype::FmtMemo: return ftFmtMemo;
    case BlobSubtype::NativeOle: return ftNativeOle;
    case BlobSubtype::DbfOle: return ftDbfOle;
    case BlobSubtype::TypedBinary: return ftTypedBinary;
    case BlobSubtype::ServerMemo: return ftHugeClob;
    case BlobSubtype::ServerBinary: return ftHugeBlob;
    default: return ftBlob;
    }
}

}  // namespace

// A text or bytes column without a size, or a 16-bit one whose length is not 2, becomes ftUnknown
// and so gets no field. fieldNo counts columns from 1.
TFieldDef MakeFieldDef(const engine::ColumnDesc& c, int fieldNo) {
    using engine::ColumnKind;
    TFieldDef d;
    d.name = c.name;
    d.fieldNo = fieldNo;
    d.required = c.required;
    d.readOnly = c.readOnly;
    switch (c.kind) {
    case ColumnKind::Text:
        d.dataType = c.size > 0 ? ftString : ftUnknown;
        d.size = c.size;
        d.fixedChar = c.fixed;
        break;
    case ColumnKind::Date: d.dataType = ftDate; break;
    case ColumnKind::Time: d.dataType = ftTime; break;
    case ColumnKind::TimeStamp: d.dataType = ftDateTime; break;
    case ColumnKind::SqlTimeStamp: d.dataType = ftTimeStamp; break;
    case ColumnKind::Logical: d.dataType = ftBoolean; break;
    case ColumnKind::Int16: d.dataType = c.length == 2 ? ftSmallint : ftUnknown; break;
    case ColumnKind::UInt16: d.dataType = c.length == 2 ? ftWord : ftUnknown; break;
    case ColumnKind::Int32:
    case ColumnKind::UInt32: d.dataType = ftInteger; break;
    case ColumnKind::AutoInc32:
        d.dataType = ftAutoInc;
        // Post refuses an empty required field, and a new row's counter may still be empty at that
        // point.
        d.required = false;
        break;
    case ColumnKind::Int64:
    case ColumnKind::UInt64: d.dataType = ftLargeint; break;
    case ColumnKind::Float: d.dataType = ftFloat; break;
    case ColumnKind::Money: d.dataType = ftCurrency; break;
    case ColumnKind::Bcd:
        d.dataType = ftBCD;
        d.size = c.size;
        d.precision = c.precision;
        break;
    case ColumnKind::Bytes:
    case ColumnKind::VarBytes:
        d.dataType = c.size > 0 ? (c.kind == ColumnKind::Bytes ? ftBytes : ftVarBytes) : ftUnknown;
        d.size = c.size;
        break;
    case ColumnKind::Blob: d.dataType = BlobType(c.blobSubtype); break;
    case ColumnKind::Adt: d.dataType = ftADT; break;
    case ColumnKind::Array: d.dataType = ftArray; break;
    case ColumnKind::Reference: d.dataType = ftReference; break;
    case ColumnKind::NestedTable: d.dataType = ftDataSet; break;
    default: d.dataType = ftUnknown; break;
    }
    return d;
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    // The subclass has closed the cursor; only the data sources are left to let go.
    auto sources = dataSources_;
    // Runs over a copy, because a source that lets go may take itself out of dataSources_.
    for (TDataSource* source : sources) source->SetDataSet(nullptr);
}

// ---- opening and closing -------------------------------------------------------------

void TDataSet::SetActive(bool on) {
    if (on) Open(); else Close();
}

// The window is filled before the state changes, so sources told of dsBrowse already find rows. A
// failure in any step undoes all of them and passes the exception on.
void TDataSet::Open() {
    if (Active()) return;
    try {
        OpenCursor();
        UpdateBufferCount();
        ClearBuffers();
        FillWindow();
        SetState(dsBrowse);
    } catch (...) {
        // Back to inactive: links told, fields freed, cursor closed.
        if (state_ != dsInactive) SetState(dsInactive);
        fields_.Clear();
        fieldDefs_.clear();
        ClearBuffers();
        // A second failure while closing is swallowed, so the caller sees the one that stopped the
        // opening.
        try { CloseCursor(); } catch (...) {}
        cursor_ = nullptr;
        throw;
    }
}

// Posts nothing: pending changes go with the buffers. The sources are told first, while fields and
// rows still exist.
void TDataSet::Close() {
    if (!Active()) return;
    // Noted before SetState overwrites the state. Only an edit locks a record, so an insert has
    // nothing to release.
    bool wasEditing = state_ == dsEdit;
    drawRecord_ = -1;
    SetState(dsInactive);
    fields_.Clear();
    fieldDefs_.clear();
    if (wasEditing && cursor_) cursor_->releaseLock();
    ClearBuffers();
    bof_ = eof_ = true;
    CloseCursor();
    cursor_ = nullptr;
    canModify_ = false;
}

// The first pass gives each column a unique name, the second makes the fields. FieldNo stays the
// column number, so columns without a field leave gaps in it.
void TDataSet::CreateFields() {
    fields_.Clear();
    fieldDefs_.clear();
    const auto& columns = cursor_->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        TFieldDef def = MakeFieldDef(columns[i], static_cast<int>(i) + 1);
        auto taken = [&](const std::string& name) {
            return std::any_of(fieldDefs_.begin(), fieldDefs_.end(),
                               [&](const TFieldDef& d) { return SameText(d.name, name); });
        };
        // Of three columns called "Name", the second becomes "Name_1" and the third "Name_2". Case
        // is ignored, and candidates are checked against the names already given.
        if (taken(def.name)) {
            for (int n = 1;; ++n) {
                std::string candidate = Format("%s_%d", def.name.c_str(), n);
                if (!taken(candidate)) { def.name = candidate; break; }
            }
        }
        fieldDefs_.push_back(def);
    }
    for (const TFieldDef& def : fieldDefs_) {
        if (GetsNoField(def.dataType)) continue;
        std::unique_ptr<TField> field = CreateField(this, def.dataType);
        if (!field) continue;
        field->FieldName = def.name;
        field->Size = def.size;
        field->Precision = def.precision;
        field->Required = def.required;
        field->ReadOnly = def.readOnly;
        field->FixedChar = def.fixedChar;
        field->FieldNo = def.fieldNo;
        field->Alignment = IsNumericType(def.dataType) ? taRightJustify : taLeftJustify;
        fields_.Add(std::move(field));
    }
}

TField* TDataSet::FindField(const std::string& name) const { return fields_.FindField(name); }

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* field = FindField(name);
    // Relied on to throw, since the pointer is used on the next line.
    if (!field) DatabaseError(Format("Field '%s' not found", name.c_str()), this);
    return *field;
}

// ---- notices and state ---------------------------------------------------------------

void TDataSet::SetState(TDataSetState state) {
    if (state_ == state) return;
    state_ = state;
    modified_ = false;
    DataEvent(TDataEvent::UpdateState);
}

void TDataSet::DataEvent(TDataEvent event, long info) {
    auto sources = dataSources_;  // a reaction may detach a source
    for (TDataSource* source : sources)
        if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end())
            source->DataEvent(event, info);
}

// Adding a source twice has no effect. The window is sized anew, as the source's links may want
// more rows.
void TDataSet::AddDataSource(TDataSource* source) {
    if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
        dataSources_.push_back(source);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source),
                       dataSources_.end());
    UpdateBufferCount();
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError(kClosed, this);
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) DatabaseError(kReadOnly, this);
}

// ---- the row window ------------------------------------------------------------------

const RowBuffer* TDataSet::ActiveBuffer() const {
    int index = ActiveRecord();
    if (index < 0 || index >= recordCount_) return nullptr;
    return &buffers_[index];
}

RowBuffer* TDataSet::ActiveBufferForWrite() {
    int index = ActiveRecord();
    if (index < 0 || index >= recordCount_) return nullptr;
    return &buffers_[index];
}

void TDataSet::SetDrawRecord(int index) {
    // An index outside the window becomes -1, the value ClearBuffers and Close set too.
    drawRecord_ = (index >= 0 && index < recordCount_) ? index : -1;
}

void TDataSet::ClearBuffers() {
    buffers_.clear();
    recordCount_ = 0;
    activeRecord_ = 0;
    drawRecord_ = -1;
}

// The values come from the engine's initRecord. Without a bookmark, with seqNo -1 and no change
// flags, the row does not pass for a stored one.
RowBuffer TDataSet::NewRow(RowMark mark) {
    RowBuffer spare;
    Check(cursor_->initRecord(spare.row));
    spare.row.bookmark.clear();
    spare.row.seqNo = -1;
    spare.mark = mark;
    spare.changed.assign(spare.row.values.size(), false);
    return spare;
}

// Takes the cursor method as a parameter, so one routine serves getRecord, getNext and getPrior.
// Running off either end returns false and forgets the position; other errors go to Check. After a
// successful read cursorAt_ matches the row.
bool TDataSet::ReadRow(engine::Status (engine::Cursor::*read)(engine::Row&), RowBuffer& into) {
    into = RowBuffer();
    engine::Status s = (cursor_->*read)(into.row);
    if (s == engine::kNoNextRow || s == engine::kNoPriorRow) {
        cursorAt_.reset();
        return false;
    }
    Check(s);
    into.changed.assign(into.row.values.size(), false);
    cursorAt_ = into.row.bookmark;
    return true;
}

// Brings the engine cursor to the place a buffered row stands for, which for marks other than
// Stored lies at an end or at a neighbouring row.
void TDataSet::PositionAt(const RowBuffer& row) {
    switch (row.mark) {
    case RowMark::Stored:
    case RowMark::New:
        // Saves a seek when the cursor already stands on this stored row. Callers that cannot rely
        // on the remembered position reset cursorAt_ first.
        if (cursorAt_ && *cursorAt_ == row.row.bookmark && row.mark == RowMark::Stored) return;
        Check(cursor_->setToBookmark(row.row.bookmark));
        cursorAt_ = row.row.bookmark;
        break;
    case RowMark::BeforeFirst:
        Check(cursor_->setToBegin());
        cursorAt_.reset();
        break;
    case RowMark::AfterLast:
        Check(cursor_->setToEnd());
        cursorAt_.reset();
        break;
    }
}

bool TDataSet::ReadAfter(const RowBuffer& row, RowBuffer& into) {
    if (row.mark == RowMark::AfterLast) return false;
    if (row.mark == RowMark::New) {
        // The new row stands in front of the row it keeps the bookmark of.
        PositionAt(row);
        return ReadRow(&engine::Cursor::getRecord, into);
    }
    PositionAt(row);
    return ReadRow(&engine::Cursor::getNext, into);
}

bool TDataSet::ReadBefore(const RowBuffer& row, RowBuffer& into) {
    // Nothing lies before this mark. For a New row the bookmark is that of the row behind it, so
    // getPrior gives the right row without a special case.
    if (row.mark == RowMark::BeforeFirst) return false;
    PositionAt(row);
    return ReadRow(&engine::Cursor::getPrior, into);
}

void TDataSet::FillWindow() {
    // The engine cursor is before the first row; read forward until the window is full.
    ClearBuffers();
    // Both flags stand while reading, so a failed read leaves them true; eof_ is settled at the
    // end and stays true only for an empty result.
    bof_ = eof_ = true;
    Check(cursor_->setToBegin());
    cursorAt_.reset();
    RowBuffer spare;
    while (recordCount_ < bufferCount_ && ReadRow(&engine::Cursor::getNext, spare)) {
        buffers_.push_back(std::move(spare));
        ++recordCount_;
    }
    eof_ = recordCount_ == 0;
}

// The smallest window index in use by the current row or an active link.
int TDataSet::LinksFirstRow() const {
    int lowest = activeRecord_;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->DataLinks())
            if (link->Active()) lowest = std::min(lowest, link->firstRecord_);
    return lowest;
}

// Keeps links on the same rows after rows are added or removed at the front of the window; an
// index never drops below 0.
void TDataSet::ShiftLinks(int delta) {
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->DataLinks())
            if (link->Active()) link->firstRecord_ = std::max(0, link->firstRecord_ + delta);
}

// The window is as large as the largest demand of any link, and at least one row. Without an open
// cursor only the number is stored.
void TDataSet::UpdateBufferCount() {
    int n = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->DataLinks()) n = std::max(n, link->BufferCount());
    if (n == bufferCount_) return;
    int old = bufferCount_;
    bufferCount_ = n;
    if (!Active() || !cursor_) return;

    if (n < old) {
        if (recordCount_ <= n) return;
        // Keep N rows from the smaller of the current row and the links' first rows, but
        // never lose the current row.
        int start = std::max(LinksFirstRow(), activeRecord_ - n + 1);
        // With 10 rows cut to 4, the current row at 7 and the lowest link at 2, start is max(2, 7
        // - 4 + 1) = 4: rows 4 to 7 stay and the current row becomes index 3. The clamp makes sure
        // that n rows remain behind start.
        start = std::clamp(start, 0, recordCount_ - n);
        // The tail goes first, because start counts from the old front.
        buffers_.erase(buffers_.begin() + start + n, buffers_.end());
        buffers_.erase(buffers_.begin(), buffers_.begin() + start);
        recordCount_ = n;
        activeRecord_ -= start;
        ShiftLinks(-start);
        return;
    }
    if (recordCount_ == 0) return;
    RowBuffer spare;
    // Grows with rows after the window first and takes earlier ones only when those run out. Each
    // row put in front moves the current row and the links up by one.
    while (recordCount_ < bufferCount_ && ReadAfter(buffers_.back(), spare)) {
        buffers_.push_back(std::move(spare));
        ++recordCount_;
    }
    while (recordCount_ < bufferCount_ && ReadBefore(buffers_.front(), spare)) {
        buffers_.insert(buffers_.begin(), std::move(spare));
        ++recordCount_;
        ++activeRecord_;
        ShiftLinks(1);
    }
}

// ---- the leave-row check and the write-back step -------------------------------------

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(TDataEvent::CheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        UpdateRecord();
        if (modified_) Post(); else Cancel();
    }
}

void TDataSet::UpdateRecord() {
    if (state_ != dsEdit && state_ != dsInsert) DatabaseError(kNotEditing, this);
    DataEvent(TDataEvent::UpdateRecord);
}

engine::Value TDataSet::GetFieldValue(const TField& field) const {
    const RowBuffer* buffer = ActiveBuffer();
    int index = field.FieldNo - 1;
    // No row or no such column reads as an empty value, whereas SetFieldValue raises an error.
    if (!buffer || index < 0 || index >= static_cast<int>(buffer->row.values.size())) return {};
    return buffer->row.values[index];
}

void TDataSet::SetFieldValue(TField& field, const engine::Value& value) {
    if (state_ != dsEdit && state_ != dsInsert) DatabaseError(kNotEditing, this);
    if (field.ReadOnly)
        DatabaseError(Format("Field '%s' cannot be modified", field.DisplayName().c_str()));
    RowBuffer* buffer = ActiveBufferForWrite();
    int index = field.FieldNo - 1;
    if (!buffer || index < 0 || index >= static_cast<int>(buffer->row.values.size()))
        DatabaseError(Format("Field '%s' not found", field.FieldName.c_str()), this);
    buffer->row.values[index] = value;
    if (buffer->changed.size() < buffer->row.values.size())
        buffer->changed.resize(buffer->row.values.size(), false);
    // Post hands these flags to modifyRecord along with the row.
    buffer->changed[index] = true;
    // Only data fields count as a change; for other kinds alone CheckBrowseMode would still
    // cancel.
    if (field.FieldKind == fkData) modified_ = true;
    DataEvent(TDataEvent::FieldChange, reinterpret_cast<long>(&field));
}

// ---- moves -----------------------------------------------------------------------------

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    // Arriving on the last row does not set eof_; only a failed attempt to go beyond it does. bof_
    // works the same way.
    bof_ = eof_ = false;
    int heldBefore = recordCount_;
    int scroll = 0, steps = 0;
    // A scroll amount describes a window of unchanged size, so a window that grew is reported as a
    // full change. In a full window of 5 with the last row current, MoveBy(2) reports -2.
    auto notify = [&] {
        if (recordCount_ != heldBefore) DataEvent(TDataEvent::DataSetChange);
        else DataEvent(TDataEvent::DataSetScroll, scroll);
    };
    try {
        RowBuffer spare;
        while (distance > 0 && steps < distance) {
            if (activeRecord_ < recordCount_ - 1) {
                ++activeRecord_;
            } else {
                // Reads before dropping the front row, so a failed or empty read leaves the window
                // whole.
                if (recordCount_ == 0 || !ReadAfter(buffers_.back(), spare)) { eof_ = true; break; }
                if (recordCount_ >= bufferCount_) {
                    buffers_.erase(buffers_.begin());
                    --recordCount_;
                    --scroll;
                }
                buffers_.push_back(std::move(spare));
                ++recordCount_;
                activeRecord_ = recordCount_ - 1;
            }
            ++steps;
        }
        while (distance < 0 && steps > distance) {
            if (activeRecord_ > 0) {
                --activeRecord_;
            } else {
                if (recordCount_ == 0 || !ReadBefore(buffers_.front(), spare)) { bof_ = true; break; }
                if (recordCount_ >= bufferCount_) {
                    buffers_.pop_back();
                    --recordCount_;
                    ++scroll;
                }
                buffers_.insert(buffers_.begin(), std::move(spare));
                ++recordCount_;
                activeRecord_ = 0;
            }
            --steps;
        }
    } catch (...) {
        // Steps made before the failure stay made, so the links must hear of them.
        notify();
        throw;
    }
    notify();
    return steps;
}

void TDataSet::First() {
    CheckBrowseMode();
    try {
        FillWindow();
    } catch (...) {
        bof_ = true;
        // The old rows are gone even when the read fails, so the links are told before the
        // exception goes on.
        DataEvent(TDataEvent::DataSetChange);
        throw;
    }
    bof_ = true;
    DataEvent(TDataEvent::DataSetChange);
}

void TDataSet::Last() {
    CheckBrowseMode();
    ClearBuffers();
    bof_ = eof_ = true;
    // The window ends at the last row read, also when a read fails on the way.
    auto settle = [&] {
        activeRecord_ = std::max(0, recordCount_ - 1);
        bof_ = recordCount_ == 0;
        eof_ = true;
        DataEvent(TDataEvent::DataSetChange);
    };
    try {
        Check(cursor_->setToEnd());
        cursorAt_.reset();
        RowBuffer spare;
        // Reads backwards from the end and puts each row in front, which keeps the window in table
        // order.
        while (recordCount_ < bufferCount_ && ReadRow(&engine::Cursor::getPrior, spare)) {
            buffers_.insert(buffers_.begin(), std::move(spare));
            ++recordCount_;
        }
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

// ---- the editing cycle -----------------------------------------------------------------

void TDataSet::Edit() {
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckActive();
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    // Taken only after CheckBrowseMode, whose notices may rebuild the buffers and leave an earlier
    // reference dangling.
    RowBuffer& current = buffers_[activeRecord_];
    PositionAt(current);
    engine::Row locked;
    Check(cursor_->getRecordLocked(locked));
    cursorAt_ = locked.bookmark;
    // The buffered row may be older than the table, so the freshly read, locked one replaces it.
    // Another copy stays in editOriginal_, which Post passes to modifyRecord as the row before the
    // changes.
    current.row = locked;
    current.changed.assign(locked.values.size(), false);
    editOriginal_ = std::move(locked);
    SetState(dsEdit);
    DataEvent(TDataEvent::RecordChange);
}

// The common end of insert and append: the engine cursor between rows, insert state.
void TDataSet::EnterInsertState() {
    Check(cursor_->setBetween());
    cursorAt_.reset();
    SetState(dsInsert);
    // SetState has cleared this already, but its notice may have led to values being set. Those
    // must not count as changes, or an untouched new row would be posted.
    modified_ = false;
    DataEvent(TDataEvent::DataSetChange);
}

// Puts the new row at the current index, in front of the current row, so activeRecord_ needs no
// change.
void TDataSet::Insert() {
    CheckBrowseMode();
    CheckCanModify();
    // Made before the window is touched, so a failure leaves it as it was.
    RowBuffer spare = NewRow(recordCount_ == 0 ? RowMark::BeforeFirst : RowMark::New);
    if (recordCount_ == 0) {
        buffers_.push_back(std::move(spare));
        recordCount_ = 1;
        activeRecord_ = 0;
    } else {
        // The neighbour's bookmark gives the new row its place: ReadAfter finds that neighbour
        // again and Cancel returns to it.
        spare.row.bookmark = buffers_[activeRecord_].row.bookmark;
        if (buffers_[activeRecord_].mark != RowMark::Stored) spare.mark = buffers_[activeRecord_].mark;
        buffers_.insert(buffers_.begin() + activeRecord_, std::move(spare));
        // In a full window the last row makes room; with a window of one row only the new row
        // remains.
        if (recordCount_ >= bufferCount_) buffers_.pop_back();
        else ++recordCount_;
    }
    EnterInsertState();
}

// Builds the window anew from the end of the table: the new row stands last, and earlier rows are
// read backwards in front of it as far as there is room.
void TDataSet::Append() {
    CheckBrowseMode();
    CheckCanModify();
    RowBuffer spare = NewRow(RowMark::AfterLast);
    ClearBuffers();
    buffers_.push_back(std::move(spare));
    recordCount_ = 1;
    bof_ = false;
    eof_ = true;
    Check(cursor_->setToEnd());
    cursorAt_.reset();
    RowBuffer prior;
    while (recordCount_ < bufferCount_ && ReadRow(&engine::Cursor::getPrior, prior)) {
        buffers_.insert(buffers_.begin(), std::move(prior));
        ++recordCount_;
    }
    activeRecord_ = recordCount_ - 1;
    EnterInsertState();
}

// Collects pending input, checks required fields, stores the row and reloads the window. The state
// changes only after the engine has accepted the row, so a failure leaves the dataset in edit or
// insert mode with the input kept.
void TDataSet::Post() {
    UpdateRecord();
    DataEvent(TDataEvent::CheckBrowseMode);
    for (int i = 0; i < fields_.Count(); ++i) {
        TField* field = fields_[i];
        // Read-only fields are passed over, since SetFieldValue would not let anyone fill them.
        if (field->Required && !field->ReadOnly && field->FieldKind == fkData &&
            field->IsNull()) {
            TFocusRequest request{field, false};
            // Sent before the error is raised, so that a control can take the focus for the
            // missing value.
            DataEvent(TDataEvent::FocusControl, reinterpret_cast<long>(&request));
            DatabaseError(Format("Field '%s' must have a value", field->DisplayName().c_str()));
        }
    }
    RowBuffer& current = buffers_[activeRecord_];
    if (state_ == dsEdit) {
        PositionAt(current);
        Check(cursor_->modifyRecord(editOriginal_, current.row, current.changed));
    } else {
        engine::Row row = current.row;
        // In an inserted row this bookmark belongs to the neighbour, so the copy for the engine
        // goes without it.
        row.bookmark.clear();
        row.seqNo = -1;
        Check(cursor_->insertRecord(row));
    }
    cursorAt_.reset();
    SetState(dsBrowse);
    Resync(false);
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(TDataEvent::CheckBrowseMode);
    if (recordCount_ > 0) {
        const RowBuffer& current = buffers_[activeRecord_];
        // Forces a real seek. A failure is ignored, because cancelling must still end the edit
        // state and release the lock.
        cursorAt_.reset();
        try { PositionAt(current); } catch (const EDatabaseError&) {}
    }
    if (state_ == dsEdit) cursor_->releaseLock();  // a failure here changes nothing for us
    SetState(dsBrowse);
    // Reloading from the engine discards the typed values. After a cancelled Append the cursor is
    // at the end, so getPrior finds the last row.
    Resync(false);
}

// In insert mode there is no stored row yet, so deleting just cancels. A pending edit is not
// posted first, since the row is going away.
void TDataSet::Delete() {
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (recordCount_ == 0) DatabaseError(kEmpty, this);
    DataEvent(TDataEvent::CheckBrowseMode);
    cursorAt_.reset();
    PositionAt(buffers_[activeRecord_]);
    engine::Status s = cursor_->deleteRecord();
    // Errors of this one category are not raised; the window is reloaded just as after a
    // successful delete.
    if (s != engine::kOk && engine::category(s) != 0x22) Check(s);
    cursorAt_.reset();
    SetState(dsBrowse);
    Resync(false);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    try {
        if (recordCount_ > 0) {
            // Forgetting the position makes PositionAt really seek to the current row before the
            // reread.
            cursorAt_.reset();
            PositionAt(buffers_[activeRecord_]);
        } else {
            Check(cursor_->setToBegin());
        }
        Check(cursor_->forceReread());
    } catch (...) {
        // The window is rebuilt even on failure, so it matches wherever the cursor ended up.
        Resync(false);
        throw;
    }
    Resync(false);
}

// Rebuilds the window around the row at the engine cursor, so callers must place the cursor first.
// The row returns to its former index or, when centred, to the middle: 4 rows in front for a
// window of 9.
void TDataSet::Resync(bool centred) {
    // Must be read before ClearBuffers sets activeRecord_ to 0.
    int before = centred ? (bufferCount_ - 1) / 2 : activeRecord_;
    RowBuffer found;
    bool ok = false;
    using engine::Cursor;
    // After a delete the next row takes over, or the previous one if there is none. Any status
    // other than kOk just leads to the next attempt; if all three fail, the dataset shows as
    // empty.
    for (auto read : {&Cursor::getRecord, &Cursor::getNext, &Cursor::getPrior}) {
        found = RowBuffer();
        if ((cursor_->*read)(found.row) == engine::kOk) { ok = true; break; }
    }
    ClearBuffers();
    cursorAt_.reset();
    if (!ok) {
        bof_ = eof_ = true;
        DataEvent(TDataEvent::DataSetChange);
        return;
    }
    found.changed.assign(found.row.values.size(), false);
    cursorAt_ = found.row.bookmark;
    buffers_.push_back(std::move(found));
    recordCount_ = 1;
    bof_ = eof_ = false;
    // Rows that cannot be read here only make the window smaller.
    try {
        RowBuffer spare;
        // Fills in three passes: rows in front up to the wanted index, rows behind, then more in
        // front if space is left. With a window of 5, the row wanted at index 2 and one row behind
        // it, the passes add 2, 1 and 1 rows, and the current row ends at index 3.
        while (activeRecord_ < before && recordCount_ < bufferCount_ &&
               ReadBefore(buffers_.front(), spare)) {
            buffers_.insert(buffers_.begin(), std::move(spare));
            ++recordCount_;
            ++activeRecord_;
        }
        while (recordCount_ < bufferCount_ && ReadAfter(buffers_.back(), spare)) {
            buffers_.push_back(std::move(spare));
            ++recordCount_;
        }
        while (recordCount_ < bufferCount_ && ReadBefore(buffers_.front(), spare)) {
            buffers_.insert(buffers_.begin(), std::move(spare));
            ++recordCount_;
            ++activeRecord_;
        }
    } catch (const EDatabaseError&) {
        cursorAt_.reset();
    }
    DataEvent(TDataEvent::DataSetChange);
}

void TDataSet::MoveToRecNo(int recNo) {
    CheckBrowseMode();
    if (!IsSequenced() || recNo == RecNo()) return;
    if (cursor_->setToSeqNo(recNo) != engine::kOk) {
        // The failed seek may have moved the engine cursor, so its position counts as unknown; the
        // window stays as it is.
        cursorAt_.reset();
        return;
    }
    cursorAt_.reset();
    Resync(true);
}

// ---- queries -----------------------------------------------------------------------------

bool TDataSet::IsSequenced() const {
    // Under a filter the dataset does not count as sequenced, so MoveToRecNo does nothing.
    return cursor_ && cursor_->props().numbering == engine::Numbering::Sequence && !IsFiltered();
}

int TDataSet::RecNo() const {
    // The result is -1 whenever no number applies: closed, inserting, no stored current row, or a
    // table without numbering.
    if (!cursor_ || state_ == dsInsert) return -1;
    const RowBuffer* buffer = ActiveBuffer();
    if (!buffer || buffer->mark != RowMark::Stored) return -1;
    if (cursor_->props().numbering == engine::Numbering::None) return -1;
    return static_cast<int>(buffer->row.seqNo);
}

// Falls back to the engine's second way of counting when the first fails, and returns -1 when both
// do. A closed dataset raises an error instead.
int TDataSet::RecordCount() {
    CheckActive();
    std::int64_t count = 0;
    if (cursor_->recordCount(count) == engine::kOk) return static_cast<int>(count);
    if (cursor_->recordCountSecond(count) == engine::kOk) return static_cast<int>(count);
    return -1;
}

}  // namespace data
