// TDBEdit on a real table: showing, the key table, writing, exit failures, focus requests.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/dbctrls.h"
#include "data/db_errors.h"
#include "forms/errors.h"
#include "support/table_fixture.h"

namespace {

using controls::TDBEdit;
using controls::TDBMemo;
using testsupport::TableFixture;

// Kept at file level because the report hook is a plain function, which cannot capture a fixture
// member. SetUp empties it for each test.
std::vector<std::string> reports;
void RecordReport(const std::string&, const std::string& text) { reports.push_back(text); }

// Panel3's editors in the order of the window description, on a shown, active host.
class DetailPanel : public ::testing::Test {
protected:
    void SetUp() override {
        reports.clear();
        forms::SetReportHook(&RecordReport);
    }
    void TearDown() override {
        // The host goes first, since its editors are bound to the data source in tables. The hook
        // is removed last, so reports made during the teardown still reach RecordReport.
        host.reset();
        tables.reset();
        forms::SetReportHook(nullptr);
    }

    // Makes the closed table, binds the editors to it, shows the window and only then opens the
    // table, so the editors get their first values through the opening. Focus tests need the
    // window to be active, hence the wait before Open. An empty createSql leaves the choice of
    // table to the fixture.
    void Build(int rows = 3, const std::string& createSql = {}) {
        tables = std::make_unique<TableFixture>(rows, createSql);
        tables->MakeTable(nullptr, false);
        host = std::make_unique<forms::TWinControl>(nullptr);
        host->SetBounds(0, 0, 419, 537);
        // The editors are created in tab order: Tab leads from memo2 to edit2 and from edit2 to
        // edit3, which the tests below rely on.
        edit1 = Edit("DBEdit1", "overskrift", 96, 24, 297);
        memo1 = Memo("DBMemo1", "tekst", 64, 121);
        memo2 = Memo("DBMemo2", "mertekst", 208, 177);
        edit2 = Edit("DBEdit2", "dato", 24, 24, 65);
        edit3 = Edit("DBEdit3", "bildelink", 24, 448, 361);
        edit4 = Edit("DBEdit4", "bildenavn", 24, 408, 361);
        edit5 = Edit("DBEdit5", "status", 24, 488, 49);
        QWidget* window = host->Widget();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        tables->Table()->Open();
    }

    // The host is passed as owner and set as parent; the fixture keeps only a plain pointer and
    // does not delete the editor itself.
    TDBEdit* Edit(const char* name, const char* field, int left, int top, int width) {
        auto* e = new TDBEdit(host.get());
        e->SetName(name);
        e->SetParent(host.get());
        e->SetBounds(left, top, width, 21);
        e->SetDataSource(tables->Source());
        e->SetDataField(field);
        return e;
    }
    TDBMemo* Memo(const char* name, const char* field, int top, int height) {
        auto* m = new TDBMemo(host.get());
        m->SetName(name);
        m->SetParent(host.get());
        m->SetBounds(24, top, 369, height);
        m->SetDataSource(tables->Source());
        m->SetDataField(field);
        return m;
    }

    data::TDataSetState State() const { return tables->Table()->State(); }
    // Asks the table by SQL instead of reading an editor or field, so text that is typed but not
    // posted does not pass for stored text.
    std::string Stored(const char* column, int id) const {
        return tables->Query("SELECT " + std::string(column) + " FROM quorv WHERE id = " +
                             std::to_string(id));
    }
    // Enters the editor anew (the window gives its first editor the focus when shown).
    static void Focus(TDBEdit* e) {
        // Setting the focus on an editor that already has it would cause no focus-in event, so the
        // focus is dropped first. The key table needs this, as it enters the same editor for each
        // case.
        if (e->Editor()->hasFocus()) e->Editor()->clearFocus();
        e->SetFocus();
        ASSERT_TRUE(e->Editor()->hasFocus());
    }

    std::unique_ptr<TableFixture> tables;
    std::unique_ptr<forms::TWinControl> host;
    TDBEdit *edit1 = nullptr, *edit2 = nullptr, *edit3 = nullptr, *edit4 = nullptr,
            *edit5 = nullptr;
    TDBMemo *memo1 = nullptr, *memo2 = nullptr;
};

TEST_F(DetailPanel, FirstRowIsShownReadOnly) {
    Build();
    EXPECT_EQ(edit1->Text(), "Overskrift 1");
    // Compared with the field's own display text, so the test does not depend on how the date is
    // written.
    EXPECT_EQ(edit2->Text(), edit2->Field()->DisplayText());
    EXPECT_EQ(edit4->Text(), "bilde1.jpg");
    EXPECT_EQ(edit5->Text(), "1");
    EXPECT_EQ(memo1->Text(), "Tekst 1");
    EXPECT_EQ(memo2->Text(), "");
    for (TDBEdit* e : {edit1, edit2, edit3, edit4, edit5}) {
        EXPECT_TRUE(e->Editor()->isReadOnly()) << e->Name();
        EXPECT_EQ(e->Height(), 21);
    }
    EXPECT_TRUE(memo1->Editor()->isReadOnly());
    // The length limit comes from the size of the string field, 40 characters.
    EXPECT_EQ(edit1->Editor()->maxLength(), 40);
    EXPECT_EQ(State(), data::dsBrowse);
}

// Entering by Tab selects the whole date, so the single digit replaces it and the box holds just
// "5". The same key press puts the table into edit state and lifts the editor's read-only state.
TEST_F(DetailPanel, TabFromMemoSelectsTheDateAndADigitStartsEditing) {
    Build();
    memo2->SetFocus();
    QTest::keyClick(memo2->Editor(), Qt::Key_Tab);
    ASSERT_TRUE(edit2->Editor()->hasFocus());
    EXPECT_EQ(edit2->Editor()->selectedText().toStdString(), edit2->Text());
    EXPECT_FALSE(edit2->Text().empty());

    QTest::keyClick(edit2->Editor(), '5');
    EXPECT_EQ(State(), data::dsEdit);
    EXPECT_EQ(edit2->Text(), "5");
    EXPECT_TRUE(edit2->ChangedMark());
    EXPECT_FALSE(edit2->Editor()->isReadOnly());
}

// The click lands inside the 12 characters of "Overskrift 1", so the caret must end up strictly
// between 0 and 12. Selecting everything, as Tab does, would lose the clicked position.
TEST_F(DetailPanel, ClickKeepsTheCaretAndSelectsNothing) {
    Build();
    QTest::mouseClick(edit1->Editor(), Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(edit1->Editor()->hasFocus());
    EXPECT_FALSE(edit1->Editor()->hasSelectedText());
    EXPECT_GT(edit1->Editor()->cursorPosition(), 0);
    EXPECT_LT(edit1->Editor()->cursorPosition(), static_cast<int>(edit1->Text().size()));
}

// With no row to edit, the first key starts a new row, so the state is dsInsert and not dsEdit.
TEST_F(DetailPanel, TypingIntoAnEmptyTableInsertsARow) {
    Build(0);
    for (TDBEdit* e : {edit1, edit2, edit5}) EXPECT_EQ(e->Text(), "");
    Focus(edit1);
    QTest::keyClick(edit1->Editor(), 'A');
    EXPECT_EQ(State(), data::dsInsert);
    EXPECT_EQ(edit1->Text(), "A");
}

TEST_F(DetailPanel, StringFieldSizeLimitsTheText) {
    Build();
    Focus(edit1);
    // The first x replaces the selected old text, the next 39 fill the field, and the 41st is
    // refused.
    QTest::keyClicks(edit1->Editor(), QString(41, QLatin1Char('x')));
    EXPECT_EQ(edit1->Text(), std::string(40, 'x'));
}

TEST_F(DetailPanel, LetterIntoTheIntegerBoxIsDropped) {
    Build();
    Focus(edit5);
    // End removes the selection made on entry. Without it the 7 would replace the 1 and give "7"
    // instead of "17".
    QTest::keyClick(edit5->Editor(), Qt::Key_End);
    QTest::keyClick(edit5->Editor(), 'a');
    // A refused letter must not start editing either: the text stays "1" and the table stays in
    // browse state.
    EXPECT_EQ(edit5->Text(), "1");
    EXPECT_EQ(State(), data::dsBrowse);
    QTest::keyClick(edit5->Editor(), '7');
    EXPECT_EQ(edit5->Text(), "17");
    EXPECT_EQ(State(), data::dsEdit);
}

// Keys that can change the text begin editing, even before any text has changed; copying, Return
// and moving the caret do not. Ctrl+Insert copies and Shift+Insert pastes, so the same key falls
// on both sides of the table.
TEST_F(DetailPanel, KeyTableOfTheEditBox) {
    Build();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool beginsEditing;
    };
    const Case cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, true},  {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Delete, Qt::ControlModifier, true}, {Qt::Key_Insert, Qt::ShiftModifier, true},
        {Qt::Key_V, Qt::ControlModifier, true},      {Qt::Key_X, Qt::ControlModifier, true},
        {Qt::Key_C, Qt::ControlModifier, false},     {Qt::Key_Insert, Qt::ControlModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},     {Qt::Key_Left, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        Focus(edit1);
        QTest::keyClick(edit1->Editor(), c.key, c.mods);
        EXPECT_EQ(State() == data::dsEdit, c.beginsEditing) << c.key << " " << c.mods;
        EXPECT_TRUE(edit1->Editor()->hasFocus()) << c.key;
        // Back to browse state, so that the next case shows the effect of its own key and not of
        // the one before.
        tables->Table()->Cancel();
    }
}

// Escape in the box undoes only the typed text: the field's value comes back selected and the
// changed mark goes, while the table stays in edit state. Leaving that state takes a Cancel or
// Post on the table.
TEST_F(DetailPanel, EscapeShowsTheFieldsValueSelectedAndKeepsEditing) {
    Build();
    Focus(edit2);
    const std::string value = edit2->Text();
    QTest::keyClicks(edit2->Editor(), "12");
    ASSERT_EQ(State(), data::dsEdit);
    QTest::keyClick(edit2->Editor(), Qt::Key_Escape);
    EXPECT_EQ(edit2->Text(), value);
    EXPECT_EQ(edit2->Editor()->selectedText().toStdString(), value);
    EXPECT_FALSE(edit2->ChangedMark());
    EXPECT_EQ(State(), data::dsEdit);
}

TEST_F(DetailPanel, InvalidDateOnExitKeepsTheFocusWithTheTextSelected) {
    Build();
    Focus(edit2);
    QTest::keyClicks(edit2->Editor(), "99");
    // Tab tries to leave, which makes the editor write "99" into the date field. The write fails,
    // so the focus has to come back to this editor.
    QTest::keyClick(edit2->Editor(), Qt::Key_Tab);
    // Lets events still queued by the focus change run before the result is checked.
    QApplication::processEvents();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "'99' is not a valid date.");
    EXPECT_TRUE(edit2->Editor()->hasFocus());
    EXPECT_EQ(edit2->Editor()->selectedText(), QString("99"));
    EXPECT_TRUE(edit2->ChangedMark());
    EXPECT_EQ(State(), data::dsEdit);

    // The rejected "99" is still selected, so the new date replaces it instead of being added to
    // it. The text is read as month, day, year: 3/4/25 is stored as 2025-03-04.
    QTest::keyClicks(edit2->Editor(), "3/4/25");
    QTest::keyClick(edit2->Editor(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(edit3->Editor()->hasFocus());
    // Leaving the editor has already written the date into the field; the Post below is what
    // stores it in the table.
    EXPECT_EQ(edit2->Field()->DisplayText(), "3/4/25");
    tables->Table()->Post();
    EXPECT_EQ(Stored("dato", 1), "2025-03-04");
}

TEST_F(DetailPanel, NumericFieldIsDrawnRightAlignedOnlyWithoutTheFocus) {
    Build();
    // Draws the editor into an image and goes through it column by column from the left, skipping
    // a two-pixel frame. The first column with a dark pixel is the left edge of the text; -1 means
    // nothing dark was found.
    auto firstInkColumn = [&] {
        const QImage image = edit5->Editor()->grab().toImage();
        for (int x = 2; x < image.width() - 2; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (qGray(image.pixel(x, y)) < 100) return x;
        return -1;
    };
    const QFontMetrics fm(edit5->Editor()->font());
    const int clientWidth = edit5->Width() - 4;
    // Two pixels of frame, then the client width, less the digit and a two-pixel right margin. The
    // box is 49 wide, so the client width is 45; a digit 6 pixels wide would start at 2 + 45 - 6 -
    // 2 = 39.
    const int expectedLeft = 2 + clientWidth - fm.horizontalAdvance("1") - 2;
    EXPECT_NEAR(firstInkColumn(), expectedLeft, 2);

    QTest::mouseClick(edit5->Editor(), Qt::LeftButton, {}, QPoint(5, 10));
    ASSERT_TRUE(edit5->Editor()->hasFocus());
    // With the focus the number is drawn from the left, so it starts near the frame instead of
    // around the right edge.
    EXPECT_LT(firstInkColumn(), 10);
}

TEST_F(DetailPanel, MovingToAnotherRowPostsTheTypedText) {
    Build();
    Focus(edit1);
    QTest::keyClicks(edit1->Editor(), "Ny tittel");
    // Moving on in edit state posts the row first. Row 1 therefore holds the new title, while the
    // editor already shows row 2 and is read-only again.
    tables->Table()->Next();
    EXPECT_EQ(State(), data::dsBrowse);
    EXPECT_EQ(Stored("overskrift", 1), "Ny tittel");
    EXPECT_EQ(edit1->Text(), "Overskrift 2");
    EXPECT_TRUE(edit1->Editor()->isReadOnly());
}

// Only the date is typed, so the NOT NULL column overskrift is still empty when the row is posted.
// The failure moves the focus from edit2 to edit1, the editor of that field, and keeps both the
// insert state and the typed date.
TEST_F(DetailPanel, FailedPostFocusesTheRequiredFieldsEditor) {
    Build(0,
          "CREATE TABLE quorv (id INTEGER PRIMARY KEY, dato DATE, overskrift VARCHAR(40) NOT "
          "NULL, tekst MEMO, mertekst MEMO, bildenavn VARCHAR(60), bildelink VARCHAR(120), "
          "status INTEGER)");
    Focus(edit2);
    QTest::keyClicks(edit2->Editor(), "1/2/25");
    ASSERT_EQ(State(), data::dsInsert);
    try {
        tables->Table()->Post();
        FAIL() << "post of an empty required field succeeded";
    } catch (const data::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'overskrift' must have a value");
    }
    EXPECT_TRUE(edit1->Editor()->hasFocus());
    EXPECT_EQ(State(), data::dsInsert);
    EXPECT_EQ(edit2->Text(), "1/2/25");
}

// The requests are called directly, without keys. Each one begins editing by itself, even Undo
// when nothing has been typed; Cancel then restores browse state for the next one.
TEST_F(DetailPanel, CutPasteAndUndoRequestsBeginEditing) {
    Build();
    const std::function<void(TDBEdit*)> requests[] = {
        [](TDBEdit* e) { e->CutToClipboard(); },
        [](TDBEdit* e) { e->PasteFromClipboard(); },
        [](TDBEdit* e) { e->Undo(); },
    };
    for (const auto& request : requests) {
        Focus(edit4);
        request(edit4);
        EXPECT_EQ(State(), data::dsEdit);
        tables->Table()->Cancel();
    }
}

// The editor told first reports: the one that comes last in the description.
TEST(DBEditBinding, MissingFieldNamesTheLastEditor) {
    TableFixture tables(1);
    tables.MakeTable(nullptr, false);
    forms::TWinControl host(nullptr);
    for (const char* name : {"DBEdit8", "DBEdit9"}) {
        auto* e = new TDBEdit(&host);
        e->SetParent(&host);
        e->SetName(name);
        // Binding to a closed table raises nothing, even for an unknown field; the name is looked
        // up when the table opens.
        e->SetDataSource(tables.Source());
        e->SetDataField("ingen");
    }
    try {
        tables.Table()->Open();
        FAIL() << "opened with a missing field";
    } catch (const data::EDatabaseError& err) {
        EXPECT_EQ(err.Message(), "DBEdit9: Field 'ingen' not found");
    }
}

// The height is the font's line height plus 8 pixels, here 13 + 8 = 21. Bold leaves it at 21.
TEST(DBEditHeight, FollowsTheFontAndTheScaling) {
    TDBEdit edit(nullptr);
    const int lineHeight = QFontMetrics(forms::ToQFont(edit.Font())).height();
    EXPECT_EQ(lineHeight, 13);
    EXPECT_EQ(edit.Height(), 21);

    forms::TFont bold = edit.Font();
    bold.Bold = true;
    edit.SetFont(bold);
    EXPECT_EQ(edit.Height(), 21);

    edit.SetBounds(24, 24, 65, 21);
    forms::TFont bigger = bold;
    bigger.Height = -14;
    edit.SetFont(bigger);
    // Scaling by 16/13 moves the top from 24 to 24 * 16 / 13 = 29.5, rounded to 30. The height is
    // not scaled from 21 but follows the new font.
    edit.ChangeScale(16, 13);
    EXPECT_EQ(edit.Height(), QFontMetrics(forms::ToQFont(edit.Font())).height() + 8);
    EXPECT_EQ(edit.Top(), 30);
}

}  // namespace
