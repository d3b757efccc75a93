/*
 * Carries out the window requests: taking pictures, waiting for idle, closing, minimising,
 * restoring, raising a test exception and quitting. Input is checked at once, so a RequestError
 * reaches the caller before anything has changed. Actions on windows are then posted with a zero
 * timer and answered from there, which lets the handler return before the window reacts. Posted
 * work holds its window in a QPointer, so a window destroyed in between is skipped and the request
 * is still answered.
 */
#include "automation/window_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "automation/request.h"
#include "automation/targets.h"
#include "data/db_errors.h"
#include "data/sysutils.h"
#include "forms/forms.h"

namespace automation {

namespace {

constexpr int kIdleRounds = 3;

// Replies after `rounds` more passes of the event loop that found nothing else to do first.
void ReplyWhenIdle(int rounds, ReplyFn reply) {
    QTimer::singleShot(0, qApp, [rounds, reply] {
        if (rounds <= 1) return reply({});
        ReplyWhenIdle(rounds - 1, reply);
    });
}

// The empty reply says that close() has returned, not that the window is gone. A close handler
// that opens its own modal box holds the reply back until that box is finished.
void CloseLater(QWidget* window, ReplyFn reply) {
    QPointer<QWidget> target = window;
    QTimer::singleShot(0, qApp, [target, reply] {
        // As the window's close button does: the window decides (a modal box may refuse).
        if (target) target->close();
        reply({});
    });
}

}  // namespace

void GrabRequest(const QJsonObject& request, ReplyFn reply) {
    const QString path = RequiredString(request, "path");
    if (!QFileInfo(path).isAbsolute() || !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        throw RequestError(QStringLiteral("\"path\" must be an absolute path ending in .png"));
    const bool wholeScreen = OptionalBool(request, "screen", false);
    QPixmap picture;
    if (wholeScreen) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) throw RequestError(QStringLiteral("no screen"));
        picture = screen->grabWindow(0);
    } else {
        const auto spec = OptionalString(request, "window");
        QWidget* window = WindowFromSpec(spec ? &*spec : nullptr);
        // Renders the widget itself, so covering windows do not show and the frame is left out.
        // The reported size is in device pixels: at a scale of 2, a 400 wide window gives 800.
        picture = window->grab();
    }
    if (picture.isNull()) throw RequestError(QStringLiteral("nothing to grab"));
    if (!picture.save(path, "PNG"))
        throw RequestError(QStringLiteral("cannot write %1").arg(path));
    reply(QJsonObject{{"path", path}, {"width", picture.width()}, {"height", picture.height()}});
}

void IdleRequest(const QJsonObject&, ReplyFn reply) { ReplyWhenIdle(kIdleRounds, reply); }

void CloseRequest(const QJsonObject& request, ReplyFn reply) {
    const auto spec = OptionalString(request, "window");
    CloseLater(WindowFromSpec(spec ? &*spec : nullptr), reply);
}

// Only the minimised bit is added. A maximised window keeps its other bit, and since
// RestoreRequest clears just the minimised one, it comes back maximised.
void MinimizeRequest(const QJsonObject& request, ReplyFn reply) {
    const auto spec = OptionalString(request, "window");
    QPointer<QWidget> target = WindowFromSpec(spec ? &*spec : nullptr);
    QTimer::singleShot(0, qApp, [target, reply] {
        // As the window's minimise button does: the window system iconifies it.
        if (target) target->setWindowState(target->windowState() | Qt::WindowMinimized);
        reply({});
    });
}

void RestoreRequest(const QJsonObject& request, ReplyFn reply) {
    const auto spec = OptionalString(request, "window");
    forms::TForm* main = forms::Application ? forms::Application->MainForm() : nullptr;
    // Without a "window" field the main form is meant here, not DefaultWindow as for grab, close
    // and minimise. A name that matches nothing throws inside FindWindow.
    QPointer<QWidget> target = spec ? FindWindow(*spec) : main ? main->WidgetIfMade() : nullptr;
    if (!target) throw RequestError(QStringLiteral("there is no main window"));
    QTimer::singleShot(0, qApp, [target, reply] {
        // As the taskbar button does: the window comes back from the icon and is activated.
        if (target) {
            target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
            target->show();
            target->raise();
            target->activateWindow();
        }
        reply({});
    });
}

void RaiseRequest(const QJsonObject& request, ReplyFn reply) {
    const QString className = OptionalString(request, "class").value_or(QStringLiteral("Exception"));
    const std::string message = RequiredString(request, "message").toStdString();
    if (className != "Exception" && className != "EAbort" && className != "EDatabaseError")
        throw RequestError(QStringLiteral("\"class\" must be Exception, EAbort or EDatabaseError"));
    // Answered before the throw is queued, because no code after the throw could report success.
    // The class name is therefore checked above, while an error reply is still possible.
    reply({});
    // Nothing catches it on the way: it escapes this event as a fault of the program would.
    QTimer::singleShot(0, qApp, [className, message] {
        if (className == "EAbort") throw data::EAbort(message);
        if (className == "EDatabaseError") throw data::EDatabaseError(message);
        throw data::Exception(message);
    });
}

// Quitting is closing the main window, so the form can still refuse; the reply does not prove that
// the program is ending.
void QuitRequest(const QJsonObject&, ReplyFn reply) {
    forms::TForm* main = forms::Application ? forms::Application->MainForm() : nullptr;
    if (!main || !main->WidgetIfMade()) throw RequestError(QStringLiteral("there is no main window"));
    CloseLater(main->WidgetIfMade(), reply);
}

}  // namespace automation
