/*
 * Turns key, text, mouse and wheel requests into Qt events sent straight to a widget. Each request
 * is checked and its widget found at once, so a bad one throws before anything is sent; Deliver
 * then runs the sending from the event loop and answers through the reply function. Widgets are
 * held in QPointers, because one may be destroyed before or during that step. The held buttons and
 * the press grabber outlive a request, which lets separate press, move and release requests form
 * one drag.
 */
#include "automation/input.h"

#include <QApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <vector>

#include "automation/keynames.h"
#include "automation/request.h"
#include "automation/targets.h"
#include "forms/forms.h"

namespace automation {

namespace {

constexpr int kMaxTextLength = 4096;

// The buttons held down by earlier "mouse" requests, and the widget that took the press
// (it gets the moves and the release, as the pointer grab of a real press would give it).
Qt::MouseButtons heldButtons;
QPointer<QWidget> pressGrabber;

// Runs an input step from the event loop, where a real event would arrive. The reply goes
// out when the step is done, or as soon as the step opened a modal window (whose nested loop
// would otherwise hold the reply until the window closes).
void Deliver(std::function<void()> step, ReplyFn reply) {
    // The second timer is queued before the step runs. If the step returns normally, the flag is
    // already false when that timer fires, and it does nothing. If the step sits in the nested
    // loop of a modal window, the timer fires there with the flag still true and replies with the
    // window's title. The flag is shared because the timer can fire after this function has
    // returned.
    QTimer::singleShot(0, qApp, [step = std::move(step), reply]() {
        auto delivering = std::make_shared<bool>(true);
        QTimer::singleShot(0, qApp, [delivering, reply] {
            if (!*delivering) return;
            QJsonObject answer;
            if (QWidget* modal = QApplication::activeModalWidget())
                answer["modal"] = modal->windowTitle();
            reply(answer);
        });
        QJsonObject answer;
        try {
            step();
        } catch (...) {
            // An exception that a control let escape: shown as any event's would be.
            if (forms::Application) forms::Application->HandleException(std::current_exception());
            answer["exception"] = true;
        }
        *delivering = false;
        reply(answer);
    });
}

// Null means that the request has no "target": KeyRequest and TextRequest then follow the focus,
// while the mouse and wheel requests refuse.
QWidget* TargetFor(const QJsonObject& request) {
    const auto windowName = OptionalString(request, "window");
    QWidget* window = windowName ? FindWindow(*windowName) : nullptr;
    if (auto name = OptionalString(request, "target")) return FindTarget(*name, window);
    return nullptr;
}

// The widget that a user's keys reach now.
QWidget* FocusedReceiver() {
    // A modal window comes first, since events sent directly would not be stopped by Qt's modal
    // blocking.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return KeyReceiver(DefaultWindow());
}

void SendStroke(QPointer<QWidget> receiver, const KeyStroke& stroke) {
    if (!receiver) return;
    QKeyEvent press(QEvent::KeyPress, stroke.key, stroke.modifiers, stroke.text);
    QApplication::sendEvent(receiver, &press);
    // The press may have destroyed the widget, for instance by closing its window; then there is
    // nothing left to release.
    if (!receiver) return;
    QKeyEvent release(QEvent::KeyRelease, stroke.key, stroke.modifiers, stroke.text);
    QApplication::sendEvent(receiver, &release);
}

// Takes one string of names joined by "+" or a list of names; a missing or null field means no
// modifiers. Repeated names do no harm, as the flags are combined with or.
Qt::KeyboardModifiers ModifiersOf(const QJsonObject& request) {
    const QJsonValue value = request.value("modifiers");
    Qt::KeyboardModifiers modifiers;
    if (value.isUndefined() || value.isNull()) return modifiers;
    if (value.isString()) {
        for (const QString& m : value.toString().split(QLatin1Char('+'), Qt::SkipEmptyParts))
            modifiers |= ParseModifier(m);
        return modifiers;
    }
    if (!value.isArray()) throw RequestError(QStringLiteral("\"modifiers\" must be a string or a list"));
    for (const QJsonValue& m : value.toArray()) {
        if (!m.isString()) throw RequestError(QStringLiteral("\"modifiers\" must list names"));
        modifiers |= ParseModifier(m.toString());
    }
    return modifiers;
}

Qt::MouseButton ButtonOf(const QJsonObject& request) {
    const QString name = OptionalString(request, "button").value_or(QStringLiteral("left"));
    if (name == "left") return Qt::LeftButton;
    if (name == "right") return Qt::RightButton;
    if (name == "middle") return Qt::MiddleButton;
    throw RequestError(QStringLiteral("unknown button \"%1\" (left, right, middle)").arg(name));
}

// The deepest visible child of w at p (in w's coordinates), or w itself.
QWidget* WidgetAt(QWidget* w, QPoint p) {
    // childAt gives null where no visible child lies, also for a point outside w, so such a point
    // stays with w.
    QWidget* child = w->childAt(p);
    return child ? child : w;
}

// What the application does for a real press before delivering it: the first enabled widget
// from the pressed one up to its window that takes the focus by clicking gets it.
void FocusByClick(QWidget* pressed) {
    for (QWidget* w = pressed; w; w = w->parentWidget()) {
        // Testing the ClickFocus bit also accepts StrongFocus and WheelFocus, which contain it.
        // The climb ends at the window, so a click never moves the focus to a parent window.
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            if (!w->hasFocus()) w->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (w->isWindow()) break;
    }
}

void SendMouse(QEvent::Type type, QPointer<QWidget> receiver, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    if (!receiver) return;
    // Local positions are worked out at sending time, so they stay right if an earlier event moved
    // the widget.
    const QPointF local = receiver->mapFromGlobal(QPointF(global));
    const QPointF scene = receiver->window()->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, scene, QPointF(global), button, buttons, modifiers);
    QApplication::sendEvent(receiver, &event);
}

}  // namespace

void KeyRequest(const QJsonObject& request, ReplyFn reply) {
    const KeyStroke stroke = ParseKeyName(RequiredString(request, "key"));
    QWidget* target = TargetFor(request);
    if (target) CheckNotBlocked(target);
    // An explicit target takes the keys wherever the focus is; without one they go where a user's
    // typing would.
    QPointer<QWidget> receiver = target ? KeyReceiver(target) : FocusedReceiver();
    Deliver([receiver, stroke] { SendStroke(receiver, stroke); }, reply);
}

void TextRequest(const QJsonObject& request, ReplyFn reply) {
    const QString text = RequiredString(request, "text");
    if (text.size() > kMaxTextLength)
        throw RequestError(QStringLiteral("text longer than %1 characters").arg(kMaxTextLength));
    QWidget* target = TargetFor(request);
    if (target) CheckNotBlocked(target);
    QPointer<QWidget> receiver = target ? KeyReceiver(target) : FocusedReceiver();
    std::vector<KeyStroke> strokes;
    // Going by code points keeps a character outside the 16-bit range as one stroke instead of two
    // surrogates. All strokes are built before any is sent, so a refused character late in the
    // text leaves nothing half typed.
    for (uint code : text.toUcs4()) {
        if (code < 0x20 && code != '\n' && code != '\r' && code != '\t')
            throw RequestError(QStringLiteral("control characters cannot be typed; use \"key\""));
        strokes.push_back(StrokeForCharacter(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)));
    }
    Deliver(
        [receiver, strokes] {
            for (const KeyStroke& s : strokes) {
                // A stroke may destroy the receiver; the rest of the text is then dropped.
                if (!receiver) return;
                SendStroke(receiver, s);
            }
        },
        reply);
}

void MouseRequest(const QJsonObject& request, ReplyFn reply) {
    const QString action = RequiredString(request, "action");
    QWidget* target = TargetFor(request);
    if (!target) throw RequestError(QStringLiteral("missing \"target\""));
    const int x = RequiredInt(request, "x", -kMaxCoordinate, kMaxCoordinate);
    const int y = RequiredInt(request, "y", -kMaxCoordinate, kMaxCoordinate);
    const Qt::MouseButton button = ButtonOf(request);
    const Qt::KeyboardModifiers modifiers = ModifiersOf(request);
    if (action != "press" && action != "move" && action != "release" && action != "click" &&
        action != "doubleclick")
        throw RequestError(QStringLiteral(
            "unknown action \"%1\" (press, move, release, click, doubleclick)").arg(action));
    CheckNotBlocked(target);
    const QPoint global = target->mapToGlobal(QPoint(x, y));
    QPointer<QWidget> at = WidgetAt(target, QPoint(x, y));
    Deliver(
        [action, at, global, button, modifiers] {
            auto press = [&] {
                pressGrabber = at;
                // Set before sending, because a press event lists its own button among those held.
                heldButtons |= button;
                if (at) {
                    if (!at->window()->isActiveWindow()) at->window()->activateWindow();
                    FocusByClick(at);
                }
                SendMouse(QEvent::MouseButtonPress, at, global, button, heldButtons, modifiers);
            };
            auto release = [&] {
                // The receiver is picked before the grabber is cleared, so the widget that took
                // the press also gets the release. The grabber is let go only when no button
                // remains held.
                QPointer<QWidget> receiver = pressGrabber ? pressGrabber : at;
                heldButtons &= ~button;
                if (!heldButtons) pressGrabber = nullptr;
                SendMouse(QEvent::MouseButtonRelease, receiver, global, button, heldButtons,
                          modifiers);
            };
            if (action == "press") {
                press();
            } else if (action == "release") {
                release();
            } else if (action == "move") {
                // During a drag the grabber gets the moves, even when the pointer is over another
                // widget.
                QPointer<QWidget> receiver = heldButtons && pressGrabber ? pressGrabber : at;
                SendMouse(QEvent::MouseMove, receiver, global, Qt::NoButton, heldButtons, modifiers);
            } else {
                press();
                release();
                // A double click is press, release, double-click event, release. The second press
                // has its own event type, so the held state is set here by hand for the last
                // release to undo.
                if (action == "doubleclick") {
                    heldButtons |= button;
                    pressGrabber = at;
                    SendMouse(QEvent::MouseButtonDblClick, at, global, button, heldButtons,
                              modifiers);
                    release();
                }
            }
        },
        reply);
}

void WheelRequest(const QJsonObject& request, ReplyFn reply) {
    QWidget* target = TargetFor(request);
    if (!target) throw RequestError(QStringLiteral("missing \"target\""));
    // Without coordinates the wheel turns over the middle of the target.
    const int x = OptionalInt(request, "x", -kMaxCoordinate, kMaxCoordinate, target->width() / 2);
    const int y = OptionalInt(request, "y", -kMaxCoordinate, kMaxCoordinate, target->height() / 2);
    const int dx = OptionalInt(request, "dx", -12000, 12000, 0);
    const int dy = OptionalInt(request, "dy", -12000, 12000, 0);
    const Qt::KeyboardModifiers modifiers = ModifiersOf(request);
    CheckNotBlocked(target);
    const QPoint global = target->mapToGlobal(QPoint(x, y));
    QPointer<QWidget> at = WidgetAt(target, QPoint(x, y));
    Deliver(
        [at, global, dx, dy, modifiers] {
            if (!at) return;
            QWheelEvent event(at->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                              QPoint(dx, dy), heldButtons, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(at, &event);
        },
        reply);
}

}  // namespace automation
