// An in-memory engine cursor and a dataset on it, so the row window and the editing cycle
// can be tested without table files; and a data link that logs every reaction.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "data/datasource.h"
#include "engine/engine.h"

namespace fake {

using engine::Status;

// Rows in id order; a position is either on a row or in the gap before row `pos`.
class FakeCursor : public engine::Cursor {
public:
    // The id is handed out once and serves as the bookmark. Deleting r1 shifts the indexes of the
    // others but not their ids, so their bookmarks stay valid.
    struct Stored {
        int id;
        std::vector<engine::Value> values;
    };
    std::vector<engine::ColumnDesc> cols;
    std::vector<Stored> rows;
    engine::CursorProps properties;
    int nextId = 1;
    int pos = 0;
    // Decides how pos is read. With 3 rows, pos 3 and false is the gap after the last row; pos 0
    // and false is the gap before the first.
    bool onRow = false;
    bool locked = false;
    int reads = 0;  // rows handed out by getNext, getPrior and getRecord
    std::vector<engine::FilterExpr> filters;
    // Zero lets the operation run. Any other value is returned in its place, before rows, position
    // or lock change, and stays in force until the test resets it.
    Status failLock = 0, failModify = 0, failInsert = 0, failDelete = 0, failReread = 0;

    // Columns "name" (text 20, optionally required) and "status" (int); rows "r1".."rN".
    explicit FakeCursor(int count, bool nameRequired = false) {
        engine::ColumnDesc name{"name", engine::ColumnKind::Text};
        name.size = 20;
        name.required = nameRequired;
        engine::ColumnDesc status{"status", engine::ColumnKind::Int32};
        cols = {name, status};
        for (int i = 1; i <= count; ++i) Add("r" + std::to_string(i));
    }
    // Leaves position and read count alone, so during a test it acts like a row added by another
    // program.
    void Add(const std::string& name) {
        rows.push_back({nextId++, {name, std::int64_t(1)}});
    }
    // Returns the present index of the row, or -1 when it has been deleted.
    int Find(const std::string& bookmark) const {
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::to_string(rows[i].id) == bookmark) return static_cast<int>(i);
        return -1;
    }
    // The index must be valid; callers check it. The row receives a copy, so later changes in the
    // store do not show in rows already read. seqNo counts from 1.
    Status Fill(int index, engine::Row& row) {
        row.values = rows[index].values;
        row.bookmark = std::to_string(rows[index].id);
        row.seqNo = index + 1;
        ++reads;
        return engine::kOk;
    }

    engine::CursorProps props() const override { return properties; }
    const std::vector<engine::ColumnDesc>& columns() const override { return cols; }
    Status addFilter(const engine::FilterExpr& f) override {
        // Filters are only recorded for inspection; the rows handed out stay the same.
        filters.push_back(f);
        return engine::kOk;
    }
    Status setToBegin() override { pos = 0; onRow = false; return engine::kOk; }
    Status setToEnd() override {
        pos = static_cast<int>(rows.size());
        onRow = false;
        return engine::kOk;
    }
    Status setToBookmark(const std::string& bookmark) override {
        int i = Find(bookmark);
        // On a missing row the position is left as it was.
        if (i < 0) return engine::kRowGone;
        pos = i;
        onRow = true;
        return engine::kOk;
    }
    Status setBetween() override { return engine::kOk; }
    Status setToSeqNo(std::int64_t seqNo) override {
        if (seqNo < 1 || seqNo > static_cast<std::int64_t>(rows.size()))
            return engine::kInvalidParameter;
        // Sequence numbers run from 1 to the row count: 10 becomes index 9, while 0 is refused.
        pos = static_cast<int>(seqNo - 1);
        onRow = true;
        return engine::kOk;
    }
    Status getRecord(engine::Row& row) override {
        // Only a position on a row can be read; after deleteRecord this gives kRowGone until the
        // cursor is moved.
        if (!onRow || pos < 0 || pos >= static_cast<int>(rows.size())) return engine::kRowGone;
        return Fill(pos, row);
    }
    Status getNext(engine::Row& row) override {
        // From a gap the next row is the one at pos itself. After deleting index 1 of three rows,
        // pos is still 1 and the former third row comes next; adding 1 would skip it.
        int target = onRow ? pos + 1 : pos;
        if (target >= static_cast<int>(rows.size())) {
            // Running off the end parks the cursor in the last gap, so a following getPrior
            // returns the last row.
            pos = static_cast<int>(rows.size());
            onRow = false;
            return engine::kNoNextRow;
        }
        pos = target;
        onRow = true;
        return Fill(pos, row);
    }
    Status getPrior(engine::Row& row) override {
        // No distinction is needed here: the row before a row and the row before a gap are both at
        // pos - 1. After setToEnd on 5 rows that is index 4.
        int target = pos - 1;
        if (target < 0) {
            pos = 0;
            onRow = false;
            return engine::kNoPriorRow;
        }
        pos = target;
        onRow = true;
        return Fill(pos, row);
    }
    Status getRecordLocked(engine::Row& row) override {
        if (failLock) return failLock;
        Status s = getRecord(row);
        // The lock counts only once the row has been read; a vanished row leaves none behind.
        if (s == engine::kOk) locked = true;
        return s;
    }
    Status releaseLock() override { locked = false; return engine::kOk; }
    Status modifyRecord(const engine::Row& original, const engine::Row& updated,
                        const std::vector<bool>& changed) override {
        if (failModify) return failModify;
        // The row is found by the bookmark of its original copy, not by the current position, so
        // it may have moved within the store meanwhile.
        int i = Find(original.bookmark);
        if (i < 0) return engine::kRowGone;
        for (size_t c = 0; c < changed.size(); ++c)
            if (changed[c]) rows[i].values[c] = updated.values[c];
        // Released only on success; the failing returns above keep the lock.
        locked = false;
        pos = i;
        onRow = true;
        return engine::kOk;
    }
    Status insertRecord(engine::Row& row) override {
        if (failInsert) return failInsert;
        // New rows go to the end with a fresh id, wherever the table showed them. The caller's row
        // gets no bookmark here, but the cursor now stands on the stored row and getRecord
        // supplies it.
        rows.push_back({nextId++, row.values});
        pos = static_cast<int>(rows.size()) - 1;
        onRow = true;
        return engine::kOk;
    }
    Status deleteRecord() override {
        if (failDelete) return failDelete;
        if (!onRow || pos >= static_cast<int>(rows.size())) return engine::kRowGone;
        rows.erase(rows.begin() + pos);
        // pos is kept and now means the gap the row left, from which both neighbours can be
        // reached.
        onRow = false;
        locked = false;
        return engine::kOk;
    }
    Status initRecord(engine::Row& row) override {
        row = engine::Row();
        // Gives one empty value for each column, so fields can index the new row directly.
        row.values.assign(cols.size(), engine::Value());
        return engine::kOk;
    }
    Status recordCount(std::int64_t& count) override {
        count = static_cast<std::int64_t>(rows.size());
        return engine::kOk;
    }
    Status recordCountSecond(std::int64_t& count) override { return recordCount(count); }
    Status forceReread() override { return failReread; }
};

// Borrows its cursor, which must outlive it. Several tables may be built on one cursor, but they
// then share its position and lock.
class FakeTable : public data::TDataSet {
public:
    FakeCursor& fc;
    bool readOnly = false;
    FakeTable(FakeCursor& cursor, data::TComponent* owner = nullptr)
        : data::TDataSet(owner), fc(cursor) {
        SetName("NewsTable");
    }
    // Closes here rather than in the base destructor, where virtual calls no longer reach this
    // class's overrides.
    ~FakeTable() override { Close(); }

protected:
    void OpenCursor() override {
        // Comes before CreateFields, which builds the fields from this cursor's columns.
        cursor_ = &fc;
        canModify_ = !readOnly;
        CreateFields();
    }
    // Nothing is released because the cursor belongs to the test; its rows survive and the table
    // can be opened again.
    void CloseCursor() override {}
};

// Logs every reaction as a short word; no default behaviour runs.
class RecordingLink : public data::TDataLink {
public:
    // Not owned. Several links may write to one log, which then shows the order among them.
    std::vector<std::string>* log;
    std::string tag;
    bool claimFocus = false;
    RecordingLink(std::vector<std::string>* sharedLog, std::string name)
        : log(sharedLog), tag(std::move(name)) {}
    // Detaches while this class's overrides still exist, so the source keeps no pointer to a
    // destroyed link.
    ~RecordingLink() override { SetDataSource(nullptr); }

    // An empty tag drops the colon as well: "reload" for a lone link, "grid:reload" for a tagged
    // one.
    void Add(const std::string& what) { log->push_back(tag.empty() ? what : tag + ":" + what); }

protected:
    void ActiveChanged() override { Add(Active() ? "active" : "inactive"); }
    void CheckBrowseMode() override { Add("leave"); }
    void DataSetChanged() override { Add("reload"); }
    void DataSetScrolled(int distance) override { Add("scroll " + std::to_string(distance)); }
    void EditingChanged() override { Add(Editing() ? "editing" : "not editing"); }
    void FocusControl(data::TField* field, bool& handled) override {
        Add("focus " + (field ? field->FieldName : std::string("-")));
        // Sets the flag but never clears it, so an earlier claim is not undone.
        if (claimFocus) handled = true;
    }
    void LayoutChanged() override { Add("layout"); }
    void RecordChanged(data::TField* field) override {
        // Without a field the notice concerns the row as a whole and logs "record"; with one it
        // logs "record name".
        Add(field ? "record " + field->FieldName : "record");
    }
    void UpdateData() override { Add("update"); }
};

}  // namespace fake
