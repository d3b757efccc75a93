// The delete confirmation box: its look and which answers let a deletion go ahead.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include "controls/confirm.h"
#include "support/modal_answer.h"

namespace {

using testsupport::AnswerNextModal;

// One way to answer the box: act receives the open box, and expected is what ConfirmDelete must
// then return.
struct Answer {
    const char* name;
    std::function<void(QWidget*)> act;
    bool expected;
};

TEST(ConfirmDeleteBox, OnlyOkLetsTheDeletionGoAhead) {
    const Answer answers[] = {
        {"OK", [](QWidget* m) { testsupport::PressButton(m, "OK"); }, true},
        {"Cancel", [](QWidget* m) { testsupport::PressButton(m, "Cancel"); }, false},
        {"Escape", [](QWidget* m) { testsupport::SendEscape(m); }, false},
        {"close", [](QWidget* m) { m->close(); }, false},
    };
    for (const Answer& a : answers) {
        // Arranged before the call, because ConfirmDelete does not return until the box is
        // answered.
        auto seen = AnswerNextModal(a.act);
        EXPECT_EQ(controls::ConfirmDelete(), a.expected) << a.name;
        // Shows that a box really appeared; without this, a false result could pass with nothing
        // asked.
        EXPECT_TRUE(seen->answered) << a.name;
    }
}

TEST(ConfirmDeleteBox, ShowsQuestionWithOkDefaultAndFocused) {
    QString okText, defaultText, focusText;
    QStringList buttons;
    QRect frame;
    // The look is read while the box is open, and Cancel is pressed last because that closes it.
    // The captured locals outlive the callback, since ConfirmDelete returns within this test.
    auto seen = AnswerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        if (box->defaultButton()) defaultText = box->defaultButton()->text();
        if (auto* f = qobject_cast<QAbstractButton*>(box->focusWidget())) focusText = f->text();
        frame = box->frameGeometry();
        testsupport::PressButton(modal, "Cancel");
    });
    controls::ConfirmDelete();
    ASSERT_TRUE(seen->answered);
    EXPECT_EQ(seen->caption, "Confirm");
    EXPECT_EQ(seen->text, "Delete record?");
    EXPECT_EQ(seen->icon, QMessageBox::Question);
    // Sorted because the order of the buttons depends on the platform's layout.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Cancel", "OK"}));
    EXPECT_EQ(defaultText, "OK");
    EXPECT_EQ(focusText, "OK");
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Allows two pixels in all, since the centre of an even-sized rectangle is rounded.
    EXPECT_LE((frame.center() - screenCentre).manhattanLength(), 2);
}

}  // namespace
