#include "automation/window_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "automation/request.h"
#include "automation/targets.h"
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

void QuitRequest(const QJsonObject&, ReplyFn reply) {
    forms::TForm* main = forms::Application ? forms::Application->MainForm() : nullptr;
    if (!main || !main->WidgetIfMade()) throw RequestError(QStringLiteral("there is no main window"));
    CloseLater(main->WidgetIfMade(), reply);
}

}  // namespace automation
