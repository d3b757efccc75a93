// The database engine's API: the only way the data layer reaches stored tables.
// Every operation answers a Status; 0 is success, any other value is a failure whose
// high byte is the error category. After a failure, Engine::errorEntry(n) reads the
// error stack of that failure. No Qt, no exceptions out of this API.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/status.h"
#include "engine/value.h"

namespace engine {

// One "NAME=value" parameter of an alias, in the order of the configuration file.
using Params = std::vector<std::pair<std::string, std::string>>;

// Looks a parameter up ignoring case; nullptr when absent.
const std::string* findParam(const Params& params, const std::string& name);

struct AliasInfo {
    std::string name;
    std::string type;  // "STANDARD" (a directory of SQLite tables) or "POSTGRES"
    Params params;     // "PATH", "USER NAME", "HOST", ...
};

// Column kinds as the engine reports them; the data layer maps them to field types.
enum class ColumnKind {
    Text,          // size = width in characters (0 = unusable), fixed = CHAR(n)
    Date,
    Time,
    TimeStamp,     // date and time
    SqlTimeStamp,  // SQL date-time
    Logical,
    Int16,         // length 2
    UInt16,        // length 2
    Int32,
    UInt32,
    AutoInc32,
    Int64,
    UInt64,
    Float,
    Money,
    IeeeFloat,     // gets no field
    Bcd,           // size = digits after the point, precision = total digits
    Bytes,         // size = declared length (0 = unusable)
    VarBytes,
    Blob,          // see blobSubtype
    Adt,
    Array,
    Reference,
    NestedTable,
    Other,
};

enum class BlobSubtype {
    None,
    Memo,
    Graphic,
    FmtMemo,
    NativeOle,
    DbfOle,
    TypedBinary,
    ServerMemo,    // huge character object
    ServerBinary,  // huge binary object
    Other,
};

struct ColumnDesc {
    std::string name;
    ColumnKind kind = ColumnKind::Other;
    BlobSubtype blobSubtype = BlobSubtype::None;
    int size = 0;
    int precision = 0;
    int length = 0;         // byte length where the kind has one (Int16/UInt16: 2)
    bool fixed = false;     // fixed-length text
    bool required = false;  // a validity check that makes it required and gives no default
    bool readOnly = false;  // the engine grants only read rights on it
};

// A row as read from or written to a cursor: one Value per column, in column order.
struct Row {
    std::vector<Value> values;
    std::string bookmark;  // opaque position of the row in its cursor; empty for a new row
    std::int64_t seqNo = -1;  // sequence number (1-based) when the cursor numbers rows, else -1
};

enum class OpenMode { ReadWrite, ReadOnly };
enum class ShareMode { Shared, Exclusive };
enum class Numbering { Sequence, Physical, None };

struct CursorProps {
    OpenMode openMode = OpenMode::ReadWrite;
    bool temporary = false;
    Numbering numbering = Numbering::Sequence;
};

// A compiled filter expression: a comparison of one column with a constant.
struct FilterExpr {
    std::string column;
    std::string op;  // "=", "<>", "<", ">", "<=", ">="
    Value constant;
};

class Cursor {
public:
    virtual ~Cursor() = default;

    virtual CursorProps props() const = 0;
    virtual const std::vector<ColumnDesc>& columns() const = 0;
    // Takes the filter; it stays inactive (no row is ever hidden by it).
    virtual Status addFilter(const FilterExpr& filter) = 0;

    virtual Status setToBegin() = 0;                              // before the first row
    virtual Status setToEnd() = 0;                                // after the last row
    virtual Status setToBookmark(const std::string& bookmark) = 0;  // on that row
    virtual Status setBetween() = 0;  // between rows, where an insert will go
    virtual Status setToSeqNo(std::int64_t seqNo) = 0;

    // Reads into row: the row under the cursor, the next one (kNoNextRow at the end), the
    // prior one (kNoPriorRow at the beginning). Next and prior move the cursor.
    virtual Status getRecord(Row& row) = 0;
    virtual Status getNext(Row& row) = 0;
    virtual Status getPrior(Row& row) = 0;
    // Reads the current row again and takes its write lock (kRecordLocked when another holds it).
    virtual Status getRecordLocked(Row& row) = 0;
    virtual Status releaseLock() = 0;

    // Writes the current row back and releases its lock. original is the row as read under the
    // lock; changed[i] tells which columns the user changed (only those are written).
    virtual Status modifyRecord(const Row& original, const Row& updated,
                                const std::vector<bool>& changed) = 0;
    // Inserts row (no lock); the cursor then stands on the new row.
    virtual Status insertRecord(Row& row) = 0;
    // Deletes the current row; the following row then reads as next. Category 34 (0x22xx)
    // when it was already gone.
    virtual Status deleteRecord() = 0;
    // Fills row with the empty row of this table (nulls or column defaults).
    virtual Status initRecord(Row& row) = 0;

    virtual Status recordCount(std::int64_t& count) = 0;
    virtual Status recordCountSecond(std::int64_t& count) = 0;
    // Drops cached data so that later reads see what other programs wrote.
    virtual Status forceReread() = 0;
};

class Database {
public:
    virtual ~Database() = default;
    // Opens a table. driverType: "" (follow the name's extension), "NATIVE", "DBF", "ASCII".
    // Answers kTableReadOnly when it may only be read, kInsufficientRights when a password
    // is needed that no session password matches.
    virtual Status openTable(const std::string& name, const std::string& driverType,
                             int indexNo, OpenMode mode, ShareMode share,
                             std::unique_ptr<Cursor>& cursor) = 0;
    virtual bool isServer() const = 0;
};

class Engine {
public:
    static Engine& instance();

    Status start();  // an engine already started counts as started
    void stop();
    bool started() const;

    // Reads the configuration file (QUORVER_ENGINE_CONFIG, else
    // $XDG_CONFIG_HOME/quorver/engine.ini, else ~/.config/quorver/engine.ini).
    Status describeAlias(const std::string& name, AliasInfo& info);
    // Opens a database by alias name. overrideUser, when set, replaces the alias's "USER NAME".
    Status openDatabase(const std::string& name, OpenMode mode, ShareMode share,
                        const std::string& password, const std::optional<std::string>& overrideUser,
                        std::unique_ptr<Database>& db);

    // Session passwords for password-protected tables (first 255 characters count).
    Status addPassword(const std::string& password);
    Status removePassword(const std::string& password);
    Status removeAllPasswords();
    // The session passwords given so far (for drivers that check table passwords).
    std::vector<std::string> sessionPasswords() const;

    // Text for a status, at most 128 characters.
    std::string statusText(Status status) const;
    // Entry n (from 1) of the error stack of the last failure; status 0 when there is none.
    ErrorEntry errorEntry(int n) const;

    // Used by drivers: start a fresh error stack for a failure and add to it.
    Status fail(Status status, std::int32_t serverCode = 0, std::string context = {});
    void addError(Status status, std::int32_t serverCode, std::string context);

private:
    Engine();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
