/*
 * Walks and edits one SQLite table in key order. The position is the current row's key and not an
 * open statement, so each step is a fresh search for the nearest key above or below it. Record
 * numbers come from a sparse index of counted keys, which is dropped when the file's version shows
 * a foreign change and adjusted for the cursor's own inserts and deletes. Changes to an existing
 * row take its lock, open a write transaction, check, write, commit and then update the numbers.
 * prepare() must succeed first, because it builds the SQL the other methods use.
 */
#include "engine/native/native_cursor.h"

#include <algorithm>

#include "engine/native/value_codec.h"
#include "engine/text_util.h"

namespace engine::native {

namespace {

// Resets a statement when leaving a scope, so that no read transaction stays open.
struct ResetGuard {
    Statement& stmt;
    ~ResetGuard() { stmt.reset(); }
};

// The suffix goes after each part, not once at the end: with " DESC" the parts a and b give "a
// DESC, b DESC", as a descending order over several columns needs.
std::string joined(const std::vector<std::string>& parts, const char* suffix = "") {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ", ";
        out += parts[i] + suffix;
    }
    return out;
}

}  // namespace

NativeCursor::NativeCursor(std::unique_ptr<Connection> conn, TableSchema schema, OpenMode mode,
                           std::unique_ptr<LockFile> locks, std::string label)
    : conn_(std::move(conn)),
      schema_(std::move(schema)),
      mode_(mode),
      locks_(std::move(locks)),
      label_(std::move(label)) {}

NativeCursor::~NativeCursor() {
    // The row lock is given back while locks_ still exists, since the members are destroyed after
    // this body.
    unlockHeld();
    // Statements go before the connection closes.
    first_ = {};
    last_ = {};
    next_ = {};
    prior_ = {};
    at_ = {};
    dataVersion_ = {};
}

Status NativeCursor::fail(int rc, const std::string& what) {
    return sqliteFail(conn_->db, rc, label_ + ": " + what);
}

// One key column gives "id > ?1", and two give "(a, b) > (?1, ?2)", a row comparison that looks at
// b when a is equal. The parameters are numbered explicitly, so two conditions can stand in one
// statement: with two key columns the second condition starts at 3.
std::string NativeCursor::keyCondition(const char* op, int firstParam) const {
    const auto n = schema_.keyExprs.size();
    if (n == 1) return schema_.keyExprs[0] + " " + op + " ?" + std::to_string(firstParam);
    std::vector<std::string> params;
    for (std::size_t i = 0; i < n; ++i) params.push_back("?" + std::to_string(firstParam + int(i)));
    return "(" + joined(schema_.keyExprs) + ") " + op + " (" + joined(params) + ")";
}

Status NativeCursor::prepare() {
    std::vector<std::string> cols;
    for (const auto& c : schema_.columns) cols.push_back(quoteIdent(c.name));
    // The key expressions follow the table's columns in each row, and stepRow() relies on that to
    // find them.
    for (const auto& k : schema_.keyExprs) cols.push_back(k);
    selectList_ = "SELECT " + joined(cols);
    from_ = " FROM " + quoteIdent(schema_.table);
    orderAsc_ = " ORDER BY " + joined(schema_.keyExprs);
    // Both orders use the same key expressions, so prior_ and last_ run through the rows in
    // exactly the reverse of next_ and first_.
    orderDesc_ = " ORDER BY " + joined(schema_.keyExprs, " DESC");

    // The statements are prepared once and then bound and stepped again for each read. The first
    // one that fails ends the preparation.
    struct {
        Statement& stmt;
        std::string sql;
    } statements[] = {
        {first_, selectList_ + from_ + orderAsc_ + " LIMIT 1"},
        {last_, selectList_ + from_ + orderDesc_ + " LIMIT 1"},
        {next_, selectList_ + from_ + " WHERE " + keyCondition(">", 1) + orderAsc_ + " LIMIT 1"},
        {prior_, selectList_ + from_ + " WHERE " + keyCondition("<", 1) + orderDesc_ + " LIMIT 1"},
        {at_, selectList_ + from_ + " WHERE " + keyCondition("=", 1)},
        {dataVersion_, "PRAGMA data_version"},
    };
    for (auto& s : statements)
        if (int rc = s.stmt.prepare(conn_->db, s.sql); rc != SQLITE_OK)
            return fail(rc, "cannot read the table");
    // The version is recorded from the start, so that later reads have something to compare with.
    return noteForeignChanges();
}

CursorProps NativeCursor::props() const {
    CursorProps p;
    p.openMode = mode_;
    p.temporary = false;
    p.numbering = Numbering::Sequence;
    return p;
}

Status NativeCursor::addFilter(const FilterExpr& filter) {
    filters_.push_back(filter);  // kept with the cursor, never applied
    return kOk;
}

// ---- numbering ------------------------------------------------------------------------------

std::int64_t NativeCursor::fileVersion() const {
    unsigned int version = 0;
    // This counter also moves with the connection's own commits, which is why commit() records it
    // again.
    sqlite3_file_control(conn_->db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// Call this after a read or after a transaction has begun, because the version is brought up to
// date by such an access. Any difference from the last version seen drops the numbers.
void NativeCursor::noteVersionAfterRead() {
    const std::int64_t version = fileVersion();
    if (dataVersionSeen_ != version) invalidateNumbers();
    dataVersionSeen_ = version;
}

Status NativeCursor::noteForeignChanges() {
    // A read transaction of its own brings the file's version up to date.
    ResetGuard guard{dataVersion_};
    int rc = sqlite3_step(dataVersion_.get());
    if (rc != SQLITE_ROW) return fail(rc, "cannot read the table");
    noteVersionAfterRead();
    return kOk;
}

// The position itself stays: place_, key_ and present_ are untouched, and the next read works out
// its number again from the key.
void NativeCursor::invalidateNumbers() {
    index_ = SeqIndex{};
    rank_ = -1;
}

// Reads all keys once in order and keeps every kMarkSpacing-th of them with its number. If the
// spacing were 100, a table of 250 rows would get marks at 100 and 200 and a count of 250.
Status NativeCursor::ensureIndex() {
    // Own inserts and deletes shift the marks but add none, so the gaps between them can grow
    // uneven. After more than kMarkSpacing such changes the index is built anew.
    if (index_.valid && index_.ownChanges <= kMarkSpacing) return kOk;
    index_ = SeqIndex{};
    Statement walk;
    int rc = walk.prepare(conn_->db, "SELECT " + joined(schema_.keyExprs) + from_ + orderAsc_);
    if (rc != SQLITE_OK) return fail(rc, "cannot count the rows");
    const int keys = static_cast<int>(schema_.keyExprs.size());
    std::int64_t n = 0;
    while ((rc = sqlite3_step(walk.get())) == SQLITE_ROW) {
        if (++n % kMarkSpacing == 0) index_.marks.emplace_back(readKey(walk.get(), 0, keys), n);
    }
    if (rc != SQLITE_DONE) {
        // Marks from a walk that broke off must not remain, as they would cover just a part of the
        // table.
        index_ = SeqIndex{};
        return fail(rc, "cannot count the rows");
    }
    index_.count = n;
    index_.valid = true;
    return kOk;
}

// Finds the last mark at or below the key and adds the number of rows after that mark up to and
// including the key. With marks at 100 and 200, the key of row 230 starts from 200 and counts 30
// rows. For a key without a row the result is the number of rows before it.
Status NativeCursor::seqOf(const Key& key, std::int64_t& seq) {
    if (Status s = ensureIndex()) return s;
    const auto& marks = index_.marks;
    auto it = std::upper_bound(marks.begin(), marks.end(), key, [&](const Key& k, const auto& m) {
        return compareKeys(k, m.first, schema_.keyCollations) < 0;
    });
    const int keys = static_cast<int>(schema_.keyExprs.size());
    Statement count;
    std::string sql = "SELECT count(*)" + from_ + " WHERE ";
    std::int64_t base = 0;
    int rc;
    // No mark lies at or below the key, so the rows are counted from the start of the table.
    if (it == marks.begin()) {
        rc = count.prepare(conn_->db, sql + keyCondition("<=", 1));
        if (rc == SQLITE_OK) rc = bindKey(count.get(), 1, key);
    } else {
        const auto& mark = *std::prev(it);
        base = mark.second;
        rc = count.prepare(conn_->db,
                           sql + keyCondition(">", 1) + " AND " + keyCondition("<=", keys + 1));
        // The mark takes parameters 1 to keys, and the searched key takes the next keys
        // parameters.
        if (rc == SQLITE_OK) rc = bindKey(count.get(), 1, mark.first);
        if (rc == SQLITE_OK) rc = bindKey(count.get(), keys + 1, key);
    }
    if (rc == SQLITE_OK && (rc = sqlite3_step(count.get())) == SQLITE_ROW) {
        seq = base + sqlite3_column_int64(count.get(), 0);
        return kOk;
    }
    return fail(rc, "cannot number the rows");
}

// Keeps the index true after an own insert or delete, which must already be committed. A mark's
// number means the count of rows with a key up to and including the mark's key, so marks at or
// above the changed key move by delta. An insert before mark 200 makes it 201. Deleting the mark's
// own row makes it 199, and the mark stays usable.
void NativeCursor::adjustIndex(const Key& key, int delta) {
    if (!index_.valid) return;
    index_.count += delta;
    ++index_.ownChanges;
    for (auto& mark : index_.marks)
        if (compareKeys(mark.first, key, schema_.keyCollations) >= 0) mark.second += delta;
}

// ---- reading --------------------------------------------------------------------------------

Status NativeCursor::stepRow(Statement& stmt, bool& found, Row* row, Key& key) {
    // The guard resets the statement on every way out, after the values have been copied into row
    // and key.
    ResetGuard guard{stmt};
    int rc = sqlite3_step(stmt.get());
    found = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, "cannot read a record");
    // Finding no row is not an error here. The row and key stay untouched, and the caller decides
    // what the absence means.
    if (!found) return kOk;
    const int n = static_cast<int>(schema_.columns.size());
    // A null row asks just for the key and whether there is a record.
    if (row) {
        row->values.clear();
        for (int c = 0; c < n; ++c)
            row->values.push_back(readValue(stmt.get(), c, schema_.columns[std::size_t(c)]));
    }
    key = readKey(stmt.get(), n, static_cast<int>(schema_.keyExprs.size()));
    return kOk;
}

Status NativeCursor::readAt(const Key& key, bool& found, Row* row) {
    if (int rc = bindKey(at_.get(), 1, key); rc != SQLITE_OK) {
        // stepRow() and its guard are not reached on this path, so the statement is reset by hand.
        at_.reset();
        return fail(rc, "cannot read a record");
    }
    // The key read back is not needed, because the row was searched for by its key.
    Key ignored;
    return stepRow(at_, found, row, ignored);
}

// Makes the row just read the current one. A negative seq means that its number is unknown and has
// to be counted. getRecord() passes key_ itself, which the assignment below tolerates.
Status NativeCursor::finishRead(const Key& key, std::int64_t seq, Row& row) {
    place_ = Place::OnKey;
    key_ = key;
    present_ = true;
    // The old number is cleared first. If counting fails, the new key must not be left with the
    // number of the former row.
    rank_ = -1;
    if (seq < 0)
        if (Status s = seqOf(key, seq)) return s;
    rank_ = seq;
    row.bookmark = encodeKey(key);
    row.seqNo = seq;
    return kOk;
}

// rank_ may keep an old value here and in setToEnd(), because it is read only while the cursor
// stands on a key.
Status NativeCursor::setToBegin() {
    place_ = Place::BeforeFirst;
    key_.clear();
    present_ = false;
    return kOk;
}

Status NativeCursor::setToEnd() {
    place_ = Place::AfterLast;
    key_.clear();
    present_ = false;
    return kOk;
}

// Does not check that the row exists. A bookmark of a deleted row is accepted, getRecord() then
// reports it as gone, and getNext() and getPrior() still find its neighbours.
Status NativeCursor::setToBookmark(const std::string& bookmark) {
    Key key;
    if (!decodeKey(bookmark, schema_.keyExprs.size(), key))
        return Engine::instance().fail(kInvalidParameter, 0, fitContext(label_ + ": invalid bookmark"));
    // Setting the same position again keeps the known number and saves counting it anew.
    if (place_ == Place::OnKey && key == key_) return kOk;
    place_ = Place::OnKey;
    key_ = std::move(key);
    rank_ = -1;
    present_ = false;
    return kOk;
}

Status NativeCursor::setBetween() {
    // Inserted rows take their place by key; the cursor needs no crack of its own.
    return kOk;
}

Status NativeCursor::setToSeqNo(std::int64_t seqNo) {
    // The numbers must match the file before they are used, so foreign changes are looked for
    // before the index is consulted.
    if (Status s = noteForeignChanges()) return s;
    if (Status s = ensureIndex()) return s;
    auto& eng = Engine::instance();
    if (seqNo < 1) return eng.fail(kNoPriorRow, 0, label_);
    if (seqNo > index_.count) return eng.fail(kNoNextRow, 0, label_);
    // Walk from the nearest known place: the start, the end, or the marks on either side.
    // Rows with key > a mark start at its number + 1; rows with key <= it end at its number
    // (also when the mark's own row is gone).
    const auto& marks = index_.marks;
    // Finds the first mark whose number is not below seqNo. That mark and the one before it
    // enclose the wanted row.
    auto after = std::lower_bound(marks.begin(), marks.end(), seqNo,
                                  [](const auto& m, std::int64_t s) { return m.second < s; });
    const std::pair<Key, std::int64_t>* before = after == marks.begin() ? nullptr : &*std::prev(after);
    const std::pair<Key, std::int64_t>* next = after == marks.end() ? nullptr : &*after;
    // The offset is the number of rows to skip, and the way with the fewest wins. With 1000 rows
    // and marks each 100, row 290 costs 289 from the start, 710 from the end, 89 after mark 200
    // and 10 back from mark 300. The last is taken, since 300 - 10 = 290.
    std::int64_t offset = seqNo - 1;
    // The order of these names matters: the ways that bind a mark's key come last, and the tests
    // with >= AfterMark depend on it.
    enum { FromStart, FromEnd, AfterMark, UpToMark } from = FromStart;
    auto consider = [&](std::int64_t candidate, decltype(from) way) {
        if (candidate < offset) {
            offset = candidate;
            from = way;
        }
    };
    consider(index_.count - seqNo, FromEnd);
    if (before) consider(seqNo - before->second - 1, AfterMark);
    if (next) consider(next->second - seqNo, UpToMark);

    Statement find;
    const std::string sql = "SELECT " + joined(schema_.keyExprs) + from_;
    const int keys = static_cast<int>(schema_.keyExprs.size());
    // The offset takes the parameter after the mark's key, or the first one when no key is bound.
    const std::string limit = " LIMIT 1 OFFSET ?" + std::to_string(from >= AfterMark ? keys + 1 : 1);
    int rc;
    switch (from) {
        case FromStart: rc = find.prepare(conn_->db, sql + orderAsc_ + limit); break;
        case FromEnd: rc = find.prepare(conn_->db, sql + orderDesc_ + limit); break;
        case AfterMark:
            rc = find.prepare(conn_->db, sql + " WHERE " + keyCondition(">", 1) + orderAsc_ + limit);
            if (rc == SQLITE_OK) rc = bindKey(find.get(), 1, before->first);
            break;
        case UpToMark:
            rc = find.prepare(conn_->db,
                              sql + " WHERE " + keyCondition("<=", 1) + orderDesc_ + limit);
            if (rc == SQLITE_OK) rc = bindKey(find.get(), 1, next->first);
            break;
    }
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(find.get(), from >= AfterMark ? keys + 1 : 1, offset);
    if (rc == SQLITE_OK) rc = sqlite3_step(find.get());
    if (rc == SQLITE_DONE) {
        // The index promised this row but the table did not have it, so the numbers no longer fit
        // and are dropped.
        invalidateNumbers();
        return eng.fail(kNoNextRow, 0, label_);
    }
    if (rc != SQLITE_ROW) return fail(rc, "cannot find a record number");
    place_ = Place::OnKey;
    // This statement selects nothing but the key expressions, so the key starts at column 0 and
    // not after the table's columns.
    key_ = readKey(find.get(), 0, static_cast<int>(schema_.keyExprs.size()));
    rank_ = seqNo;
    present_ = true;
    return kOk;
}

Status NativeCursor::getRecord(Row& row) {
    auto& eng = Engine::instance();
    if (place_ == Place::BeforeFirst) return eng.fail(kNoPriorRow, 0, label_);
    if (place_ == Place::AfterLast) return eng.fail(kNoNextRow, 0, label_);
    bool found = false;
    if (Status s = readAt(key_, found, &row)) return s;
    // This may clear rank_, so it has to come before rank_ is used below.
    noteVersionAfterRead();
    if (!found) {
        present_ = false;
        return eng.fail(kRowGone, 0, label_);
    }
    // When the row was not known to be present, rank_ may be the number of rows before a gap and
    // not the number of this row, so the number is counted again.
    return finishRead(key_, present_ ? rank_ : -1, row);
}

// Works even when the current row is gone, because the search is for the first key greater than
// key_. At the end the cursor moves past the last row, and a following getPrior() returns that
// last row.
Status NativeCursor::getNext(Row& row) {
    auto& eng = Engine::instance();
    if (place_ == Place::AfterLast) return eng.fail(kNoNextRow, 0, label_);
    Statement& stmt = place_ == Place::BeforeFirst ? first_ : next_;
    if (place_ == Place::OnKey)
        if (int rc = bindKey(stmt.get(), 1, key_); rc != SQLITE_OK) return fail(rc, "cannot read");
    bool found = false;
    Key key;
    if (Status s = stepRow(stmt, found, &row, key)) return s;
    // The read itself tells whether another program changed the file (one read per step).
    noteVersionAfterRead();
    const std::int64_t seq =
        place_ == Place::BeforeFirst ? 1 : (rank_ >= 0 ? rank_ + 1 : -1);
    if (!found) {
        place_ = Place::AfterLast;
        present_ = false;
        return eng.fail(kNoNextRow, 0, label_);
    }
    return finishRead(key, seq, row);
}

// Mirrors getNext() with the descending statements. Running out of rows puts the cursor before the
// first row.
Status NativeCursor::getPrior(Row& row) {
    auto& eng = Engine::instance();
    if (place_ == Place::BeforeFirst) return eng.fail(kNoPriorRow, 0, label_);
    Statement& stmt = place_ == Place::AfterLast ? last_ : prior_;
    if (place_ == Place::OnKey)
        if (int rc = bindKey(stmt.get(), 1, key_); rc != SQLITE_OK) return fail(rc, "cannot read");
    bool found = false;
    Key key;
    if (Status s = stepRow(stmt, found, &row, key)) return s;
    noteVersionAfterRead();
    std::int64_t seq = -1;
    // On a present row 5 the prior row is 4. If row 5 was just deleted, rank_ is already 4 and is
    // itself the number of the prior row.
    if (place_ == Place::OnKey && rank_ >= 0) seq = present_ ? rank_ - 1 : rank_;
    if (!found) {
        place_ = Place::BeforeFirst;
        present_ = false;
        return eng.fail(kNoPriorRow, 0, label_);
    }
    if (place_ == Place::AfterLast) {
        // Coming from the end, the row found is the last one, so its number is the count of all
        // rows.
        if (Status s = ensureIndex()) return s;
        seq = index_.count;
    }
    return finishRead(key, seq, row);
}

// ---- locks and writes -----------------------------------------------------------------------

Status NativeCursor::lockCurrent(bool& tookIt) {
    // tookIt is set only when this call took the lock. Callers use it to give back, after a
    // failure, no lock that was held before.
    tookIt = false;
    std::string bookmark = encodeKey(key_);
    if (lockedBookmark_ == bookmark) return kOk;
    // The former lock is gone even if taking the new one fails below.
    unlockHeld();  // a cursor holds at most one row lock
    if (!locks_ || !locks_->canLockRows())
        return Engine::instance().fail(kIoError, 0, fitContext(label_ + ": its lock file cannot be written"));
    // The lock is taken on a hash of the bookmark, so two rows with the same hash would share one
    // lock.
    if (!locks_->tryLockRow(hashBookmark(bookmark)))
        return Engine::instance().fail(kRecordLocked, 0, label_);
    lockedBookmark_ = std::move(bookmark);
    tookIt = true;
    return kOk;
}

// Calling this without a lock held does nothing, so it can end any path.
void NativeCursor::unlockHeld() {
    if (lockedBookmark_ && locks_) locks_->unlockRow(hashBookmark(*lockedBookmark_));
    lockedBookmark_.reset();
}

Status NativeCursor::getRecordLocked(Row& row) {
    if (!writable()) return Engine::instance().fail(kTableReadOnly, 0, label_);
    if (place_ != Place::OnKey) return getRecord(row);
    bool took = false;
    // The lock comes before the read, so the values returned are those the row has while it is
    // locked.
    if (Status s = lockCurrent(took)) return s;
    Status s = getRecord(row);
    // A failed read gives back the lock just taken but keeps one that an earlier call took.
    if (s && took) unlockHeld();
    return s;
}

Status NativeCursor::releaseLock() {
    unlockHeld();
    return kOk;
}

// IMMEDIATE claims the right to write at once. What is checked inside the transaction therefore
// cannot be changed by another connection before the commit.
Status NativeCursor::begin() {
    int rc = sqlite3_exec(conn_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot start writing");
    noteVersionAfterRead();  // another program's change, seen as the writing starts
    return kOk;
}

Status NativeCursor::commit() {
    int rc = sqlite3_exec(conn_->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The file's version moved with this cursor's own change, which it has counted.
        dataVersionSeen_ = fileVersion();
        return kOk;
    }
    // The status is made before the rollback, because running another statement replaces the
    // connection's error state.
    Status s = fail(rc, "cannot commit the change");
    rollback();
    return s;
}

void NativeCursor::rollback() {
    // Autocommit is on when no transaction is open, for instance when BEGIN failed or SQLite has
    // already rolled back by itself. A ROLLBACK would then be an error.
    if (!sqlite3_get_autocommit(conn_->db))
        sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The common start of changing and deleting a row. On success the row is locked and a write
// transaction is open, which the caller must end by a commit or by abandonRowWrite().
Status NativeCursor::beginRowWrite(bool& took) {
    auto& eng = Engine::instance();
    if (!writable()) return eng.fail(kTableReadOnly, 0, label_);
    // This runs before the position is used, so that numbers made stale by another program are not
    // adjusted later.
    if (Status s = noteForeignChanges()) return s;
    if (place_ != Place::OnKey) return eng.fail(kRowGone, 0, label_);
    took = false;
    if (Status s = lockCurrent(took)) return s;
    if (Status s = begin()) return abandonRowWrite(took, s);
    return kOk;
}

Status NativeCursor::abandonRowWrite(bool took, Status s) {
    // The transaction is undone before the lock is given back, so nobody gets the row while the
    // change is still pending.
    rollback();
    if (took) unlockHeld();
    return s;
}

Status NativeCursor::modifyRecord(const Row& original, const Row& updated,
                                  const std::vector<bool>& changed) {
    auto& eng = Engine::instance();
    const std::size_t n = schema_.columns.size();
    if (updated.values.size() != n || changed.size() != n)
        return eng.fail(kInvalidParameter, 0, fitContext(label_ + ": the record has the wrong shape"));
    bool took = false;
    if (Status s = beginRowWrite(took)) return s;
    auto giveUp = [&](Status s) { return abandonRowWrite(took, s); };

    // Under the write transaction: the stored row must still hold what was read.
    Row stored;
    bool found = false;
    if (Status s = readAt(key_, found, &stored)) return giveUp(s);
    if (!found) return giveUp(eng.fail(kRowGone, 0, label_));
    // All columns are compared, not just the changed ones. An original with a different number of
    // values skips the comparison.
    if (original.values.size() == n) {
        for (std::size_t i = 0; i < n; ++i)
            if (stored.values[i] != original.values[i])
                return giveUp(eng.fail(kRowChangedBehind, 0,
                                       fitContext(label_ + ": field " + schema_.columns[i].name)));
    }

    std::vector<std::string> sets;
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < n; ++i) {
        if (!changed[i] || schema_.columns[i].readOnly) continue;
        written.push_back(i);
        // The parameters count the written columns, not the table's. With columns 0 and 3 changed,
        // they get ?1 and ?2, and the key starts at ?3.
        sets.push_back(quoteIdent(schema_.columns[i].name) + " = ?" + std::to_string(written.size()));
    }
    // Nothing is left to write, so the edit counts as finished: the transaction ends and the lock
    // is given back, even one taken by an earlier call.
    if (written.empty()) {
        rollback();
        unlockHeld();
        return kOk;
    }
    Statement update;
    const int keyParam = static_cast<int>(written.size()) + 1;
    int rc = update.prepare(conn_->db, "UPDATE " + quoteIdent(schema_.table) + " SET " +
                                           joined(sets) + " WHERE " + keyCondition("=", keyParam) +
                                           " RETURNING " + joined(schema_.keyExprs));
    for (std::size_t w = 0; rc == SQLITE_OK && w < written.size(); ++w)
        rc = bindValue(update.get(), int(w) + 1, updated.values[written[w]]);
    if (rc == SQLITE_OK) rc = bindKey(update.get(), keyParam, key_);
    if (rc != SQLITE_OK) return giveUp(fail(rc, "cannot write the record"));
    // The update may change the key itself, so RETURNING supplies the key after the write. Without
    // a returned row the old key stands.
    Key newKey = key_;
    // The statement is stepped until it reports that it is done, which confirms that the whole
    // update ran.
    while ((rc = sqlite3_step(update.get())) == SQLITE_ROW)
        newKey = readKey(update.get(), 0, static_cast<int>(schema_.keyExprs.size()));
    if (rc != SQLITE_DONE) {
        Status s = fail(rc, "cannot write the record");
        rollback();  // the lock stays: the row is still being edited
        return s;
    }
    update = {};
    // A failed commit has already been rolled back, and the lock stays as it does after a failed
    // update.
    if (Status s = commit()) return s;
    // A new key moves the row to another place in the order and shifts the numbers in between, so
    // they are dropped and not adjusted. The cursor follows the row to its new key.
    if (!(newKey == key_)) {
        invalidateNumbers();
        key_ = std::move(newKey);
    }
    unlockHeld();
    return kOk;
}

// Takes no row lock, since there is no row yet. On success the cursor stands on the new record and
// row holds what was stored.
Status NativeCursor::insertRecord(Row& row) {
    auto& eng = Engine::instance();
    if (!writable()) return eng.fail(kTableReadOnly, 0, label_);
    if (Status s = noteForeignChanges()) return s;
    const std::size_t n = schema_.columns.size();
    if (row.values.size() != n)
        return eng.fail(kInvalidParameter, 0, fitContext(label_ + ": the record has the wrong shape"));

    std::vector<std::string> names, params;
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < n; ++i) {
        if (schema_.columns[i].readOnly) continue;
        // A null leaves the column to its default (or to SQLite's numbering of the rowid).
        if (isNull(row.values[i]) && (schema_.hasDefault[i] || schema_.autoAssigned[i])) continue;
        written.push_back(i);
        names.push_back(quoteIdent(schema_.columns[i].name));
        params.push_back("?" + std::to_string(written.size()));
    }
    std::string sql = "INSERT INTO " + quoteIdent(schema_.table);
    // SQL has no form with an empty column list, so a row made entirely of defaults needs its own
    // wording.
    sql += written.empty() ? " DEFAULT VALUES"
                           : " (" + joined(names) + ") VALUES (" + joined(params) + ")";
    // The key may be assigned by SQLite during the insert, so it is taken from the statement and
    // not from the values given.
    sql += " RETURNING " + joined(schema_.keyExprs);

    if (Status s = begin()) return s;
    Statement insert;
    int rc = insert.prepare(conn_->db, sql);
    for (std::size_t w = 0; rc == SQLITE_OK && w < written.size(); ++w)
        rc = bindValue(insert.get(), int(w) + 1, row.values[written[w]]);
    Key key;
    // rc is set back to SQLITE_OK after each row so that the loop goes on to SQLITE_DONE. An error
    // from preparing or binding skips the loop and is handled by the same test below.
    while (rc == SQLITE_OK && (rc = sqlite3_step(insert.get())) == SQLITE_ROW) {
        key = readKey(insert.get(), 0, static_cast<int>(schema_.keyExprs.size()));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        Status s = fail(rc, "cannot insert the record");
        insert = {};
        rollback();
        return s;
    }
    insert = {};
    if (Status s = commit()) return s;

    // The index must include the new row before finishRead() numbers it, because that starts from
    // the marks and their numbers.
    adjustIndex(key, +1);
    bool found = false;
    // The row is read again to bring in defaults and other values that the database filled in.
    if (Status s = readAt(key, found, &row)) return s;
    if (!found) return eng.fail(kRowGone, 0, label_);
    return finishRead(key, -1, row);
}

// key_ stays after the delete, so the next step in either direction starts from the gap.
Status NativeCursor::deleteRecord() {
    auto& eng = Engine::instance();
    bool took = false;
    if (Status s = beginRowWrite(took)) return s;
    auto giveUp = [&](Status s) { return abandonRowWrite(took, s); };
    Statement del;
    int rc = del.prepare(conn_->db, "DELETE" + from_ + " WHERE " + keyCondition("=", 1));
    if (rc == SQLITE_OK) rc = bindKey(del.get(), 1, key_);
    if (rc == SQLITE_OK) rc = sqlite3_step(del.get());
    if (rc != SQLITE_DONE) return giveUp(fail(rc, "cannot delete the record"));
    // A DELETE that matches nothing still ends with SQLITE_DONE, so the number of removed rows has
    // to be asked for. It is read before the commit runs another statement.
    const int removed = sqlite3_changes(conn_->db);
    del = {};
    if (removed == 0) return giveUp(eng.fail(kRowGone, 0, label_));
    if (Status s = commit()) {
        // commit() has already rolled back, so just the lock is left to give back.
        if (took) unlockHeld();
        return s;
    }
    adjustIndex(key_, -1);
    // From here rank_ is the number of rows before the gap. After row 5 is deleted it is 4, the
    // next row becomes number 5 and the prior one stays 4.
    rank_ = (present_ && rank_ >= 0) ? rank_ - 1 : -1;
    present_ = false;
    unlockHeld();
    return kOk;
}

// The row gets the defaults of the columns, with no bookmark and number -1 because it is not
// stored yet. The cursor does not move.
Status NativeCursor::initRecord(Row& row) {
    row.values = schema_.defaults;
    row.bookmark.clear();
    row.seqNo = -1;
    return kOk;
}

// The count comes from the index, so a first call may walk the whole table, while later calls
// reuse the result until the index is dropped or rebuilt.
Status NativeCursor::recordCount(std::int64_t& count) {
    if (Status s = noteForeignChanges()) return s;
    if (Status s = ensureIndex()) return s;
    count = index_.count;
    return kOk;
}

// Lets SQLite count the rows directly, without using or building the index.
Status NativeCursor::recordCountSecond(std::int64_t& count) {
    if (Status s = noteForeignChanges()) return s;
    Statement st;
    int rc = st.prepare(conn_->db, "SELECT count(*)" + from_);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        count = sqlite3_column_int64(st.get(), 0);
        return kOk;
    }
    return fail(rc, "cannot count the rows");
}

Status NativeCursor::forceReread() {
    invalidateNumbers();
    // The file's version is read as an unsigned number, so -1 differs from any of them and the
    // next comparison is sure to drop the numbers and record the version anew.
    dataVersionSeen_ = -1;
    return noteForeignChanges();
}

}  // namespace engine::native
