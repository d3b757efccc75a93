/*
 * Runs the login and password dialogs as real Qt widgets and checks the pointer shapes shown
 * during database calls. A modal dialog blocks its caller, so the tests register an answer first
 * and then call the function that opens the dialog; results are checked once it returns. A fake
 * store records password calls as text, so their order can be compared. The pointer tests read
 * Qt's override cursor, which the whole application shares, and end with it removed. Their time
 * comes from a counter and from ticks sent by hand.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include "controls/dbdialogs.h"
#include "data/db_errors.h"
#include "data/fake_table.h"
#include "support/modal_answer.h"

namespace {

using controls::TLoginDialog;
using controls::TPasswordDialog;

TEST(LoginDialog, OkReturnsTheTypedUserNameAndPassword) {
    // user goes in as the name to show and comes back as the name typed.
    std::string user = "sysdba", password;
    auto seen = testsupport::AnswerNextModal([](QWidget* modal) {
        // The cast is unchecked, so the next modal window has to be the login dialog.
        auto* dialog = static_cast<TLoginDialog*>(modal);
        EXPECT_EQ(dialog->size(), QSize(273, 147));
        EXPECT_EQ(dialog->DatabaseName->text(), "Drukomel");
        EXPECT_EQ(dialog->UserName->text(), "sysdba");
        EXPECT_EQ(dialog->focusWidget(), dialog->Password);  // a user name is given
        EXPECT_EQ(dialog->Password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->UserName->maxLength(), 31);
        EXPECT_EQ(dialog->Password->maxLength(), 31);
        EXPECT_TRUE(dialog->OKButton->isDefault());
        dialog->UserName->setText("bob");
        QTest::keyClicks(dialog->Password, "s3cret");
        QTest::keyClick(dialog->Password, Qt::Key_Return);  // Enter is OK
    });
    // Returns after the answer above has closed the dialog.
    EXPECT_TRUE(controls::LoginDialog("Drukomel", user, password));
    EXPECT_TRUE(seen->answered);
    EXPECT_EQ(seen->caption, "Database Login");
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "s3cret");
}

TEST(LoginDialog, CancelAndEscapeReturnNothing) {
    for (const bool viaEscape : {false, true}) {
        std::string user = "sysdba", password = "unchanged";
        testsupport::AnswerNextModal([viaEscape](QWidget* modal) {
            auto* dialog = static_cast<TLoginDialog*>(modal);
            // Typed before the dialog is left, so that a password copied out in spite of Cancel
            // would show.
            dialog->Password->setText("typed");
            if (viaEscape)
                testsupport::SendEscape(modal);
            else
                testsupport::PressButton(modal, "Cancel");
        });
        EXPECT_FALSE(controls::LoginDialog("Drukomel", user, password));
        EXPECT_EQ(user, "sysdba");
        EXPECT_EQ(password, "unchanged");
    }
}

TEST(LoginDialog, FocusStartsOnUserNameWhenItIsEmpty) {
    TLoginDialog dialog("Drukomel", "");
    EXPECT_EQ(dialog.focusWidget(), dialog.UserName);
    TLoginDialog named("Drukomel", "anne");
    EXPECT_EQ(named.focusWidget(), named.Password);
    // A database name too long for the panel is cut to the panel's width less 5.
    TLoginDialog longName(std::string(200, 'W'), "anne");
    EXPECT_EQ(longName.DatabaseName->x() + longName.DatabaseName->width(), 257 - 5);
}

// Keeps the calls of all three kinds in one list, so that their order shows too.
struct FakeStore : controls::PasswordStore {
    std::vector<std::string> calls;
    void AddPassword(const std::string& p) override { calls.push_back("add " + p); }
    void RemovePassword(const std::string& p) override { calls.push_back("remove " + p); }
    void RemoveAllPasswords() override { calls.push_back("remove all"); }
};

TEST(PasswordDialog, ButtonsFollowTheBoxAndAddedPasswords) {
    FakeStore store;
    TPasswordDialog dialog(store);
    EXPECT_EQ(dialog.size(), QSize(273, 132));
    EXPECT_EQ(dialog.windowTitle(), "Enter password");
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit);
    // Reads the buttons anew at each call, in the order Add, Remove, Remove all, OK.
    auto enabled = [&] {
        return std::vector<bool>{dialog.AddButton->isEnabled(), dialog.RemoveButton->isEnabled(),
                                 dialog.RemoveAllButton->isEnabled(), dialog.OKButton->isEnabled()};
    };
    // Remove all needs no typed text, so it is on from the start. The other three wait for some.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, false}));
    QTest::keyClicks(dialog.Edit, "a");
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
    QTest::keyClick(dialog.Edit, Qt::Key_Backspace);
    // Emptying the box turns the three buttons off again, so they follow the present text and not
    // the fact that something was typed.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, false}));

    QTest::keyClicks(dialog.Edit, "old");
    dialog.RemoveButton->click();
    EXPECT_TRUE(dialog.Edit->text().isEmpty());
    EXPECT_FALSE(dialog.OKButton->isEnabled());  // removing adds nothing

    QTest::keyClicks(dialog.Edit, "pw1");
    dialog.AddButton->click();
    EXPECT_TRUE(dialog.Edit->text().isEmpty());
    // An added password keeps OK on although the box is empty, since there is now something to
    // confirm.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true}));  // OK: one was added
    dialog.RemoveAllButton->click();
    // The "a" typed and erased at the start has left no call.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"remove old", "add pw1", "remove all"}));
}

TEST(PasswordDialog, OkAddsTheTypedPasswordAndCancelAddsNothing) {
    FakeStore store;
    testsupport::AnswerNextModal([](QWidget* modal) {
        auto* dialog = static_cast<TPasswordDialog*>(modal);
        QTest::keyClicks(dialog->Edit, "first");
        dialog->AddButton->click();
        QTest::keyClicks(dialog->Edit, "second");
        // The box still holds "second", so OK adds it before closing. "first" was stored earlier
        // by the Add button.
        testsupport::PressButton(modal, "OK");
    });
    EXPECT_TRUE(controls::PasswordDialog(store));
    EXPECT_EQ(store.calls, (std::vector<std::string>{"add first", "add second"}));

    FakeStore untouched;
    testsupport::AnswerNextModal([](QWidget* modal) {
        QTest::keyClicks(static_cast<TPasswordDialog*>(modal)->Edit, "typed");
        testsupport::SendEscape(modal);
    });
    EXPECT_FALSE(controls::PasswordDialog(untouched));
    // Text left in the box is dropped on Escape.
    EXPECT_TRUE(untouched.calls.empty());
}

TEST(UserInterface, PointerShapesUseTheOverrideCursor) {
    using Pointer = data::TUserInterface::Pointer;
    controls::QtUserInterface ui;
    ui.SetPointer(Pointer::HourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.SetPointer(Pointer::SqlWait);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(ui.CurrentPointer(), Pointer::SqlWait);
    ui.SetPointer(Pointer::Default);
    // Two shapes were set, and a single Default has to leave nothing on Qt's stack of override
    // cursors.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A tick of the pointer timer as the message loop delivers it, without waiting for it.
void Tick(QTimer* timer) {
    // The event carries the timer's own id, as QTimer ignores others.
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

TEST(UserInterface, SqlWaitPointerEndsAtATickOfTheQtTimer) {
    using Pointer = data::TUserInterface::Pointer;
    // The clock stands still until the test changes now, so the result doesn't depend on the speed
    // of the machine.
    struct SteppedUi : controls::QtUserInterface {
        std::int64_t now = 0;
        std::int64_t ClockMs() const override { return now; }
    } ui;
    data::SetUserInterface(&ui);
    // The wrapper turns the pointer to SqlWait when a row is fetched. Two rows are enough for the
    // two getNext calls in this test.
    auto cursor = data::MarkServerCalls(std::make_unique<fake::FakeCursor>(2));
    engine::Row row;
    cursor->getNext(row);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QTimer* timer = ui.PointerTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), data::SqlWaitMs);

    // The fetch was at 0. A tick at exactly 50 keeps the pointer and one at 51 ends it, so the
    // limit itself still counts as waiting.
    ui.now = 50;
    Tick(timer);
    EXPECT_EQ(ui.CurrentPointer(), Pointer::SqlWait);
    ui.now = 51;
    Tick(timer);
    EXPECT_EQ(ui.CurrentPointer(), Pointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(timer->isActive());

    // An engine error puts the pointer back before its tick.
    cursor->getNext(row);
    EXPECT_THROW(data::Check(engine::kRowGone), data::EDBEngineError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // ui is a local object, so it is taken out of the global place before it is destroyed. This
    // also stops the timer that the second fetch had started.
    data::SetUserInterface(nullptr);
    EXPECT_FALSE(timer->isActive());
}

}  // namespace
