// The grid's keys and the cell editor, with real key events on a real table.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "controls/dbgrids.h"
#include "data/dataset.h"
#include "forms/errors.h"
#include "support/modal_answer.h"
#include "support/table_fixture.h"

namespace {

using controls::TDBGrid;
using data::dsBrowse;
using data::dsEdit;
using data::dsInsert;
using data::TDataSetState;

// Shared by the report hook and the tests; each new GridHarness empties it.
std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
}
void CatchReport(const std::string&, const std::string& text) { Errors().push_back(text); }

// A grid on a table in a shown, active window, with one other control to take the focus.
struct GridHarness {
    // Declared first and so destroyed last: the host and its grid go away while the table they are
    // bound to still exists.
    testsupport::TableFixture fx;
    forms::TWinControl host{nullptr};
    TDBGrid* grid;
    QLineEdit* other;

    // The window must be shown and active before the grid takes the focus, because the key helpers
    // send to the widget that has it. The grid belongs to the host, and the line edit to the
    // host's Qt widget.
    explicit GridHarness(int rows = 3, const std::string& sql = {}) : fx(rows, sql) {
        Errors().clear();
        forms::SetReportHook(CatchReport);
        fx.MakeTable();
        host.SetBounds(0, 0, 700, 300);
        grid = new TDBGrid(&host);
        grid->SetParent(&host);
        grid->SetBounds(0, 0, 600, 250);
        grid->SetDataSource(fx.Source());
        other = new QLineEdit(host.Widget());
        other->setGeometry(610, 0, 80, 20);
        host.Widget()->show();
        host.Widget()->activateWindow();
        // EXPECT and not ASSERT, since ASSERT returns from the function and that is not allowed in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.Widget()));
        grid->SetFocus();
    }
    ~GridHarness() { forms::SetReportHook(nullptr); }

    data::TTable& table() { return *fx.Table(); }
    // Keys go where a user's would: to the cell editor when it is open, otherwise to the grid. The
    // grid is also the fallback when no widget has the focus.
    QWidget* focusTarget() {
        QWidget* w = QApplication::focusWidget();
        return w ? w : grid->Widget();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(focusTarget(), Qt::Key(k), m);
    }
    // Looks up the target again for each character, because the first one can open the cell editor
    // and the rest must go into it.
    void type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClicks(focusTarget(), QString(QChar(*c)));
    }
    // Looks the column up by field name, so the tests do not depend on column numbers.
    int col(const char* field) {
        for (int i = 0; i < int(grid->Columns().size()); ++i)
            if (grid->Columns()[i].Field->FieldName == field) return i;
        return -1;
    }
    // Moves with real Left and Right keys, so call it while the cell editor is closed. The field
    // must be one of the grid's columns, since the loops end only when its index is reached.
    void go(const char* field) {
        while (grid->SelectedIndex() > col(field)) key(Qt::Key_Left);
        while (grid->SelectedIndex() < col(field)) key(Qt::Key_Right);
    }
    // Counts stored rows by SQL; a blank row that is not yet posted is not included.
    int rows() { return std::stoi(fx.Query("SELECT COUNT(*) FROM quorv")); }
};

// One row of the key table: start brings a fresh grid into position, then the key is pressed once,
// and the remaining members are the state expected afterwards.
struct KeyCase {
    const char* name;
    std::function<void(GridHarness&)> start;
    int key;
    Qt::KeyboardModifiers mods;
    int recNo;  // -1: a new row
    TDataSetState state;
    bool editor;
    const char* column;  // expected current column, nullptr: unchanged
};

void None(GridHarness&) {}
void OnLast(GridHarness& h) { h.table().Last(); }
void OnSecond(GridHarness& h) { h.table().MoveBy(1); }
// Down on the last of the three rows puts a blank row after it.
void Appended(GridHarness& h) { h.table().Last(); h.key(Qt::Key_Down); }
// The blank row comes in while row 2 is current, so dropping it leads back to row 2.
void Inserted(GridHarness& h) { h.table().MoveBy(1); h.key(Qt::Key_Insert); }
void EditorOpen(GridHarness& h) { h.go("overskrift"); h.key(Qt::Key_Return); }
// Leaves the cell editor open with text not yet written to the field, and the table in edit state.
void Typed(GridHarness& h) { h.go("overskrift"); h.type("x"); }

// Recurring rules: only Down on the last row appends, while PageDown stops at row 3. A blank row
// is dropped by moving off it towards an existing row, so Up cancels an appended one and Down an
// inserted one. Escape with typed text closes the editor but leaves the row in edit state. A
// letter that the column refuses still opens the editor, without starting an edit.
const KeyCase kKeyTable[] = {
    {"Down moves", None, Qt::Key_Down, {}, 2, dsBrowse, false, nullptr},
    {"Down on last appends", OnLast, Qt::Key_Down, {}, -1, dsInsert, false, nullptr},
    {"Down on appended row: nothing", Appended, Qt::Key_Down, {}, -1, dsInsert, false, nullptr},
    {"Up on appended row cancels", Appended, Qt::Key_Up, {}, 3, dsBrowse, false, nullptr},
    {"Down on inserted row cancels", Inserted, Qt::Key_Down, {}, 2, dsBrowse, false, nullptr},
    {"Up on first: nothing", None, Qt::Key_Up, {}, 1, dsBrowse, false, nullptr},
    {"Shift+Up is Up", OnSecond, Qt::Key_Up, Qt::ShiftModifier, 1, dsBrowse, false, nullptr},
    {"PageDown never appends", None, Qt::Key_PageDown, {}, 3, dsBrowse, false, nullptr},
    {"Ctrl+End last row", None, Qt::Key_End, Qt::ControlModifier, 3, dsBrowse, false, nullptr},
    {"Ctrl+Home first row", OnLast, Qt::Key_Home, Qt::ControlModifier, 1, dsBrowse, false, nullptr},
    {"Ctrl+Down last line", None, Qt::Key_Down, Qt::ControlModifier, 3, dsBrowse, false, nullptr},
    {"End last column", None, Qt::Key_End, {}, 1, dsBrowse, false, "status"},
    {"Right next column", None, Qt::Key_Right, {}, 1, dsBrowse, false, "dato"},
    {"Left at first: nothing", None, Qt::Key_Left, {}, 1, dsBrowse, false, "id"},
    {"Ctrl+Right last column", None, Qt::Key_Right, Qt::ControlModifier, 1, dsBrowse, false,
     "status"},
    {"Enter opens", None, Qt::Key_Return, {}, 1, dsBrowse, true, nullptr},
    {"F2 opens", None, Qt::Key_F2, {}, 1, dsBrowse, true, nullptr},
    {"Enter in editor closes", EditorOpen, Qt::Key_Return, {}, 1, dsBrowse, false, nullptr},
    {"Up from editor moves", [](GridHarness& h) { OnSecond(h); EditorOpen(h); }, Qt::Key_Up, {},
     1, dsBrowse, false, nullptr},
    {"Home in editor keeps column", EditorOpen, Qt::Key_Home, {}, 1, dsBrowse, true,
     "overskrift"},
    {"Tab next column", None, Qt::Key_Tab, {}, 1, dsBrowse, false, "dato"},
    {"Ctrl+Tab nothing", None, Qt::Key_Tab, Qt::ControlModifier, 1, dsBrowse, false, "id"},
    {"Insert inserts", OnSecond, Qt::Key_Insert, {}, -1, dsInsert, false, nullptr},
    {"Insert from editor inserts", EditorOpen, Qt::Key_Insert, {}, -1, dsInsert, false, nullptr},
    {"Escape cancels inserted row", Inserted, Qt::Key_Escape, {}, 2, dsBrowse, false, nullptr},
    {"Escape drops typed text only", Typed, Qt::Key_Escape, {}, 1, dsEdit, false, nullptr},
    {"Delete closed: nothing", None, Qt::Key_Delete, {}, 1, dsBrowse, false, nullptr},
    {"Letter opens editor and edits", [](GridHarness& h) { h.go("overskrift"); }, Qt::Key_A, {},
     1, dsEdit, true, nullptr},
    {"Letter into integer column", [](GridHarness& h) { h.go("status"); }, Qt::Key_A, {}, 1,
     dsBrowse, true, nullptr},
    {"Letter into memo column", [](GridHarness& h) { h.go("tekst"); }, Qt::Key_A, {}, 1,
     dsBrowse, true, nullptr},
    {"Down with typed text posts", Typed, Qt::Key_Down, {}, 2, dsBrowse, false, nullptr},
};

TEST(GridKeys, KeyTable) {
    for (const KeyCase& c : kKeyTable) {
        // A new table, window and error list for each case, so no case depends on the one before.
        GridHarness h;
        c.start(h);
        // Taken after start, which may itself have moved to another column.
        const int colBefore = h.grid->SelectedIndex();
        h.key(c.key, c.mods);
        auto& t = h.table();
        EXPECT_EQ(t.State(), c.state) << c.name;
        EXPECT_EQ(t.RecNo(), c.recNo) << c.name;
        EXPECT_EQ(h.grid->EditorOpen(), c.editor) << c.name;
        EXPECT_EQ(h.grid->SelectedIndex(), c.column ? h.col(c.column) : colBefore) << c.name;
        EXPECT_TRUE(Errors().empty()) << c.name << ": " << (Errors().empty() ? "" : Errors()[0]);
    }
}

TEST(GridKeys, AppendedRowComesAndGoes) {
    GridHarness h;
    h.table().Last();
    h.key(Qt::Key_Down);
    // The second Down must do nothing: an untouched blank row at the end does not append another.
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.table().State(), dsInsert);
    EXPECT_EQ(h.grid->CurrentLine(), 3);
    h.key(Qt::Key_Up);
    EXPECT_EQ(h.table().State(), dsBrowse);
    EXPECT_EQ(h.table().RecNo(), 3);
    EXPECT_EQ(h.rows(), 3);

    // Typing into the blank row and Down posts it and appends the next one.
    h.key(Qt::Key_Down);
    h.go("overskrift");
    h.type("Ny rad");
    EXPECT_EQ(h.grid->Editor()->text(), "Ny rad");
    h.key(Qt::Key_Down);
    // Four and not five: "Ny rad" is stored as row 4, while the next blank row exists only in the
    // insert state checked below.
    EXPECT_EQ(h.rows(), 4);
    EXPECT_EQ(h.fx.Query("SELECT overskrift FROM quorv WHERE id = 4"), "Ny rad");
    EXPECT_EQ(h.table().State(), dsInsert);
}

// Escape works in two steps. The first drops only the Z typed into bildelink; the row stays in
// edit state and keeps the new bildenavn. The second, with no typed text left, cancels the row and
// brings back bilde1.jpg.
TEST(GridKeys, EscapeTwiceCancelsTheWholeRow) {
    GridHarness h;
    h.go("bildenavn");
    h.type("ny.jpg");
    h.key(Qt::Key_Tab);  // written into the field, the row stays in edit state
    EXPECT_EQ(h.table().FieldByName("bildenavn").DisplayText(), "ny.jpg");
    h.type("Z");
    h.key(Qt::Key_Escape);
    EXPECT_EQ(h.table().State(), dsEdit);
    EXPECT_FALSE(h.grid->PendingChanged());
    EXPECT_EQ(h.table().FieldByName("bildelink").DisplayText(), "https://example.org/1");
    h.key(Qt::Key_Escape);
    EXPECT_EQ(h.table().State(), dsBrowse);
    EXPECT_EQ(h.table().FieldByName("bildenavn").DisplayText(), "bilde1.jpg");
}

TEST(GridKeys, EditorLimitsAndRefusals) {
    GridHarness h;
    h.go("overskrift");
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.grid->Editor()->maxLength(), 40);
    EXPECT_TRUE(h.grid->Editor()->hasSelectedText());
    // F2 in an open editor removes the selection and puts the caret at the end, so typing then
    // adds to the text.
    h.key(Qt::Key_F2);
    EXPECT_FALSE(h.grid->Editor()->hasSelectedText());
    EXPECT_EQ(h.grid->Editor()->cursorPosition(), h.grid->Editor()->text().size());
    h.key(Qt::Key_Return);  // nothing typed: nothing written
    EXPECT_EQ(h.table().State(), dsBrowse);

    h.go("status");
    // The editor opens on the refused letter but keeps the old "1", and nothing counts as changed.
    h.type("a");
    EXPECT_EQ(h.grid->Editor()->text(), "1");
    EXPECT_FALSE(h.grid->PendingChanged());
    h.key(Qt::Key_Escape);

    h.go("tekst");
    h.type("a");
    // A memo column opens in the editor too, yet it takes no letters and the table stays in browse
    // state.
    EXPECT_EQ(h.grid->Editor()->text().toStdString(),
              h.table().FieldByName("tekst").EditText());
    EXPECT_EQ(h.table().State(), dsBrowse);
}

TEST(GridKeys, TypingIntoAnEmptyTableInserts) {
    GridHarness h(0);
    h.go("overskrift");
    h.type("Q");
    // There is no row to edit, so the letter starts a new one and also becomes the first character
    // in the cell editor.
    EXPECT_EQ(h.table().State(), dsInsert);
    ASSERT_TRUE(h.grid->EditorOpen());
    EXPECT_EQ(h.grid->Editor()->text(), "Q");
    EXPECT_TRUE(h.grid->PendingChanged());
}

TEST(GridKeys, TabAndShiftTabWrapRows) {
    GridHarness h;
    h.table().Last();
    h.key(Qt::Key_End);
    // Tab in the last column of the last row goes on to a new row, at the first column with a tab
    // stop. That need not be column 0: from id, Tab goes to dato.
    h.key(Qt::Key_Tab);
    EXPECT_EQ(h.table().State(), dsInsert);
    int firstStop = 0;
    while (!h.grid->Columns()[firstStop].TabStop) ++firstStop;
    EXPECT_EQ(h.grid->SelectedIndex(), firstStop);

    h.key(Qt::Key_Up);  // drops the blank row
    h.key(Qt::Key_Home);
    h.key(Qt::Key_Up);
    ASSERT_EQ(h.table().RecNo(), 2);
    while (h.grid->SelectedIndex() < firstStop) h.key(Qt::Key_Right);
    // Qt reports Shift+Tab as Key_Backtab. From the first tab stop of row 2 it goes back to the
    // last column of row 1.
    h.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(h.table().RecNo(), 1);
    EXPECT_EQ(h.grid->SelectedIndex(), h.col("status"));
}

TEST(GridKeys, OneTabStopColumnMovesToTheNextRow) {
    GridHarness h;
    // Makes every field but dato read-only. Columns made from read-only fields get no tab stop, so
    // Tab finds no other stop in the row and comes back to dato one row down.
    for (int i = 0; i < h.table().Fields().Count(); ++i)
        h.table().Fields()[i]->ReadOnly = h.table().Fields()[i]->FieldName != "dato";
    h.grid->SetDataSource(h.fx.Source());  // columns made again
    h.go("dato");
    h.key(Qt::Key_Tab);
    EXPECT_EQ(h.table().RecNo(), 2);
    EXPECT_EQ(h.grid->SelectedIndex(), h.col("dato"));
}

TEST(GridKeys, LeavingTheGridDropsAnUntouchedNewRow) {
    GridHarness h;
    h.key(Qt::Key_Insert);
    ASSERT_EQ(h.table().State(), dsInsert);
    QTest::mouseClick(h.other, Qt::LeftButton);
    // Sets the focus explicitly, so the check does not depend on the click having moved it.
    h.other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(h.table().State(), dsBrowse);
    EXPECT_EQ(h.rows(), 3);

    // Typed text goes into the field when the focus leaves.
    h.grid->SetFocus();
    h.go("overskrift");
    h.type("Borte");
    h.other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(h.grid->EditorOpen());
    EXPECT_EQ(h.table().FieldByName("overskrift").DisplayText(), "Borte");
    // The text reaches the field, but the row is not posted: leaving the grid cancels only a new
    // row that nothing was typed into.
    EXPECT_EQ(h.table().State(), dsEdit);
}

TEST(GridKeys, CtrlDeleteAsksFirst) {
    GridHarness h;
    // The answer is prepared before the key, because the key press does not return until the box
    // is closed.
    auto seen = testsupport::PressOnNextModal("Cancel");
    h.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(seen->answered);
    EXPECT_EQ(seen->text, "Delete record?");
    EXPECT_EQ(h.rows(), 3);
    seen = testsupport::PressOnNextModal("OK");
    h.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(seen->answered);
    EXPECT_EQ(h.rows(), 2);
    // Row 1 was current, so after OK the smallest id left is 2.
    EXPECT_EQ(h.fx.Query("SELECT MIN(id) FROM quorv"), "2");
}

TEST(GridKeys, RejectedTextKeepsEditorAndCursor) {
    GridHarness h;
    h.go("dato");
    h.key(Qt::Key_Return);
    // Selects the old date so that the typed text replaces it.
    h.grid->Editor()->selectAll();
    h.type("45/45/45");
    // Return tries to write the text. The write fails with one report, and the editor stays open
    // with the text for correction.
    h.key(Qt::Key_Return);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(h.grid->EditorOpen());
    EXPECT_EQ(h.grid->Editor()->text(), "45/45/45");
    EXPECT_TRUE(h.grid->PendingChanged());
    h.key(Qt::Key_Down);  // the move carries the text and fails the same way
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(h.table().RecNo(), 1);
    EXPECT_TRUE(h.grid->EditorOpen());
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(h.grid->EditorOpen());
    EXPECT_FALSE(h.grid->PendingChanged());
    // Escape drops the rejected text and closes the editor, but the row is still in edit state and
    // needs a second Escape or a post.
    EXPECT_EQ(h.table().State(), dsEdit);
}

TEST(GridKeys, FocusRequestOpensTheEditorOnTheField) {
    GridHarness h;
    h.table().FieldByName("dato").Required = true;
    h.go("dato");
    h.key(Qt::Key_Return);
    // Return opened the editor with the date selected, so one Backspace empties the cell.
    h.key(Qt::Key_Backspace);
    // Moves only the caret, as the editor is open; the column stays on dato.
    h.key(Qt::Key_Home);
    h.key(Qt::Key_Down);  // the post finds the field empty
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(h.table().RecNo(), 1);
    // The failed post asks for the focus on the empty field, and the grid answers by selecting its
    // column and opening the editor there.
    EXPECT_EQ(h.grid->SelectedIndex(), h.col("dato"));
    EXPECT_TRUE(h.grid->EditorOpen());
}

}  // namespace
