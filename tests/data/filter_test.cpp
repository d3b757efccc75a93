// The stored filter "status=1" compiled against every kind of status column, and the
// parser reading expressions as data.
#include <gtest/gtest.h>

#include "data/db_errors.h"
#include "data/filter.h"
#include "fake_table.h"

namespace {

using engine::BlobSubtype;
using engine::ColumnKind;

// Compiles filter expressions against a fake table whose status column is swapped for one of
// another kind, and checks which type the constant takes or which error is raised. Outcome does
// the whole round for one case: it builds and opens the table, compiles, and folds the result or
// the exception into one string to compare. The last test needs no table, since ParseFilter works
// on the expression text alone.
struct KindCase {
    const char* label;
    ColumnKind kind;
    BlobSubtype subtype;
    const char* outcome;  // "ok <value kind>" or "<class>: <message>"
};

std::string Outcome(const engine::ColumnDesc& column, const std::string& expression) {
    fake::FakeCursor fc(0);
    // Index 1 is the status column. It is replaced before the table is built and opened, so the
    // fields are made from the new description.
    fc.cols[1] = column;
    fake::FakeTable table(fc);
    table.Open();
    // Opening stays outside the try, so a failure there cannot pass for the outcome of the filter.
    try {
        engine::FilterExpr f = data::CompileFilter(expression, table);
        // The order must match the alternatives of engine::Value, because index() picks the label;
        // an alternative added in the middle would shift the names after it.
        const char* kinds[] = {"null", "text", "int", "float", "bool", "date", "time",
                               "datetime", "bytes", "unreadable"};
        return std::string("ok ") + kinds[f.constant.index()];
    } catch (const data::Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
}

TEST(FilterCompile, StatusColumnKinds) {
    // The same constant 1 is converted to suit the column: text for Text, a float for Money, a
    // bool for Logical. Date and time kinds try to read "1" and raise their own conversion error,
    // while blobs are refused as a type mismatch.
    const KindCase cases[] = {
        {"text", ColumnKind::Text, BlobSubtype::None, "ok text"},
        {"int16", ColumnKind::Int16, BlobSubtype::None, "ok int"},
        {"uint16", ColumnKind::UInt16, BlobSubtype::None, "ok int"},
        {"int32", ColumnKind::Int32, BlobSubtype::None, "ok int"},
        {"autoinc", ColumnKind::AutoInc32, BlobSubtype::None, "ok int"},
        {"float", ColumnKind::Float, BlobSubtype::None, "ok float"},
        {"money", ColumnKind::Money, BlobSubtype::None, "ok float"},
        {"bcd", ColumnKind::Bcd, BlobSubtype::None, "ok float"},
        {"logical", ColumnKind::Logical, BlobSubtype::None, "ok bool"},
        {"memo", ColumnKind::Blob, BlobSubtype::Memo, "EDatabaseError: Type mismatch in expression"},
        {"blob", ColumnKind::Blob, BlobSubtype::Other, "EDatabaseError: Type mismatch in expression"},
        {"server memo", ColumnKind::Blob, BlobSubtype::ServerMemo,
         "EDatabaseError: Type mismatch in expression"},
        {"bytes", ColumnKind::Bytes, BlobSubtype::None, "EDatabaseError: Type mismatch in expression"},
        {"date", ColumnKind::Date, BlobSubtype::None, "EConvertError: '1' is not a valid date"},
        {"time", ColumnKind::Time, BlobSubtype::None, "EConvertError: '1' is not a valid time"},
        {"timestamp", ColumnKind::TimeStamp, BlobSubtype::None,
         "EConvertError: '1' is not a valid date and time"},
        {"sql timestamp", ColumnKind::SqlTimeStamp, BlobSubtype::None,
         "EConvertError: Could not parse SQL TimeStamp string"},
        {"varbytes", ColumnKind::VarBytes, BlobSubtype::None,
         "EDatabaseError: Constant is not correct type 1"},
        {"int64", ColumnKind::Int64, BlobSubtype::None,
         "EDatabaseError: Constant is not correct type 1"},
        {"ieee float: no field", ColumnKind::IeeeFloat, BlobSubtype::None,
         "EDatabaseError: NewsTable: Field 'status' not found"},
        {"adt: no field", ColumnKind::Adt, BlobSubtype::None,
         "EDatabaseError: NewsTable: Field 'status' not found"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        engine::ColumnDesc column{"Status", c.kind, c.subtype};
        column.size = 8;
        column.length = 2;
        EXPECT_EQ(Outcome(column, "status=1"), c.outcome);
    }
}

TEST(FilterCompile, MissingStatusAndWhatReachesTheEngine) {
    engine::ColumnDesc other{"state", ColumnKind::Int32};
    EXPECT_EQ(Outcome(other, "status=1"), "EDatabaseError: NewsTable: Field 'status' not found");

    fake::FakeCursor fc(0);
    fake::FakeTable table(fc);
    table.Open();
    // Surrounding blanks are ignored, and the compiled filter carries the table's spelling
    // "status" rather than the typed "STATUS".
    engine::FilterExpr f = data::CompileFilter("  STATUS <> 1 ", table);
    EXPECT_EQ(f.column, "status");
    EXPECT_EQ(f.op, "<>");
    EXPECT_EQ(std::get<std::int64_t>(f.constant), 1);
}

TEST(FilterParse, ReadsOneComparisonAsData) {
    // Brackets allow a blank in the field name. Inside quotes a doubled quote stands for one, and
    // the semicolon and the words after it stay part of the constant.
    auto p = data::ParseFilter("[bilde navn] >= 'it''s; DROP TABLE quorv'");
    EXPECT_EQ(p.fieldName, "bilde navn");
    EXPECT_EQ(p.op, ">=");
    EXPECT_EQ(p.constant, "it's; DROP TABLE quorv");
    // Exactly one comparison with the field on the left is accepted, so "1=status" and anything
    // after a complete comparison, such as "or 1=1", are errors.
    for (const char* bad : {"", "status", "status=", "=1", "status=1 or 1=1", "status=='1'",
                            "status='open", "[status=1", "1=status", "status=1.2.3"}) {
        SCOPED_TRACE(bad);
        try {
            data::ParseFilter(bad);
            ADD_FAILURE() << "parsed";
        } catch (const data::EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Error in filter expression");
        }
    }
}

}  // namespace
