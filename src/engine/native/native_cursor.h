// A cursor on one SQLite table of a native alias directory. Rows come in key order (primary
// key, else rowid); every move is a keyset step (WHERE key > ? ORDER BY key LIMIT 1), so a step
// costs the same anywhere in the table. Sequence numbers follow the steps; the record count
// comes from one walk over the keys that also keeps every 1000th key, so a jump to a sequence
// number reads at most 1000 keys. Both are kept until SQLite's data version says that another
// connection changed the table; this cursor's own changes adjust them.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/native/key.h"
#include "engine/native/row_locks.h"
#include "engine/native/sqlite_util.h"
#include "engine/native/table_schema.h"

namespace engine::native {

// Owns the connection; closed after every statement is finalised.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

class NativeCursor : public Cursor {
public:
    NativeCursor(std::unique_ptr<Connection> conn, TableSchema schema, OpenMode mode,
                 std::unique_ptr<LockFile> locks, std::string label);
    ~NativeCursor() override;

    // Prepares the statements; fails on a file that SQLite cannot read.
    Status prepare();

    CursorProps props() const override;
    const std::vector<ColumnDesc>& columns() const override { return schema_.columns; }
    Status addFilter(const FilterExpr& filter) override;

    Status setToBegin() override;
    Status setToEnd() override;
    Status setToBookmark(const std::string& bookmark) override;
    Status setBetween() override;
    Status setToSeqNo(std::int64_t seqNo) override;

    Status getRecord(Row& row) override;
    Status getNext(Row& row) override;
    Status getPrior(Row& row) override;
    Status getRecordLocked(Row& row) override;
    Status releaseLock() override;

    Status modifyRecord(const Row& original, const Row& updated,
                        const std::vector<bool>& changed) override;
    Status insertRecord(Row& row) override;
    Status deleteRecord() override;
    Status initRecord(Row& row) override;

    Status recordCount(std::int64_t& count) override;
    Status recordCountSecond(std::int64_t& count) override;
    Status forceReread() override;

    static constexpr std::int64_t kMarkSpacing = 1000;

private:
    enum class Place { BeforeFirst, AfterLast, OnKey };

    // Every 1000th key with the number of rows whose key is <= it.
    struct SeqIndex {
        bool valid = false;
        std::int64_t count = 0;
        std::int64_t ownChanges = 0;
        std::vector<std::pair<Key, std::int64_t>> marks;
    };

    Status fail(int rc, const std::string& what);
    // The file's version as of this connection's last read or write (its own changes
    // included); it moves when SQLite sees that another connection changed the file.
    std::int64_t fileVersion() const;
    // Drops the numbers when the last read saw another connection's change.
    void noteVersionAfterRead();
    // The same with a read of its own, for operations that use the numbers before reading.
    Status noteForeignChanges();
    void invalidateNumbers();
    Status ensureIndex();
    Status seqOf(const Key& key, std::int64_t& seq);  // rows with key <= this key
    void adjustIndex(const Key& key, int delta);

    // Steps stmt once: found = a row came; the row's values and key go into row/key.
    Status stepRow(Statement& stmt, bool& found, Row* row, Key& key);
    Status readAt(const Key& key, bool& found, Row* row);
    Status finishRead(const Key& key, std::int64_t seq, Row& row);
    Status lockCurrent(bool& tookIt);
    // Opens the write transaction of a change to the current row, under the row's lock;
    // took tells whether the lock was taken for this change (and goes with a failure).
    Status beginRowWrite(bool& took);
    // Gives up a change that beginRowWrite opened and returns s.
    Status abandonRowWrite(bool took, Status s);
    void unlockHeld();
    Status begin();
    Status commit();
    void rollback();
    bool writable() const { return mode_ == OpenMode::ReadWrite; }
    std::string keyCondition(const char* op, int firstParam) const;

    std::unique_ptr<Connection> conn_;
    TableSchema schema_;
    OpenMode mode_;
    std::unique_ptr<LockFile> locks_;
    std::string label_;
    std::vector<FilterExpr> filters_;

    std::string selectList_;   // every column, then the key expressions
    std::string orderAsc_, orderDesc_, from_;
    Statement first_, last_, next_, prior_, at_, dataVersion_;

    Place place_ = Place::BeforeFirst;
    Key key_;
    std::int64_t rank_ = -1;  // rows with key <= key_, -1 when unknown
    bool present_ = false;    // key_ names a stored row, as far as this cursor knows
    std::optional<std::string> lockedBookmark_;
    std::int64_t dataVersionSeen_ = -1;
    SeqIndex index_;
};

}  // namespace engine::native
