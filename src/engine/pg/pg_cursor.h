// A cursor on one server table in primary-key order, read by key ranges (never by offset),
// a batch of rows per round trip.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/pg/pg_connection.h"

namespace engine::pg {

struct TableInfo {
    std::string qualifiedName;        // "schema"."table", quoted
    std::uint32_t oid = 0;
    std::vector<ColumnDesc> columns;
    std::vector<std::string> types;   // format_type() of each column
    std::vector<int> keyColumns;      // primary key, in key order; empty: ctid
    bool canWrite = false;
};

class PgCursor : public Cursor {
public:
    PgCursor(std::shared_ptr<Connection> conn, TableInfo info, OpenMode mode);
    ~PgCursor() override;

    CursorProps props() const override;
    const std::vector<ColumnDesc>& columns() const override { return info_.columns; }
    Status addFilter(const FilterExpr& filter) override;

    Status setToBegin() override;
    Status setToEnd() override;
    Status setToBookmark(const std::string& bookmark) override;
    Status setBetween() override { return kOk; }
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
    Status recordCountSecond(std::int64_t& count) override { return recordCount(count); }
    Status forceReread() override;

private:
    enum class Place { Begin, End, OnKey };
    static constexpr int kBatch = 64;

    std::string selectList() const;
    std::string keyList() const;
    std::string keyParams(std::size_t first) const;  // "($first, $first+1, ...)"
    std::string keyCondition(std::size_t firstParam) const;  // "(k1, k2) = ($n, ...)"
    Row rowFrom(const Result& r, int i) const;
    Status fetch(bool forward, std::deque<Row>& into);
    void dropCaches();
    std::string lockSql(const char* function) const;

    std::shared_ptr<Connection> conn_;
    TableInfo info_;
    OpenMode mode_;
    Place place_ = Place::Begin;
    std::vector<std::string> key_;  // key texts of the row the cursor stands on
    std::deque<Row> ahead_, behind_;
    std::string lockedBookmark_;
    // The count of rows, kept until this cursor inserts or deletes or is told to read again
    // (a server gives no cheap sign that another editor changed the table); -1: not counted.
    std::int64_t knownCount_ = -1;
};

std::string encodeBookmark(const std::vector<std::string>& keyTexts);
bool decodeBookmark(const std::string& bookmark, std::vector<std::string>& keyTexts);

}  // namespace engine::pg
