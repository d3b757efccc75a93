// The error box, the failed-start report and the last-resort report as message boxes.
#include "forms/errors.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <vector>

#include "forms/forms.h"

namespace forms {

namespace {

// Null means real boxes. While it is set, RunBox returns before touching any widget, so reports
// can be raised without a QApplication.
ReportHook reportHook = nullptr;

// False for a plain QCoreApplication too, not only for no application object; in both cases
// creating a widget would abort the program.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Runs a message box with OK; the program's other top-level windows are disabled meanwhile.
void RunBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text,
            Qt::WindowModality modality) {
    if (reportHook) {
        reportHook(caption, text);
        return;
    }
    // A failure before the application object exists still leaves a trace on stderr.
    if (!HaveWidgets()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    // exec() runs a nested event loop in which windows can be deleted; a QPointer then turns null
    // instead of dangling.
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    // Disabling a window takes the focus from its controls; it goes back after the box.
    QPointer<QWidget> previousFocus = QApplication::focusWidget();
    std::vector<QPointer<QWidget>> disabled;
    // Only windows that are enabled now are recorded, so one that was disabled before the box
    // stays disabled after it. The box itself is created after this loop and so is not caught by
    // it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isEnabled() && window->windowType() != Qt::Desktop) {
            window->setEnabled(false);
            disabled.emplace_back(window);
        }
    }
    {
        QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.setWindowModality(modality);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        if (previouslyActive) box.setScreen(previouslyActive->screen());  // its monitor
        box.exec();
    }
    // The windows are enabled before the activation below, since a disabled window cannot give its
    // controls the focus.
    for (const QPointer<QWidget>& window : disabled)
        if (window) window->setEnabled(true);
    if (previouslyActive) {
        previouslyActive->activateWindow();
        if (previousFocus && previousFocus->window() == previouslyActive)
            previousFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

std::string ApplicationTitle() { return Application ? Application->Title() : std::string(); }

}  // namespace

QEvent::Type CancelModeEventType() {
    // Registered once, on the first call; later calls return the same number, so handlers can
    // compare against it.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void CancelMouseCapture() {
    if (!HaveWidgets()) return;
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        QEvent cancel(CancelModeEventType());
        QCoreApplication::sendEvent(grabber, &cancel);
        // The handler may have released the capture or deleted the widget, so the pointer is
        // compared before it is used.
        if (QWidget::mouseGrabber() == grabber) grabber->releaseMouse();
    } else if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // A press without an explicit grab (a splitter or column drag): tell the widget under it.
        if (QWidget* under = QApplication::widgetAt(QCursor::pos())) {
            QEvent cancel(CancelModeEventType());
            QCoreApplication::sendEvent(under, &cancel);
        }
    }
}

void ShowErrorBox(const data::Exception& e) {
    // Comes before the EAbort test, so a silent abort ends a running drag as well.
    CancelMouseCapture();
    if (dynamic_cast<const data::EAbort*>(&e)) return;
    RunBox(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(e.Message()),
           Qt::ApplicationModal);
}

void ShowErrorBox(std::exception_ptr e) {
    if (!e) return;
    // Rethrowing recovers the thrown type. Catching by reference keeps the dynamic type, so an
    // EAbort still shows nothing.
    try {
        std::rethrow_exception(e);
    } catch (const data::Exception& ex) {
        ShowErrorBox(ex);
    } catch (const std::exception& ex) {
        ShowErrorBox(data::Exception(ex.what()));
    } catch (...) {
        ShowErrorBox(data::Exception("Unknown failure"));
    }
}

void ShowFailedStartReport(std::exception_ptr e) {
    RunBox(QMessageBox::Critical, "Application Error", FailedStartText(e), Qt::ApplicationModal);
}

void ShowLastResortReport(const void* address) {
    RunBox(QMessageBox::NoIcon, "Error", LastResortText(address), Qt::ApplicationModal);
}

void SetReportHook(ReportHook hook) { reportHook = hook; }

}  // namespace forms
