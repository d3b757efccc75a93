// Delivery of notices through a data source to its links: order, the state rule, the edit
// request, the focus request and the view adjustment of a grid-sized link.
#include <gtest/gtest.h>

#include "data/db_errors.h"
#include "fake_table.h"

namespace {

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
}

// The table is attached but left closed, so a test decides whether its links join before or after
// opening. Links declared after the Hub are destroyed before it and can still detach from the
// source.
struct Hub {
    fake::FakeCursor fc{20};
    fake::FakeTable table{fc};
    data::TDataSource source{nullptr};
    std::vector<std::string> log;
    Hub() { source.SetDataSet(&table); }
};

// Attached in the order grid, plain, nav, edit. The non-control link is told first wherever it
// stands, then the controls run backwards: edit, nav, grid.
TEST(DataSourceDelivery, NonControlLinksFirstThenControlsEachLastAttachedFirst) {
    Hub h;
    fake::RecordingLink grid(&h.log, "grid"), nav(&h.log, "nav"), edit(&h.log, "edit"),
        plain(&h.log, "plain");
    plain.SetControlLink(false);
    for (auto* link : {&grid, &plain, &nav, &edit}) link->SetDataSource(&h.source);
    EXPECT_TRUE(h.log.empty());  // attached while closed: inactive, told nothing
    h.table.Open();
    EXPECT_EQ(Join(h.log), "plain:active,edit:active,nav:active,grid:active");
    h.log.clear();
    h.table.Next();
    // The rounds do not mix: every link hears "leave" before the first one hears "scroll".
    EXPECT_EQ(Join(h.log),
              "plain:leave,edit:leave,nav:leave,grid:leave,"
              "plain:scroll 1,edit:scroll 1,nav:scroll 1,grid:scroll 1");
}

TEST(DataSourceDelivery, ClosedTableOrDisabledSourceSendsOnlyTheStateRule) {
    Hub h;
    fake::RecordingLink link(&h.log, "");
    link.SetDataSource(&h.source);
    h.source.SetEnabled(false);
    h.table.Open();
    h.table.Next();
    h.table.Edit();
    // The table really opened, moved and went into edit; the link merely stayed inactive.
    EXPECT_TRUE(h.log.empty());
    EXPECT_FALSE(link.Active());
    h.source.SetEnabled(true);
    // Enabling brings the link up to the table's present state. The missed move is not replayed.
    EXPECT_EQ(Join(h.log), "active,editing");
    h.table.Close();
    // The log was not cleared, so the first two words are from enabling; closing adds "inactive"
    // before "not editing".
    EXPECT_EQ(Join(h.log), "active,editing,inactive,not editing");
}

// Edit returns whether editing was reached. A read-only link and a source without AutoEdit each
// refuse on their own, without an exception and with the table still browsing.
TEST(DataSourceDelivery, EditRequestFollowsAutoEditAndReadOnly) {
    Hub h;
    fake::RecordingLink link(&h.log, "");
    link.SetDataSource(&h.source);
    h.table.Open();

    link.SetReadOnly(true);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(h.table.State(), data::dsBrowse);
    link.SetReadOnly(false);

    h.source.AutoEdit = false;
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(h.table.State(), data::dsBrowse);

    h.source.AutoEdit = true;
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(h.table.State(), data::dsEdit);

    // A read-only link never becomes editing, even while the table edits.
    fake::RecordingLink viewer(&h.log, "");
    viewer.SetReadOnly(true);
    // Attached while the table is already editing, so it becomes active at once, without waiting
    // for another notice.
    viewer.SetDataSource(&h.source);
    EXPECT_TRUE(viewer.Active());
    EXPECT_FALSE(viewer.Editing());
}

TEST(DataSourceDelivery, EditRequestOnEmptyTableStartsInsert) {
    fake::FakeCursor fc(0);
    fake::FakeTable table(fc);
    data::TDataSource source(nullptr);
    source.SetDataSet(&table);
    std::vector<std::string> log;
    fake::RecordingLink link(&log, "");
    link.SetDataSource(&source);
    table.Open();
    // There is no row to edit, so the request starts a new one and still counts as granted.
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(table.State(), data::dsInsert);
}

TEST(DataSourceDelivery, FocusRequestEndsAtTheFirstLinkThatTakesIt) {
    fake::FakeCursor fc(2, /*nameRequired=*/true);
    fake::FakeTable table(fc);
    data::TDataSource source(nullptr);
    source.SetDataSet(&table);
    std::vector<std::string> log;
    fake::RecordingLink grid(&log, "grid"), edit(&log, "edit"), other(&log, "other");
    edit.claimFocus = true;
    for (auto* link : {&grid, &edit, &other}) link->SetDataSource(&source);
    table.Open();
    // The new row has no name, which the cursor requires, so Post raises. A link that takes the
    // focus does not suppress the exception.
    table.Insert();
    log.clear();
    EXPECT_THROW(table.Post(), data::EDatabaseError);
    // Told from the last attached: "other" does not take it, "edit" does, "grid" is spared.
    EXPECT_EQ(Join(log),
              "other:update,edit:update,grid:update,other:leave,edit:leave,grid:leave,"
              "other:focus name,edit:focus name");
}

TEST(DataSourceDelivery, TenRowGridScrollsByOneAtEitherEdge) {
    Hub h;
    fake::RecordingLink grid(&h.log, "");
    grid.SetBufferCount(10);
    grid.SetDataSource(&h.source);
    h.table.Open();
    h.table.MoveBy(9);
    ASSERT_EQ(grid.ActiveRecord(), 9);
    h.log.clear();
    h.table.Next();  // the table drops its first row; the notice says -1, the view fixes it
    EXPECT_EQ(Join(h.log), "leave,scroll 1");
    EXPECT_EQ(grid.FirstRecord(), 0);
    EXPECT_EQ(grid.ActiveRecord(), 9);

    h.table.MoveBy(-9);
    h.log.clear();
    h.table.Prior();
    EXPECT_EQ(Join(h.log), "leave,scroll -1");
    EXPECT_EQ(grid.ActiveRecord(), 0);
}

TEST(DataSourceDelivery, SmallLinkFollowsTheCurrentRowInsideALargerWindow) {
    Hub h;
    fake::RecordingLink grid(&h.log, "grid"), edit(&h.log, "edit");
    grid.SetBufferCount(5);
    grid.SetDataSource(&h.source);
    edit.SetDataSource(&h.source);
    h.table.Open();
    h.table.MoveBy(3);
    EXPECT_EQ(edit.FirstRecord(), 3);
    EXPECT_EQ(edit.ActiveRecord(), 0);
    EXPECT_EQ(grid.ActiveRecord(), 3);
    EXPECT_EQ(edit.RecordCount(), 1);
    EXPECT_EQ(grid.RecordCount(), 5);
}

TEST(DataSourceDelivery, NestedOperationsFromAReactionCompleteInOrder) {
    Hub h;
    struct Mover : fake::RecordingLink {
        using RecordingLink::RecordingLink;
        // Spent on the first reload notice. Opening and MoveBy(5) must not send one, or the nested
        // move would be over before the log is cleared.
        bool once = true;
        void DataSetChanged() override {
            RecordingLink::DataSetChanged();
            // The flag is cleared before the move, so a reload caused by Next itself could not
            // start another.
            if (once) { once = false; DataSet()->Next(); }
        }
    };
    Mover mover(&h.log, "m");
    fake::RecordingLink watcher(&h.log, "w");
    watcher.SetDataSource(&h.source);
    // Attached last and therefore told first, which puts its nested move ahead of the watcher's
    // reload.
    mover.SetDataSource(&h.source);
    h.table.Open();
    h.table.MoveBy(5);
    h.log.clear();
    h.table.First();
    // The nested "next" runs its whole delivery before "w" hears the first reload.
    EXPECT_EQ(Join(h.log), "m:leave,w:leave,m:reload,m:leave,w:leave,m:scroll 1,w:scroll 1,"
                           "w:reload");
    EXPECT_EQ(std::get<std::string>(h.table.FieldByName("name").Value()), "r2");
}

TEST(DataSourceDelivery, CircularLinkIsRefused) {
    struct Detail : fake::FakeTable {
        data::TDataSource* master = nullptr;
        using FakeTable::FakeTable;
        // Names the source that drives this table. Pointing it at the very source the table is
        // being attached to closes the circle.
        data::TDataSource* LinkedSource() const override { return master; }
    };
    fake::FakeCursor fc(1);
    Detail detail(fc);
    data::TDataSource source(nullptr);
    detail.master = &source;
    try {
        source.SetDataSet(&detail);
        FAIL();
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Circular datalinks are not allowed");
    }
    // The refused assignment leaves no trace: the source has no table, as before.
    EXPECT_EQ(source.DataSet(), nullptr);
}

}  // namespace
