// Answers modal boxes and dialogs from a test: a timer watches for the next modal widget
// (QApplication::activeModalWidget) that was not open when the answer was armed, and acts
// on it. A box is never left to block a test.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace testsupport {

// What the answered box showed, filled in when it was answered.
struct ModalSeen {
    bool answered = false;
    QString caption;    // windowTitle()
    QString text;       // a QMessageBox's text, else empty
    QString className;  // the widget's class, e.g. "QMessageBox"
    int icon = -1;      // a QMessageBox's icon (QMessageBox::Icon), else -1
};

// Runs `action` on the next modal widget to appear. The action may type into the widget
// and must end it (press a button, send Escape). Returns what was seen.
std::shared_ptr<ModalSeen> AnswerNextModal(std::function<void(QWidget* modal)> action);

// Presses the button whose text, without the "&" marks, is `buttonText` (e.g. "OK").
std::shared_ptr<ModalSeen> PressOnNextModal(const QString& buttonText);

// Sends Escape to the next modal widget.
std::shared_ptr<ModalSeen> EscapeNextModal();

// Helpers for actions.
void PressButton(QWidget* modal, const QString& buttonText);  // fails the test if missing
void SendEscape(QWidget* modal);

}  // namespace testsupport
