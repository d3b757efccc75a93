/*
 * Turns the names a script sends into live widgets and throws RequestError when nothing fits.
 * Window lookups walk the list from TopLevelWindows, while control lookups go through
 * FindInWindow, which tries components, then object names, then button texts. ControlOf links a
 * widget to its component and so decides whether a window is treated as a form or as a plain Qt
 * dialog. Nothing is cached: Qt and the forms application are asked afresh, so a returned pointer
 * is good only as long as its widget lives.
 */
#include "automation/targets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>

#include "automation/server.h"
#include "forms/forms.h"

namespace automation {

namespace {

bool IsProgramWindow(QWidget* w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && type != Qt::Desktop;
}

// Null before the application object or its main form exists, and while that form has no widget
// yet, so callers test the result.
QWidget* MainWindowWidget() {
    if (!forms::Application || !forms::Application->MainForm()) return nullptr;
    return forms::Application->MainForm()->WidgetIfMade();
}

QString PlainButtonText(const QAbstractButton* button) {
    QString text = button->text();
    // A doubled "&&" is parked as \x01 while the single marks are removed, then comes back as one
    // "&": "&Save && Close" gives "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QWidget* FindInWindow(const QString& name, QWidget* window) {
    // Components first: the controls of a form by their names.
    if (forms::TControl* form = ControlOf(window)) {
        for (data::TComponent* c : form->Components()) {
            if (!QString::fromStdString(c->Name()).compare(name, Qt::CaseInsensitive)) {
                auto* control = dynamic_cast<forms::TControl*>(c);
                // A component of the right name ends the search even when it cannot be used, so
                // the script learns the reason instead of getting some other widget.
                if (!control)
                    throw RequestError(QStringLiteral("%1 is not a control").arg(name));
                if (QWidget* w = control->WidgetIfMade()) return w;
                throw RequestError(QStringLiteral("%1 has no window yet").arg(name));
            }
        }
    }
    // Object names are compared with case, unlike component names. The window is tested by itself
    // because findChild looks only at descendants.
    if (window->objectName() == name) return window;
    if (auto* w = window->findChild<QWidget*>(name)) return w;
    for (auto* button : window->findChildren<QAbstractButton*>())
        if (PlainButtonText(button) == name && button->isVisible()) return button;
    return nullptr;
}

}  // namespace

std::vector<QWidget*> TopLevelWindows() {
    std::vector<QWidget*> windows;
    QWidget* main = MainWindowWidget();
    if (main) windows.push_back(main);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && IsProgramWindow(w)) windows.push_back(w);
    return windows;
}

forms::TControl* ControlOf(QWidget* widget) {
    forms::TControl* control = widget ? forms::ControlFromWidget(widget) : nullptr;
    return control && control->WidgetIfMade() == widget ? control : nullptr;
}

QString WindowName(QWidget* window) {
    if (forms::TControl* form = ControlOf(window)) return QString::fromStdString(form->Name());
    return window->objectName();
}

QWidget* FindWindow(const QString& spec) {
    const auto windows = TopLevelWindows();
    // Two passes, so a window whose name matches wins over an earlier one that merely has that
    // caption. Names ignore case; captions must match exactly.
    for (QWidget* w : windows)
        if (!WindowName(w).compare(spec, Qt::CaseInsensitive)) return w;
    for (QWidget* w : windows)
        if (w->windowTitle() == spec) return w;
    throw RequestError(QStringLiteral("no window \"%1\"").arg(spec));
}

QWidget* DefaultWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* main = MainWindowWidget(); main && main->isVisible()) return main;
    for (QWidget* w : TopLevelWindows())
        if (w->isVisible()) return w;
    throw RequestError(QStringLiteral("no window is open"));
}

QWidget* WindowFromSpec(const QString* spec) { return spec ? FindWindow(*spec) : DefaultWindow(); }

QWidget* FindTarget(const QString& name, QWidget* window) {
    if (name.isEmpty()) throw RequestError(QStringLiteral("empty target name"));
    if (window) {
        if (QWidget* w = FindInWindow(name, window)) return w;
        throw RequestError(QStringLiteral("no control \"%1\" in window \"%2\"")
                               .arg(name, window->windowTitle()));
    }
    // The window the user works in is searched first, so "OK" means the open box's button.
    std::vector<QWidget*> order;
    if (QWidget* modal = QApplication::activeModalWidget()) order.push_back(modal);
    for (QWidget* w : TopLevelWindows()) order.push_back(w);
    // A throw from FindInWindow also ends this loop: if an early window has the named component
    // but no widget for it, later windows are not tried. The modal window may be searched twice,
    // which changes nothing.
    for (QWidget* w : order)
        if (QWidget* found = FindInWindow(name, w)) return found;
    throw RequestError(QStringLiteral("no control \"%1\"").arg(name));
}

QWidget* KeyReceiver(QWidget* w) {
    QWidget* focus = QApplication::focusWidget();
    // Existing focus inside w wins over the proxy, so keys sent to a form reach the editor being
    // typed in.
    if (focus && (focus == w || w->isAncestorOf(focus))) return focus;
    while (w->focusProxy()) w = w->focusProxy();
    return w;
}

void CheckNotBlocked(QWidget* w) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (w->window() == modal || modal->isAncestorOf(w)) return;
    throw RequestError(QStringLiteral("blocked by the modal window \"%1\"").arg(modal->windowTitle()));
}

QJsonObject RectJson(const QRect& rect) {
    return QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

}  // namespace automation
