// TDBMemo on a real table: loading memo values, line breaks, keys and writing.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <memory>

#include "controls/dbctrls.h"
#include "support/table_fixture.h"

namespace {

using controls::TDBEdit;
using controls::TDBMemo;
using testsupport::TableFixture;

class MemoPanel : public ::testing::Test {
protected:
    // The controls made for host are attached to the source in tables, so host goes first.
    void TearDown() override {
        host.reset();
        tables.reset();
    }

    // A headline box and the two memos; prepare runs on the table file before opening.
    void Build(const std::string& prepareSql = {}, int capacity = -1) {
        tables = std::make_unique<TableFixture>(2);
        if (!prepareSql.empty()) tables->Exec(prepareSql);
        tables->MakeTable(nullptr, false);
        host = std::make_unique<forms::TWinControl>(nullptr);
        host->SetBounds(0, 0, 419, 400);
        edit = new TDBEdit(host.get());
        edit->SetParent(host.get());
        edit->SetBounds(96, 24, 297, 21);
        edit->SetDataSource(tables->Source());
        edit->SetDataField("overskrift");
        memo = MakeMemo("tekst", 64, 121);
        other = MakeMemo("mertekst", 208, 177);
        // Has to be set before Open, since the first row is loaded then and is measured against
        // it.
        if (capacity >= 0) memo->Capacity = capacity;
        QWidget* window = host->Widget();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        tables->Table()->Open();
        memo->SetFocus();
        ASSERT_TRUE(memo->Editor()->hasFocus());
    }
    TDBMemo* MakeMemo(const char* field, int top, int height) {
        auto* m = new TDBMemo(host.get());
        m->SetParent(host.get());
        m->SetBounds(24, top, 369, height);
        m->SetDataSource(tables->Source());
        m->SetDataField(field);
        return m;
    }
    data::TDataSetState State() const { return tables->Table()->State(); }
    // Reads the stored bytes as hex, past the controls, so that LF and CR LF can be told apart.
    std::string StoredHex(int id) const {
        return tables->Query("SELECT hex(tekst) FROM quorv WHERE id = " + std::to_string(id));
    }
    // Upper case, to match the digits of SQL's hex().
    static std::string Hex(const std::string& s) {
        return QByteArray::fromStdString(s).toHex().toUpper().toStdString();
    }

    std::unique_ptr<TableFixture> tables;
    std::unique_ptr<forms::TWinControl> host;
    TDBEdit* edit = nullptr;
    TDBMemo *memo = nullptr, *other = nullptr;
};

TEST_F(MemoPanel, DefaultsWrapWithoutScrollBarsAndNoSelectAll) {
    Build("UPDATE quorv SET tekst = 'et to tre' WHERE id = 1");
    QPlainTextEdit* e = memo->Editor();
    EXPECT_EQ(e->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(e->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Read-only while browsing. A typed key still begins the edit, as the tests below show.
    EXPECT_TRUE(e->isReadOnly());
    EXPECT_TRUE(memo->IsMemoLoaded());
    edit->SetFocus();
    // The memo is entered with Tab, the way that would select the whole text in a plain edit box.
    QTest::keyClick(edit->Editor(), Qt::Key_Tab);
    ASSERT_TRUE(e->hasFocus());
    EXPECT_FALSE(e->textCursor().hasSelection());
}

TEST_F(MemoPanel, LfValueShowsLinesAndIsWrittenBackWithCrLfOnlyAfterAnEdit) {
    Build("UPDATE quorv SET tekst = 'a' || char(10) || 'b' WHERE id = 1");
    EXPECT_EQ(memo->Editor()->document()->blockCount(), 2);
    // The memo's text uses CR LF even when the value has a bare LF, so this text can't show what
    // is stored; StoredHex does that below.
    EXPECT_EQ(memo->Text(), "a\r\nb");

    // Only visited: nothing is written, the row is not even edited.
    QTest::keyClick(memo->Editor(), Qt::Key_Tab);
    EXPECT_EQ(State(), data::dsBrowse);
    EXPECT_EQ(StoredHex(1), Hex("a\nb"));

    memo->SetFocus();
    // Ctrl+End puts the caret behind the b, so the typed c gives "bc" on the second line.
    QTest::keyClick(memo->Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo->Editor(), 'c');
    ASSERT_EQ(State(), data::dsEdit);
    QTest::keyClick(memo->Editor(), Qt::Key_Tab);
    tables->Table()->Post();
    // The bytes 61 0A 62 have become 61 0D 0A 62 63: the first edit converts the old line break as
    // well.
    EXPECT_EQ(StoredHex(1), Hex("a\r\nbc"));
}

TEST_F(MemoPanel, EnterStartsANewLineCtrlTabATabAndTabMovesOn) {
    Build();
    QPlainTextEdit* e = memo->Editor();
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(State(), data::dsEdit);
    // Plain Tab leaves the memo, so a tab character needs Ctrl.
    QTest::keyClick(e, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(e, 'x');
    EXPECT_EQ(memo->Text(), "Tekst 1\r\n\tx");
    EXPECT_TRUE(memo->ChangedMark());
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_TRUE(other->Editor()->hasFocus());
    tables->Table()->Post();
    EXPECT_EQ(StoredHex(1), Hex("Tekst 1\r\n\tx"));
}

TEST_F(MemoPanel, EscapeShowsTheValueAndKeepsEditing) {
    Build();
    QTest::keyClicks(memo->Editor(), "zz");
    ASSERT_EQ(State(), data::dsEdit);
    ASSERT_NE(memo->Text(), "Tekst 1");
    QTest::keyClick(memo->Editor(), Qt::Key_Escape);
    EXPECT_EQ(memo->Text(), "Tekst 1");
    EXPECT_FALSE(memo->ChangedMark());
    // Escape takes back the text of this memo but not the edit of the row, where other fields may
    // have changed.
    EXPECT_EQ(State(), data::dsEdit);
}

TEST_F(MemoPanel, TooLongValueShowsTheCapacityMessageAndIsNeverWritten) {
    // "Tekst 1" has 7 characters, more than the capacity of 3.
    Build({}, 3);
    EXPECT_EQ(memo->Text(), "(Text exceeds memo capacity)");
    EXPECT_FALSE(memo->IsMemoLoaded());
    QTest::keyClick(memo->Editor(), 'x');
    QTest::keyClick(memo->Editor(), Qt::Key_Delete);
    // Neither a typed character nor Delete may begin an edit, as the memo holds the message and
    // not the value.
    EXPECT_EQ(State(), data::dsBrowse);
    EXPECT_EQ(memo->Text(), "(Text exceeds memo capacity)");

    edit->SetFocus();
    QTest::keyClick(edit->Editor(), 'N');
    ASSERT_EQ(State(), data::dsEdit);
    // The row is now being edited through the headline box, but the memo stays locked. Otherwise
    // Post could store the message in place of the value.
    EXPECT_TRUE(memo->Editor()->isReadOnly());
    tables->Table()->Post();
    EXPECT_EQ(StoredHex(1), Hex("Tekst 1"));
}

TEST_F(MemoPanel, ChangeOfTheFieldElsewhereShowsAtOnce) {
    Build();
    tables->Table()->Edit();
    tables->Table()->FieldByName("tekst").SetAsString("fra rutenettet");
    EXPECT_EQ(memo->Text(), "fra rutenettet");
    tables->Table()->Cancel();
    // Cancel brings the old value back into the memo without any key or focus change.
    EXPECT_EQ(memo->Text(), "Tekst 1");
}

}  // namespace
