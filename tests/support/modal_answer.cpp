/*
 * Answers a modal widget from inside the event loop that the widget itself runs. AnswerNextModal
 * notes the modal already open and starts a timer; Poll then rearms itself until a different one
 * is active, records it in the shared ModalSeen and runs the action. The answer must be armed
 * before the call that opens the modal, as that call usually blocks until the modal ends.
 */
#include "support/modal_answer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace testsupport {

namespace {

// With kMaxPolls this gives a wait of about 30 seconds (3000 times 10 ms).
constexpr int kPollIntervalMs = 10;
constexpr int kMaxPolls = 3000;  // gives up after a while so a broken test ends

QString WithoutMnemonics(QString text) {
    text.remove(QLatin1Char('&'));
    return text;
}

void Poll(QPointer<QWidget> alreadyOpen, std::function<void(QWidget*)> action,
          std::shared_ptr<ModalSeen> seen, int pollsLeft) {
    QWidget* modal = QApplication::activeModalWidget();
    // The QPointer turns null when the old modal is destroyed, so a new widget at the same address
    // is not mistaken for it.
    if (modal && modal != alreadyOpen.data()) {
        // The record is filled before the action runs, since ending the modal may also delete it.
        seen->answered = true;
        seen->caption = modal->windowTitle();
        seen->className = QString::fromLatin1(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen->text = box->text();
            seen->icon = box->icon();
        }
        action(modal);
        return;
    }
    if (pollsLeft <= 0) {
        ADD_FAILURE() << "no modal widget appeared to be answered";
        return;
    }
    QTimer::singleShot(kPollIntervalMs, qApp,
                       [=] { Poll(alreadyOpen, action, seen, pollsLeft - 1); });
}

}  // namespace

std::shared_ptr<ModalSeen> AnswerNextModal(std::function<void(QWidget* modal)> action) {
    auto seen = std::make_shared<ModalSeen>();
    QPointer<QWidget> alreadyOpen = QApplication::activeModalWidget();
    QTimer::singleShot(0, qApp, [=] { Poll(alreadyOpen, action, seen, kMaxPolls); });
    return seen;
}

std::shared_ptr<ModalSeen> PressOnNextModal(const QString& buttonText) {
    return AnswerNextModal([buttonText](QWidget* modal) { PressButton(modal, buttonText); });
}

std::shared_ptr<ModalSeen> EscapeNextModal() {
    return AnswerNextModal([](QWidget* modal) { SendEscape(modal); });
}

void PressButton(QWidget* modal, const QString& buttonText) {
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (WithoutMnemonics(button->text()) == buttonText) {
            // click() does nothing on a disabled button and would leave the modal open, so this
            // path goes on to the Escape below.
            if (!button->isEnabled()) {
                ADD_FAILURE() << "button is disabled: " << buttonText.toStdString();
                break;
            }
            button->click();
            return;
        }
    }
    if (!modal->findChildren<QAbstractButton*>().isEmpty())
        ADD_FAILURE() << "no usable button " << buttonText.toStdString() << " in the modal widget";
    SendEscape(modal);  // end it all the same
}

void SendEscape(QWidget* modal) {
    // A key that the focus widget ignores passes up through its parents to the dialog.
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

}  // namespace testsupport
