#include "engine/pg/pg_cursor.h"

#include "engine/pg/pg_values.h"

namespace engine::pg {

namespace {

Engine& engine() { return Engine::instance(); }

// Values are compared in the precision they are read in (money as numeric, times to the
// millisecond), so a value read and not changed always compares equal.
std::string comparisonCast(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Money: return "::numeric";
        case ColumnKind::Time: return "::time(3)";
        case ColumnKind::TimeStamp: return "::timestamp(3)";
        default: return "";
    }
}

}  // namespace

std::string encodeBookmark(const std::vector<std::string>& keyTexts) {
    std::string out;
    for (const auto& k : keyTexts) out += std::to_string(k.size()) + ":" + k;
    return out;
}

bool decodeBookmark(const std::string& bookmark, std::vector<std::string>& keyTexts) {
    keyTexts.clear();
    std::size_t i = 0;
    while (i < bookmark.size()) {
        const auto colon = bookmark.find(':', i);
        if (colon == std::string::npos || colon == i || colon - i > 9) return false;
        std::size_t len = 0;
        for (std::size_t j = i; j < colon; ++j) {
            if (bookmark[j] < '0' || bookmark[j] > '9') return false;
            len = len * 10 + static_cast<std::size_t>(bookmark[j] - '0');
        }
        if (colon + 1 + len > bookmark.size()) return false;
        keyTexts.push_back(bookmark.substr(colon + 1, len));
        i = colon + 1 + len;
    }
    return !keyTexts.empty();
}

PgCursor::PgCursor(std::shared_ptr<Connection> conn, TableInfo info, OpenMode mode)
    : conn_(std::move(conn)), info_(std::move(info)), mode_(mode) {}

PgCursor::~PgCursor() { releaseLock(); }

CursorProps PgCursor::props() const {
    CursorProps p;
    p.openMode = mode_;
    p.temporary = false;
    p.numbering = Numbering::None;
    return p;
}

Status PgCursor::addFilter(const FilterExpr&) { return kOk; }  // stays inactive

std::string PgCursor::selectList() const {
    std::string s;
    for (std::size_t i = 0; i < info_.columns.size(); ++i) {
        if (i) s += ", ";
        s += Connection::quoteIdent(info_.columns[i].name);
        if (info_.columns[i].kind == ColumnKind::Money) s += "::numeric";
    }
    if (info_.keyColumns.empty()) s += ", ctid::text";
    return s;
}

std::string PgCursor::keyList() const {
    if (info_.keyColumns.empty()) return "ctid";
    std::string s;
    for (std::size_t i = 0; i < info_.keyColumns.size(); ++i) {
        if (i) s += ", ";
        s += Connection::quoteIdent(info_.columns[info_.keyColumns[i]].name);
    }
    return s;
}

std::string PgCursor::keyParams(std::size_t first) const {
    const std::size_t n = info_.keyColumns.empty() ? 1 : info_.keyColumns.size();
    std::string s = "(";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ", ";
        s += "$" + std::to_string(first + i);
        if (info_.keyColumns.empty()) s += "::tid";
    }
    return s + ")";
}

std::string PgCursor::keyCondition(std::size_t firstParam) const {
    return "(" + keyList() + ") = " + keyParams(firstParam);
}

Row PgCursor::rowFrom(const Result& r, int i) const {
    Row row;
    const int n = static_cast<int>(info_.columns.size());
    row.values.reserve(n);
    for (int c = 0; c < n; ++c)
        row.values.push_back(r.isNull(i, c) ? Value{} : valueFromText(info_.columns[c], r.text(i, c)));
    std::vector<std::string> key;
    if (info_.keyColumns.empty()) {
        key.push_back(r.text(i, n));
    } else {
        for (int k : info_.keyColumns) key.push_back(r.text(i, k));
    }
    row.bookmark = encodeBookmark(key);
    row.seqNo = -1;
    return row;
}

void PgCursor::dropCaches() {
    ahead_.clear();
    behind_.clear();
}

Status PgCursor::fetch(bool forward, std::deque<Row>& into) {
    std::string sql = "SELECT " + selectList() + " FROM " + info_.qualifiedName;
    SqlParams params;
    if (place_ == Place::OnKey) {
        sql += " WHERE (" + keyList() + ") " + (forward ? ">" : "<") + " " + keyParams(1);
        for (const auto& k : key_) params.push_back(k);
    }
    // ORDER BY each key column in the direction of the read.
    std::string orderBy;
    if (info_.keyColumns.empty()) {
        orderBy = forward ? "ctid" : "ctid DESC";
    } else {
        for (std::size_t i = 0; i < info_.keyColumns.size(); ++i) {
            if (i) orderBy += ", ";
            orderBy += Connection::quoteIdent(info_.columns[info_.keyColumns[i]].name);
            if (!forward) orderBy += " DESC";
        }
    }
    sql += " ORDER BY " + orderBy + " LIMIT " + std::to_string(kBatch);
    Result r;
    if (Status s = conn_->exec(sql, params, r)) return s;
    for (int i = 0; i < r.rows(); ++i) into.push_back(rowFrom(r, i));
    return kOk;
}

Status PgCursor::setToBegin() {
    place_ = Place::Begin;
    key_.clear();
    dropCaches();
    return kOk;
}

Status PgCursor::setToEnd() {
    place_ = Place::End;
    key_.clear();
    dropCaches();
    return kOk;
}

Status PgCursor::setToBookmark(const std::string& bookmark) {
    std::vector<std::string> key;
    if (!decodeBookmark(bookmark, key)) return engine().fail(kInvalidParameter, 0, "bookmark");
    place_ = Place::OnKey;
    key_ = std::move(key);
    dropCaches();
    return kOk;
}

Status PgCursor::setToSeqNo(std::int64_t) {
    return engine().fail(kInvalidParameter, 0, "this table does not number its rows");
}

Status PgCursor::getRecord(Row& row) {
    if (place_ != Place::OnKey) return engine().fail(place_ == Place::Begin ? kNoPriorRow : kNoNextRow);
    SqlParams params(key_.begin(), key_.end());
    Result r;
    if (Status s = conn_->exec("SELECT " + selectList() + " FROM " + info_.qualifiedName +
                                   " WHERE " + keyCondition(1),
                               params, r))
        return s;
    if (r.rows() == 0) return engine().fail(kRowGone);
    row = rowFrom(r, 0);
    return kOk;
}

Status PgCursor::getNext(Row& row) {
    if (place_ == Place::End) return engine().fail(kNoNextRow);
    if (ahead_.empty()) {
        if (Status s = fetch(true, ahead_)) return s;
        if (ahead_.empty()) {
            place_ = Place::End;
            key_.clear();
            behind_.clear();
            return engine().fail(kNoNextRow);
        }
    }
    row = std::move(ahead_.front());
    ahead_.pop_front();
    behind_.clear();
    decodeBookmark(row.bookmark, key_);
    place_ = Place::OnKey;
    return kOk;
}

Status PgCursor::getPrior(Row& row) {
    if (place_ == Place::Begin) return engine().fail(kNoPriorRow);
    if (behind_.empty()) {
        if (Status s = fetch(false, behind_)) return s;
        if (behind_.empty()) {
            place_ = Place::Begin;
            key_.clear();
            ahead_.clear();
            return engine().fail(kNoPriorRow);
        }
    }
    row = std::move(behind_.front());
    behind_.pop_front();
    ahead_.clear();
    decodeBookmark(row.bookmark, key_);
    place_ = Place::OnKey;
    return kOk;
}

std::string PgCursor::lockSql(const char* function) const {
    return std::string("SELECT ") + function + "(" + std::to_string(static_cast<std::int32_t>(info_.oid)) +
           ", hashtext($1))";
}

Status PgCursor::getRecordLocked(Row& row) {
    if (place_ != Place::OnKey) return engine().fail(kNoNextRow);
    const std::string bookmark = encodeBookmark(key_);
    if (lockedBookmark_ != bookmark) {
        releaseLock();
        Result r;
        if (Status s = conn_->exec(lockSql("pg_try_advisory_lock"), {bookmark}, r)) return s;
        if (r.rows() != 1 || r.text(0, 0) != "t")
            return engine().fail(kRecordLocked, 0, "The row is being edited by another user");
        lockedBookmark_ = bookmark;
    }
    if (Status s = getRecord(row)) {
        releaseLock();
        return s;
    }
    return kOk;
}

Status PgCursor::releaseLock() {
    if (lockedBookmark_.empty()) return kOk;
    Result r;
    const Status s = conn_->exec(lockSql("pg_advisory_unlock"), {lockedBookmark_}, r);
    lockedBookmark_.clear();
    return s;
}

Status PgCursor::modifyRecord(const Row& original, const Row& updated,
                              const std::vector<bool>& changed) {
    std::vector<std::string> key;
    if (!decodeBookmark(original.bookmark, key)) return engine().fail(kInvalidParameter, 0, "bookmark");
    std::string sets;
    SqlParams params;
    for (std::size_t i = 0; i < info_.columns.size(); ++i) {
        if (i >= changed.size() || !changed[i]) continue;
        if (!sets.empty()) sets += ", ";
        params.push_back(valueToText(updated.values[i]));
        sets += Connection::quoteIdent(info_.columns[i].name) + " = $" + std::to_string(params.size());
    }
    if (sets.empty()) return releaseLock();
    // Every original value must still be stored, so that no other editor's update is lost.
    std::string where = keyCondition(params.size() + 1);
    for (const auto& k : key) params.push_back(k);
    for (std::size_t i = 0; i < info_.columns.size(); ++i) {
        const std::string col = Connection::quoteIdent(info_.columns[i].name);
        params.push_back(valueToText(original.values[i]));
        const std::string cast = comparisonCast(info_.columns[i].kind);
        where += " AND " + col + cast + " IS NOT DISTINCT FROM $" + std::to_string(params.size()) +
                 "::" + info_.types[i] + cast;
    }
    Result r;
    if (Status s = conn_->exec("UPDATE " + info_.qualifiedName + " SET " + sets + " WHERE " + where +
                                   " RETURNING " + selectList(),
                               params, r))
        return s;
    if (r.rows() == 0) {
        return engine().fail(kRowChangedBehind, 0,
                             "The row was changed or deleted by another user since it was read");
    }
    const Row stored = rowFrom(r, 0);
    decodeBookmark(stored.bookmark, key_);
    place_ = Place::OnKey;
    dropCaches();
    return releaseLock();
}

Status PgCursor::insertRecord(Row& row) {
    std::string cols, vals;
    SqlParams params;
    for (std::size_t i = 0; i < info_.columns.size() && i < row.values.size(); ++i) {
        if (isNull(row.values[i])) continue;  // column defaults (serial, identity) apply
        if (!cols.empty()) {
            cols += ", ";
            vals += ", ";
        }
        params.push_back(valueToText(row.values[i]));
        cols += Connection::quoteIdent(info_.columns[i].name);
        vals += "$" + std::to_string(params.size()) + "::" + info_.types[i];
    }
    const std::string sql = cols.empty()
                                ? "INSERT INTO " + info_.qualifiedName + " DEFAULT VALUES"
                                : "INSERT INTO " + info_.qualifiedName + " (" + cols + ") VALUES (" + vals + ")";
    Result r;
    if (Status s = conn_->exec(sql + " RETURNING " + selectList(), params, r)) return s;
    row = rowFrom(r, 0);
    decodeBookmark(row.bookmark, key_);
    place_ = Place::OnKey;
    dropCaches();
    if (knownCount_ >= 0) ++knownCount_;
    return kOk;
}

Status PgCursor::deleteRecord() {
    if (place_ != Place::OnKey) return engine().fail(kRowGone);
    SqlParams params(key_.begin(), key_.end());
    Result r;
    if (Status s = conn_->exec("DELETE FROM " + info_.qualifiedName + " WHERE " + keyCondition(1),
                               params, r))
        return s;
    dropCaches();
    releaseLock();
    // The cursor keeps the deleted key, so the following row reads as next.
    knownCount_ = -1;
    if (r.affected() == 0) return engine().fail(kRowGone);
    return kOk;
}

Status PgCursor::initRecord(Row& row) {
    row = Row{};
    row.values.assign(info_.columns.size(), Value{});
    return kOk;
}

Status PgCursor::recordCount(std::int64_t& count) {
    if (knownCount_ < 0) {
        Result r;
        if (Status s = conn_->exec("SELECT count(*) FROM " + info_.qualifiedName, {}, r)) return s;
        knownCount_ = r.rows() ? std::stoll(r.text(0, 0)) : 0;
    }
    count = knownCount_;
    return kOk;
}

Status PgCursor::forceReread() {
    dropCaches();
    knownCount_ = -1;  // others may have added or deleted rows
    return kOk;
}

}  // namespace engine::pg
