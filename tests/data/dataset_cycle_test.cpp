// The row window and the editing cycle, driven as scripts of operations against an
// in-memory cursor, checking the notices one link receives and what is held afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "data/db_errors.h"
#include "data/field.h"
#include "data/sysutils.h"
#include "fake_table.h"

namespace {

using data::TDataSetState;

// One scripted case. Both expectations are compared as whole strings, so the order and the number
// of notices count, and a reaction sent twice is as much a failure as one left out.
struct Script {
    const char* name;
    int rows;
    // Given to the link before the table opens. It is an upper limit for the held rows in the
    // expectations: 3 rows with a count of 2 hold 2.
    int bufferCount;
    const char* setup;     // operations before the log is cleared
    const char* ops;       // operations whose notices are checked
    const char* notices;   // the link's reactions, comma-separated
    // The line counts from 0 within the link's view. The last number comes from the cursor, so an
    // unposted row is held but not stored: after "append" on 5 rows with a window of 3, r4, r5 and
    // the new row are held, giving "3 2 - 5".
    const char* after;     // "state bof eof held line current-name stored-rows"
};

// The comma goes in front of each item except the first, so an empty log gives an empty string and
// {"leave", "reload"} gives "leave,reload".
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
}

// The switch has no default: a state it does not list drops out of it and prints as "?", which
// matches no script.
const char* StateName(TDataSetState s) {
    switch (s) {
    case data::dsInactive: return "inactive";
    case data::dsBrowse: return "browse";
    case data::dsEdit: return "edit";
    case data::dsInsert: return "insert";
    }
    return "?";
}

// Reads whitespace-separated words and runs each at once; an empty script does nothing. "by",
// "recno" and "set" take the following word as their argument, so "edit set changed" is two
// operations. Exceptions from the table are not caught here. An unknown word ends this function
// only, because FAIL returns from the function it stands in, and the caller goes on to its own
// checks.
void RunOps(data::TDataSet& table, const std::string& ops) {
    std::istringstream in(ops);
    std::string op;
    while (in >> op) {
        if (op == "next") table.Next();
        else if (op == "prior") table.Prior();
        else if (op == "first") table.First();
        else if (op == "last") table.Last();
        else if (op == "edit") table.Edit();
        else if (op == "insert") table.Insert();
        else if (op == "append") table.Append();
        else if (op == "post") table.Post();
        else if (op == "cancel") table.Cancel();
        else if (op == "delete") table.Delete();
        else if (op == "refresh") table.Refresh();
        else if (op == "by") { int n; in >> n; table.MoveBy(n); }
        else if (op == "recno") { int n; in >> n; table.MoveToRecNo(n); }
        else if (op == "set") {
            // The value ends at the next blank, so a script can only set single words. The table
            // must already be in edit or insert state, or SetValue raises.
            std::string v;
            in >> v;
            table.FieldByName("name").SetValue(engine::Value(v));
        } else FAIL() << "unknown op " << op;
    }
}

// Takes the snapshot without moving the table. FindField is used because it gives null for an
// absent name, where FieldByName would raise.
std::string Describe(data::TDataSet& table, data::TDataLink& link, fake::FakeCursor& fc) {
    std::ostringstream out;
    data::TField* name = table.FindField("name");
    engine::Value v = name ? name->Value() : engine::Value();
    // std::get throws when the variant holds another type, so the type is tested first. A new row
    // without a name, or an empty table, prints "-".
    std::string current = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "-";
    out << StateName(table.State()) << " " << table.Bof() << " " << table.Eof() << " "
        << table.HeldCount() << " " << link.ActiveRecord() << " " << current << " "
        << fc.rows.size();
    return out.str();
}

const Script kScripts[] = {
    {"one row: next sets at-end with scroll 0", 1, 1, "", "next",
     "leave,scroll 0", "browse 0 1 1 0 r1 1"},
    {"inside the window nothing is read", 5, 3, "", "next next",
     "leave,scroll 0,leave,scroll 0", "browse 0 0 3 2 r3 5"},
    {"past the window one row drops and the view follows", 5, 3, "by 2", "next",
     "leave,scroll 1", "browse 0 0 3 2 r4 5"},
    {"a longer move that grows the window reloads", 5, 3, "", "last",
     "leave,reload", "browse 0 1 3 2 r5 5"},
    {"prior at the top scrolls the other way", 6, 3, "last by -2", "prior",
     "leave,scroll -1", "browse 0 0 3 0 r3 6"},
    {"empty table: both flags, edit becomes insert", 0, 1, "", "edit",
     "leave,editing,reload", "insert 1 1 1 0 - 0"},
    {"edit sends state then row change", 3, 2, "", "edit",
     "leave,editing,record", "edit 1 0 2 0 r1 3"},
    {"insert then next: the new row vanishes, the move starts from its place", 5, 3,
     "next insert", "next",
     "leave,update,leave,not editing,reload,scroll 0", "browse 0 0 3 2 r3 5"},
    {"insert then delete loses no row", 5, 3, "next insert", "delete",
     "leave,not editing,reload", "browse 0 0 3 1 r2 5"},
    {"edit, change, delete: the row goes, the change is never written", 3, 3,
     "edit set changed", "delete", "leave,not editing,reload", "browse 0 0 2 0 r2 2"},
    {"deleting the last row makes the one before current", 3, 3, "last", "delete",
     "leave,reload", "browse 0 0 2 1 r2 2"},
    {"deleting the only row empties the window", 1, 1, "", "delete",
     "leave,reload", "browse 1 1 0 0 - 0"},
    {"post writes and re-syncs on the same line", 3, 3, "next edit set x", "post",
     "update,leave,not editing,reload", "browse 0 0 3 1 x 3"},
    {"refresh with a changed row posts it first", 3, 3, "edit set y", "refresh",
     "leave,update,update,leave,not editing,reload,reload", "browse 0 0 3 0 y 3"},
    {"refresh with an untouched new row removes it", 3, 3, "insert", "refresh",
     "leave,update,leave,not editing,reload,reload", "browse 0 0 3 0 r1 3"},
    {"cancel after append shows the last row on the last line", 5, 3, "append", "cancel",
     "leave,not editing,reload", "browse 0 0 3 2 r5 5"},
    {"append holds the last rows above the new one", 5, 3, "", "append",
     "leave,editing,reload", "insert 0 1 3 2 - 5"},
    {"an untouched edit is cancelled when the row is left", 3, 3, "edit", "next",
     "leave,update,leave,not editing,reload,scroll 0", "browse 0 0 3 1 r2 3"},
    {"move to a record number centres the row", 20, 5, "", "recno 10",
     "leave,reload", "browse 0 0 5 2 r10 20"},
    {"move to the current record number does nothing more", 20, 5, "", "recno 1",
     "leave", "browse 1 0 5 0 r1 20"},
};

class DatasetScript : public ::testing::TestWithParam<Script> {};

// Each case builds its own cursor, table, source and link, so no position or stored row carries
// over from one script to the next.
TEST_P(DatasetScript, NoticesAndWindow) {
    const Script& s = GetParam();
    fake::FakeCursor fc(s.rows);
    fake::FakeTable table(fc);
    data::TDataSource source(nullptr);
    source.SetDataSet(&table);
    std::vector<std::string> log;
    // Declared after the log and the source, so it is destroyed before them: its destructor still
    // detaches from the source, and it writes through the log pointer.
    fake::RecordingLink link(&log, "");
    // Set before the table opens, so the window has its full size from the first read and no
    // resizing shows up in the script.
    link.SetBufferCount(s.bufferCount);
    link.SetDataSource(&source);
    table.Open();
    RunOps(table, s.setup);
    // Drops the notices of opening and of the setup words, leaving those of the checked
    // operations.
    log.clear();
    RunOps(table, s.ops);
    EXPECT_EQ(Join(log), s.notices);
    EXPECT_EQ(Describe(table, link, fc), s.after);
}

// Test names may hold only letters, digits and underscores, so the descriptive name with its
// blanks and colons cannot be used; the index gives case0, case1 and so on.
INSTANTIATE_TEST_SUITE_P(Scripts, DatasetScript, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The order of the members matters. The table keeps a reference to fc and the link a pointer to
// log, so both targets are built first. Destruction runs backwards: the link detaches, the source
// goes, the table closes, and the cursor goes last.
struct Opened {
    fake::FakeCursor fc;
    fake::FakeTable table{fc};
    data::TDataSource source{nullptr};
    std::vector<std::string> log;
    fake::RecordingLink link{&log, ""};
    explicit Opened(int rows, bool nameRequired = false, int bufferCount = 3)
        : fc(rows, nameRequired) {
        source.SetDataSet(&table);
        link.SetBufferCount(bufferCount);
        link.SetDataSource(&source);
        table.Open();
    }
};

// Puts the class name in front of the message so that one comparison checks both. Exceptions not
// derived from data::Exception pass through and fail the test; an operation that succeeds gives
// "no exception".
std::string MessageOf(const std::function<void()>& op) {
    try {
        op();
    } catch (const data::Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "no exception";
}

// The refusals run one after another on the same open table, so each also relies on the one before
// having left it in browse state.
TEST(DatasetRefusals, MessagesAndWhatStays) {
    Opened t(3);
    EXPECT_EQ(MessageOf([&] { t.table.Post(); }),
              "EDatabaseError: NewsTable: Dataset not in edit or insert mode");
    // Writing a field outside edit or insert is refused with the dataset's message and prefix, the
    // same text as for Post.
    EXPECT_EQ(MessageOf([&] { t.table.FieldByName("name").SetValue(std::string("x")); }),
              "EDatabaseError: NewsTable: Dataset not in edit or insert mode");
    EXPECT_EQ(MessageOf([&] { t.table.FieldByName("nope"); }),
              "EDatabaseError: NewsTable: Field 'nope' not found");

    Opened empty(0);
    EXPECT_EQ(MessageOf([&] { empty.table.Delete(); }),
              "EDatabaseError: NewsTable: Cannot perform this operation on an empty dataset");

    fake::FakeCursor fc(2);
    // Never opened, so it can share the cursor with the read-only table below.
    fake::FakeTable closed(fc);
    EXPECT_EQ(MessageOf([&] { closed.Next(); }),
              "EDatabaseError: NewsTable: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(MessageOf([&] { closed.RecordCount(); }),
              "EDatabaseError: NewsTable: Cannot perform this operation on a closed dataset");

    fake::FakeTable readOnly(fc);
    // Must be set before Open, because OpenCursor copies it into canModify_ at that moment.
    readOnly.readOnly = true;
    readOnly.Open();
    EXPECT_EQ(MessageOf([&] { readOnly.Edit(); }),
              "EDatabaseError: NewsTable: Cannot modify a read-only dataset");
    EXPECT_EQ(MessageOf([&] { readOnly.Insert(); }),
              "EDatabaseError: NewsTable: Cannot modify a read-only dataset");
    EXPECT_EQ(readOnly.State(), data::dsBrowse);
}

TEST(DatasetRefusals, RefusedPostKeepsInsertStateAndValues) {
    Opened t(3, /*nameRequired=*/true);
    t.table.Insert();
    // Fills only the optional column. The required name stays empty, which is what makes the Post
    // below fail while there is an entered value to lose.
    t.table.FieldByName("status").SetValue(std::int64_t(7));
    t.log.clear();
    EXPECT_EQ(MessageOf([&] { t.table.Post(); }),
              "EDatabaseError: Field 'name' must have a value");
    // The control writes back first, then the notice of leaving is sent, then the focus goes to
    // the offending field. No reload and no "not editing" follow, since the insert goes on.
    EXPECT_EQ(Join(t.log), "update,leave,focus name");
    EXPECT_EQ(t.table.State(), data::dsInsert);
    EXPECT_TRUE(t.table.Modified());
    EXPECT_EQ(std::get<std::int64_t>(t.table.FieldByName("status").Value()), 7);
    EXPECT_EQ(t.fc.rows.size(), 3u);

    // An engine refusal (a key violation) keeps them the same way; so does a failing move.
    t.table.FieldByName("name").SetValue(std::string("n"));
    // insertRecord now returns this status before it touches the rows, so the row count stays at 3
    // until the code is reset.
    t.fc.failInsert = engine::kKeyViolation;
    EXPECT_THROW(t.table.Post(), data::EDBEngineError);
    // Leaving a changed new row posts it first, so the move fails with the engine's error and the
    // row stays current for correction.
    EXPECT_THROW(t.table.Next(), data::EDBEngineError);
    EXPECT_EQ(t.table.State(), data::dsInsert);
    EXPECT_EQ(std::get<std::string>(t.table.FieldByName("name").Value()), "n");
    t.fc.failInsert = 0;
    // The same values go in without being typed again: 3 rows become 4, and the table then stands
    // on the new row "n".
    t.table.Post();
    EXPECT_EQ(t.fc.rows.size(), 4u);
    EXPECT_EQ(std::get<std::string>(t.table.FieldByName("name").Value()), "n");
}

TEST(DatasetRefusals, LockedRowAtEditStaysInBrowse) {
    Opened t(3);
    // getRecordLocked returns this before it sets locked, so a refused Edit has no lock to give
    // back.
    t.fc.failLock = engine::kRecordLocked;
    EXPECT_THROW(t.table.Edit(), data::EDBEngineError);
    EXPECT_EQ(t.table.State(), data::dsBrowse);
    EXPECT_FALSE(t.fc.locked);
}

TEST(DatasetCycle, DeleteOfRowAlreadyGoneCountsAsDone) {
    Opened t(3);
    // The fake returns the status without erasing anything, so the check is about the outcome
    // alone: no exception and browse state. Other statuses, like the key violation below, still
    // raise.
    t.fc.failDelete = engine::kRowGone;  // category 0x22
    t.table.Delete();
    EXPECT_EQ(t.table.State(), data::dsBrowse);
    t.fc.failDelete = engine::kKeyViolation;
    EXPECT_THROW(t.table.Delete(), data::EDBEngineError);
}

TEST(DatasetCycle, EditPostWritesOnlyChangedColumnsAndReleasesLock) {
    Opened t(3);
    t.table.Edit();
    // The lock is taken by Edit itself, not by the first changed value; Modified turns true only
    // with the SetValue below.
    EXPECT_TRUE(t.fc.locked);
    EXPECT_FALSE(t.table.Modified());
    t.table.FieldByName("name").SetValue(std::string("changed"));
    EXPECT_TRUE(t.table.Modified());
    // Changes "status" from 1 to 42 in the store after the table has read its copy. If Post wrote
    // every column, the old 1 would overwrite the 42.
    t.fc.rows[0].values[1] = std::int64_t(42);  // another program changed another column
    t.table.Post();
    EXPECT_FALSE(t.fc.locked);
    EXPECT_EQ(std::get<std::string>(t.fc.rows[0].values[0]), "changed");
    EXPECT_EQ(std::get<std::int64_t>(t.fc.rows[0].values[1]), 42);
    EXPECT_FALSE(t.table.Modified());
}

TEST(DatasetCycle, RefreshShowsRowsAddedElsewhere) {
    Opened t(2, false, 5);
    EXPECT_EQ(t.table.HeldCount(), 2);
    // Goes straight into the cursor, unknown to the table. The window has room for 5 rows but
    // holds 2 until Refresh reads again.
    t.fc.Add("elsewhere");
    t.table.Refresh();
    EXPECT_EQ(t.table.HeldCount(), 3);
    EXPECT_EQ(t.table.RecordCount(), 3);
}

// Opening holds r1 to r10. MoveBy(9) reaches r10 without a read, Next fetches r11 as the one extra
// read, and MoveBy(-3) goes back to r8 inside the window. From there 1000 - 8 = 992 steps are
// possible, although 5000 were asked for.
TEST(DatasetWindow, MovesInsideTheWindowReadNothing) {
    Opened t(1000, false, 10);
    int before = t.fc.reads;
    t.table.MoveBy(9);
    EXPECT_EQ(t.fc.reads, before);
    t.table.Next();
    EXPECT_EQ(t.fc.reads, before + 1);
    EXPECT_EQ(t.table.HeldCount(), 10);
    EXPECT_EQ(t.table.MoveBy(-3), -3);
    EXPECT_EQ(t.fc.reads, before + 1);
    EXPECT_EQ(t.table.MoveBy(5000), 992);  // the steps really made, from row 8
    EXPECT_TRUE(t.table.Eof());
}

// Resizing may shift the held rows but must not change which row is current: r8 stays current from
// 10 to 3 to 8 rows.
TEST(DatasetWindow, BufferCountShrinksAndGrowsAroundTheCurrentRow) {
    Opened t(20, false, 10);
    t.table.MoveBy(7);
    EXPECT_EQ(t.table.CurrentIndex(), 7);
    t.link.SetBufferCount(3);
    EXPECT_EQ(t.table.WindowSize(), 3);
    EXPECT_EQ(t.table.HeldCount(), 3);
    EXPECT_EQ(std::get<std::string>(t.table.FieldByName("name").Value()), "r8");
    // Together with the next line this is the view's invariant: FirstRecord <= CurrentIndex <
    // FirstRecord + BufferCount. The index itself is left open, as r8 may sit anywhere among the
    // held rows.
    EXPECT_LE(t.link.FirstRecord(), t.table.CurrentIndex());
    EXPECT_GT(t.link.FirstRecord() + t.link.BufferCount(), t.table.CurrentIndex());
    t.link.SetBufferCount(8);
    EXPECT_EQ(t.table.HeldCount(), 8);
    EXPECT_EQ(std::get<std::string>(t.table.FieldByName("name").Value()), "r8");
    EXPECT_GT(t.link.FirstRecord() + t.link.BufferCount(), t.table.CurrentIndex());

    // At the end of the table growing reads the rows in front.
    t.table.Last();
    // No rows follow r20, so the window fills up from the front: r9 to r20 are held and r20 is at
    // index 11.
    t.link.SetBufferCount(12);
    EXPECT_EQ(t.table.HeldCount(), 12);
    EXPECT_EQ(t.table.CurrentIndex(), 11);
    EXPECT_EQ(t.link.ActiveRecord(), 11);
}

// The columns are name, status, Name, ieee and NAME. The float column gets no field, so five
// columns give four fields. Names are compared without regard to case, so the two later ones
// receive the suffixes _1 and _2. FieldNo keeps the column's place counted from 1, hence 5 for the
// field at index 3.
TEST(DatasetFields, DuplicateNamesAndNoFieldKinds) {
    fake::FakeCursor fc(1);
    engine::ColumnDesc dup{"Name", engine::ColumnKind::Text};
    dup.size = 5;
    engine::ColumnDesc ieee{"ieee", engine::ColumnKind::IeeeFloat};
    engine::ColumnDesc dup2{"NAME", engine::ColumnKind::Int16};
    dup2.length = 2;
    fc.cols.push_back(dup);
    fc.cols.push_back(ieee);
    fc.cols.push_back(dup2);
    // The rows were built with two values each; they need one for each column before the table
    // reads them.
    for (auto& r : fc.rows) r.values.resize(fc.cols.size());
    fake::FakeTable table(fc);
    table.Open();
    // An ASSERT, because the lines below index the fields up to 3.
    ASSERT_EQ(table.Fields().Count(), 4);
    EXPECT_EQ(table.Fields()[2]->FieldName, "Name_1");
    EXPECT_EQ(table.Fields()[3]->FieldName, "NAME_2");
    EXPECT_EQ(table.Fields()[3]->FieldNo, 5);
    EXPECT_EQ(table.Fields()[3]->Alignment, data::taRightJustify);
    EXPECT_EQ(table.FindField("ieee"), nullptr);
    EXPECT_EQ(table.FindField("STATUS"), table.Fields()[1]);
}

}  // namespace
