// Column kinds from SQLite declared types, and the marks read from a real table.
#include "native_test_support.h"

#include "engine/native/column_map.h"

using namespace engine;
using enginetest::TempDir;

namespace {

// Checks how columns are described, first from the declared type alone and then from a real table.
// The first test runs each entry of a case table through columnForDeclaredType, which needs no
// database. The second opens a table through a cursor and looks at what the type text cannot tell:
// auto-increment, required and read-only columns. It then follows one row through initRecord and
// insertRecord to see that defaults, keys and generated values come back to the caller.
struct TypeCase {
    // The type text as it would stand in CREATE TABLE. Case and spaces around the parentheses do
    // not matter: "varchar ( 12 )" gives Text of size 12.
    const char* declared;
    // Known names have a fixed kind. Others fall back on the part SQLite's affinity rules look
    // for: MEDIUMINTEGER contains INT and becomes Int64, NATIONAL VARYING CHARS contains CHAR and
    // becomes a memo, FLOATY contains FLOA and becomes Float. JSONB contains none of these and
    // becomes Other.
    ColumnKind kind;
    // The length in parentheses for text and byte columns, 0 when none is given. For decimals it
    // is the number of decimals: DECIMAL(10,2) has size 2.
    int size;
    // The total digits of a decimal, 10 for DECIMAL(10,2) and 8 for NUMERIC(8); 0 for the other
    // kinds.
    int precision;
    // Tells apart the declared types that share ColumnKind::Blob. None stands both for a plain
    // BLOB and for columns that are no blob.
    BlobSubtype subtype;
    // True for CHAR(n) only; BINARY(16) is not marked, although its kind differs from VARBINARY's.
    bool fixed;
};

const TypeCase kTypeCases[] = {
    {"VARCHAR(40)", ColumnKind::Text, 40, 0, BlobSubtype::None, false},
    {"varchar ( 12 )", ColumnKind::Text, 12, 0, BlobSubtype::None, false},
    {"CHAR(3)", ColumnKind::Text, 3, 0, BlobSubtype::None, true},
    {"VARCHAR", ColumnKind::Text, 0, 0, BlobSubtype::None, false},
    {"TEXT", ColumnKind::Blob, 0, 0, BlobSubtype::Memo, false},
    {"MEMO", ColumnKind::Blob, 0, 0, BlobSubtype::Memo, false},
    {"CLOB", ColumnKind::Blob, 0, 0, BlobSubtype::Memo, false},
    {"FMTMEMO", ColumnKind::Blob, 0, 0, BlobSubtype::FmtMemo, false},
    {"GRAPHIC", ColumnKind::Blob, 0, 0, BlobSubtype::Graphic, false},
    {"IMAGE", ColumnKind::Blob, 0, 0, BlobSubtype::Graphic, false},
    {"BLOB", ColumnKind::Blob, 0, 0, BlobSubtype::None, false},
    {"OLE", ColumnKind::Blob, 0, 0, BlobSubtype::NativeOle, false},
    {"DATE", ColumnKind::Date, 0, 0, BlobSubtype::None, false},
    {"TIME", ColumnKind::Time, 0, 0, BlobSubtype::None, false},
    {"DATETIME", ColumnKind::TimeStamp, 0, 0, BlobSubtype::None, false},
    {"TIMESTAMP", ColumnKind::SqlTimeStamp, 0, 0, BlobSubtype::None, false},
    {"BOOLEAN", ColumnKind::Logical, 0, 0, BlobSubtype::None, false},
    {"LOGICAL", ColumnKind::Logical, 0, 0, BlobSubtype::None, false},
    {"SMALLINT", ColumnKind::Int16, 0, 0, BlobSubtype::None, false},
    {"WORD", ColumnKind::UInt16, 0, 0, BlobSubtype::None, false},
    {"INTEGER", ColumnKind::Int32, 0, 0, BlobSubtype::None, false},
    {"INT", ColumnKind::Int32, 0, 0, BlobSubtype::None, false},
    {"UNSIGNED INTEGER", ColumnKind::UInt32, 0, 0, BlobSubtype::None, false},
    {"BIGINT", ColumnKind::Int64, 0, 0, BlobSubtype::None, false},
    {"UNSIGNED BIG INT", ColumnKind::UInt64, 0, 0, BlobSubtype::None, false},
    {"AUTOINC", ColumnKind::AutoInc32, 0, 0, BlobSubtype::None, false},
    {"FLOAT", ColumnKind::Float, 0, 0, BlobSubtype::None, false},
    {"REAL", ColumnKind::Float, 0, 0, BlobSubtype::None, false},
    {"DOUBLE PRECISION", ColumnKind::Float, 0, 0, BlobSubtype::None, false},
    {"MONEY", ColumnKind::Money, 0, 0, BlobSubtype::None, false},
    {"IEEEFLOAT", ColumnKind::IeeeFloat, 0, 0, BlobSubtype::None, false},
    {"DECIMAL(10,2)", ColumnKind::Bcd, 2, 10, BlobSubtype::None, false},
    {"NUMERIC(8)", ColumnKind::Bcd, 0, 8, BlobSubtype::None, false},
    {"BINARY(16)", ColumnKind::Bytes, 16, 0, BlobSubtype::None, false},
    {"VARBINARY(32)", ColumnKind::VarBytes, 32, 0, BlobSubtype::None, false},
    {"ADT", ColumnKind::Adt, 0, 0, BlobSubtype::None, false},
    {"ARRAY", ColumnKind::Array, 0, 0, BlobSubtype::None, false},
    {"REF", ColumnKind::Reference, 0, 0, BlobSubtype::None, false},
    {"", ColumnKind::Other, 0, 0, BlobSubtype::None, false},
    // Names of other tools follow SQLite's affinity rules.
    {"MEDIUMINTEGER", ColumnKind::Int64, 0, 0, BlobSubtype::None, false},
    {"NATIONAL VARYING CHARS", ColumnKind::Blob, 0, 0, BlobSubtype::Memo, false},
    {"FLOATY", ColumnKind::Float, 0, 0, BlobSubtype::None, false},
    {"JSONB", ColumnKind::Other, 0, 0, BlobSubtype::None, false},
};

}  // namespace

TEST(NativeColumns, DeclaredTypesMapToKinds) {
    for (const auto& c : kTypeCases) {
        // Every entry fails at the same lines below, so the trace is what names the declared type.
        // EXPECT lets the remaining entries run after a mismatch.
        SCOPED_TRACE(c.declared);
        ColumnDesc d = native::columnForDeclaredType(c.declared);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.precision, c.precision);
        EXPECT_EQ(d.blobSubtype, c.subtype);
        EXPECT_EQ(d.fixed, c.fixed);
    }
    // length is not part of TypeCase. Both 16-bit kinds take two bytes, signed or not.
    EXPECT_EQ(native::columnForDeclaredType("SMALLINT").length, 2);
    EXPECT_EQ(native::columnForDeclaredType("WORD").length, 2);
}

TEST(NativeColumns, MarksComeFromTheTable) {
    TempDir dir;
    // Each column stands for one mark, and the checks below find columns and values by position,
    // so the order here must not change.
    enginetest::execSql(dir.file("quorv.db"),
                        "CREATE TABLE quorv (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " must VARCHAR(10) NOT NULL, withdefault INTEGER NOT NULL DEFAULT 7,"
                        " free DATE, twice INTEGER GENERATED ALWAYS AS (withdefault * 2))");
    std::unique_ptr<Cursor> cursor;
    ASSERT_EQ(enginetest::openCursor(dir.path, "quorv", cursor), kOk);
    const auto& cols = cursor->columns();
    ASSERT_EQ(cols.size(), 5u);
    // INTEGER alone maps to Int32 in the cases above; here the key's definition in the table turns
    // it into AutoInc32.
    EXPECT_EQ(cols[0].kind, ColumnKind::AutoInc32);
    // The insert supplies the key, so the user need not.
    EXPECT_FALSE(cols[0].required);
    EXPECT_TRUE(cols[1].required);
    EXPECT_FALSE(cols[2].required);  // a default fills it
    EXPECT_FALSE(cols[3].required);
    EXPECT_EQ(cols[4].name, "twice");
    // SQLite computes a generated column and refuses a value for it.
    EXPECT_TRUE(cols[4].readOnly);
    EXPECT_FALSE(cols[1].readOnly);

    Row empty;
    ASSERT_EQ(cursor->initRecord(empty), kOk);
    ASSERT_EQ(empty.values.size(), 5u);
    // A new record shows the default at once, but the key stays null until the insert has given it
    // a number.
    EXPECT_TRUE(isNull(empty.values[0]));
    EXPECT_EQ(empty.values[2], Value(std::int64_t{7}));

    // The auto-increment key and the default are filled in by the insert.
    empty.values[1] = std::string("x");
    // Clears the default that initRecord put in. Storing this null would break NOT NULL, so the
    // insert has to let the table's default apply.
    empty.values[2] = std::monostate{};
    ASSERT_EQ(cursor->insertRecord(empty), kOk);
    // insertRecord brings the caller's row up to date with what was stored: the first key is 1,
    // the default 7 is back, and the generated column holds 7 * 2 = 14.
    EXPECT_EQ(empty.values[0], Value(std::int64_t{1}));
    EXPECT_EQ(empty.values[2], Value(std::int64_t{7}));
    EXPECT_EQ(empty.values[4], Value(std::int64_t{14}));

    CursorProps props = cursor->props();
    EXPECT_EQ(props.openMode, OpenMode::ReadWrite);
    EXPECT_FALSE(props.temporary);
    // Cursors on SQLite tables number their rows, so row.seqNo can be relied on here.
    EXPECT_EQ(props.numbering, Numbering::Sequence);
}
