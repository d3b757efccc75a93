// The delete confirmation box.
#include "controls/confirm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace controls {

namespace {

// Can still be null when there is no screen at all, which is why the caller tests it.
QScreen* ScreenForBox() {
    if (QWidget* active = QApplication::activeWindow(); active && active->screen())
        return active->screen();
    return QGuiApplication::primaryScreen();
}

// A message box that places itself in the middle of the screen once its size is known.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (QScreen* screen = ScreenForBox()) {
            // Read after the base handler and with the frame, so the title bar counts in the
            // centring.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
};

}  // namespace

bool ConfirmDelete() {
    CentredBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                   QStringLiteral("Delete record?"), QMessageBox::NoButton);
    // The box is not a form, so this object name is what automation finds it by.
    box.setObjectName(QStringLiteral("ConfirmDeleteBox"));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    ok->setFocus();
    // Runs a nested event loop: timers, socket requests and data events go on while the box is
    // open.
    box.exec();
    // Escape and the close button report the escape button, so they give false here.
    return box.clickedButton() == ok;
}

}  // namespace controls
