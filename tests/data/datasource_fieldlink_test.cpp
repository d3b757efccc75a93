// The field link of an edit box: binding by name, the editing mark, write back and focus.
#include <gtest/gtest.h>

#include "data/db_errors.h"
#include "fake_table.h"

namespace {

// The callbacks capture this, so an instance must stay where it was built. The link is neither
// bound to a field nor attached, and the table is closed; each test sets the field name before
// attaching and opening.
struct Bound {
    fake::FakeCursor fc{3, /*nameRequired=*/true};
    fake::FakeTable table{fc};
    data::TDataSource source{nullptr};
    data::TFieldDataLink link;
    std::vector<std::string> log;
    std::string pending;  // text the control would hold
    Bound() {
        source.SetDataSet(&table);
        link.ControlName = "DBEdit1";
        link.OnDataChange = [this] { log.push_back("data"); };
        link.OnEditingChange = [this] { log.push_back("editing"); };
        // Writes without logging, so the log shows only what the link tells the control.
        link.OnUpdateData = [this] { link.Field()->SetValue(pending); };
        link.OnFocusRequest = [this] { log.push_back("focus"); return true; };
    }
};

TEST(FieldDataLink, BindsOnActivationAndNamesTheControlOnFailure) {
    Bound b;
    // Differs in case from the column, yet binds; the field keeps the column's own spelling
    // "name".
    b.link.SetFieldName("NAME");
    b.link.SetDataSource(&b.source);
    b.table.Open();
    ASSERT_NE(b.link.Field(), nullptr);
    EXPECT_EQ(b.link.Field()->FieldName, "name");
    b.table.Close();
    EXPECT_EQ(b.link.Field(), nullptr);

    b.link.SetFieldName("nosuch");
    try {
        b.table.Open();
        FAIL();
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "DBEdit1: Field 'nosuch' not found");
    }
    // A link that cannot bind makes the whole Open fail, and the table ends up closed.
    EXPECT_FALSE(b.table.Active());
}

TEST(FieldDataLink, EditWriteBackAndOwnNoticesSkipped) {
    Bound b;
    b.link.SetFieldName("name");
    b.link.SetDataSource(&b.source);
    b.table.Open();
    b.log.clear();
    EXPECT_TRUE(b.link.Edit());
    EXPECT_EQ(b.table.State(), data::dsEdit);
    b.pending = "typed";
    // Marks the typed text as pending, so that Post fetches it through OnUpdateData.
    b.link.Modified(true);
    b.log.clear();
    b.table.Post();  // write back: the link's own field change does not reload it
    EXPECT_EQ(std::get<std::string>(b.fc.rows[0].values[0]), "typed");
    EXPECT_EQ(b.log.front(), "editing");  // editing ends; then the re-sync reloads
    EXPECT_EQ(b.log.back(), "data");
    // A single reload proves the point: a second "data" would mean that the link reacted to its
    // own write.
    EXPECT_EQ(std::count(b.log.begin(), b.log.end(), "data"), 1);
}

TEST(FieldDataLink, RequiredFieldFocusGoesToTheEditBox) {
    Bound b;
    b.link.SetFieldName("name");
    b.link.SetDataSource(&b.source);
    b.table.Open();
    b.table.Insert();
    b.log.clear();
    EXPECT_THROW(b.table.Post(), data::EDatabaseError);
    // Asked once, and the insert goes on after the refusal so that the missing name can be filled
    // in.
    EXPECT_EQ(std::count(b.log.begin(), b.log.end(), "focus"), 1);
    EXPECT_EQ(b.table.State(), data::dsInsert);
}

}  // namespace
