// Typed text written through field objects into a table's current row.
#include <gtest/gtest.h>

#include <functional>

#include "data/db_errors.h"
#include "data/field.h"
#include "fake_table.h"

namespace {

// Writes typed text through the fields of an open table and checks the stored value, the message
// raised and the order of the fields. The fixture puts a table on a fake cursor and opens it at
// the first row, but a write succeeds only after Edit. MessageOf returns the message of a raised
// data::Exception, or an empty string when nothing was raised.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const data::Exception& e) {
        return e.Message();
    }
    return "";
}

struct OpenTable : ::testing::Test {
    // Declared before the table built on it, so it is also destroyed after it.
    fake::FakeCursor fc{2};  // name (text 20), status (int)
    fake::FakeTable table{fc};
    void SetUp() override {
        table.Open();
        table.First();
    }
    data::TField& Name() { return table.FieldByName("name"); }
    data::TField& Status() { return table.FieldByName("status"); }
};

TEST_F(OpenTable, TextIsConvertedAndWrittenOnlyInEditState) {
    EXPECT_EQ(MessageOf([&] { Status().SetText("5"); }),
              "NewsTable: Dataset not in edit or insert mode");
    table.Edit();
    Status().SetText("$1F");
    EXPECT_EQ(Status().Value(), engine::Value(std::int64_t{31}));
    EXPECT_EQ(Status().DisplayText(), "31");
    EXPECT_EQ(MessageOf([&] { Status().SetText("12 "); }),
              "'12 ' is not a valid integer value for field 'status'");
    EXPECT_EQ(Status().AsString(), "31");  // a failed conversion leaves the value
    // Thirty characters are cut to the column's 20 without an exception.
    Name().SetText(std::string(30, 'a'));
    EXPECT_EQ(Name().AsString(), std::string(20, 'a'));
    Status().Clear();
    EXPECT_TRUE(Status().IsNull());
    EXPECT_TRUE(Status().CanModify());
    Status().ReadOnly = true;
    EXPECT_FALSE(Status().CanModify());
    // The table is still in edit state, so ReadOnly alone causes this refusal.
    EXPECT_EQ(MessageOf([&] { Status().SetText("1"); }), "Field 'status' cannot be modified");
    table.Cancel();
}

TEST_F(OpenTable, IndexMovesTheFieldAmongTheTablesFields) {
    data::TField& status = Status();
    EXPECT_EQ(status.Index(), 1);
    // Moving status from 1 to 0 pushes name to 1.
    status.SetIndex(0);
    EXPECT_EQ(status.Index(), 0);
    EXPECT_EQ(table.Fields()[1], &Name());
    status.SetIndex(99);  // clamped to the last place
    EXPECT_EQ(status.Index(), 1);
}

}  // namespace
