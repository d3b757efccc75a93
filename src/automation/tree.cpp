/*
 * Builds the JSON snapshot that answers the "tree" request. Tree walks the top-level windows and
 * WindowEntry describes each one: a form lists its components through ComponentEntry, other
 * windows list the plain widgets that PlainWidget recognises. Application data, the active and
 * modal captions and the focus name are added at the end. The snapshot only reads state and is
 * built in one go from live widgets, so it has to run on the GUI thread.
 */
#include "automation/tree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "automation/targets.h"
#include "automation/tree_components.h"
#include "forms/forms.h"

namespace automation {

namespace {

// Focus in a descendant counts too, so a composite widget reports it when its inner editor has the
// keys.
bool HoldsFocus(QWidget* w) {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus));
}

// A widget of a dialog or message box that is not a component: buttons, labels, boxes.
std::optional<QJsonObject> PlainWidget(QWidget* w, QWidget* window) {
    QJsonObject entry;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // The raw text, "&" marks included. FindTarget strips them, so a button listed as "&Yes"
        // is looked up as "Yes".
        entry["text"] = button->text();
        if (auto* push = qobject_cast<QPushButton*>(w)) entry["default"] = push->isDefault();
        if (button->isCheckable()) entry["checked"] = button->isChecked();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty()) return std::nullopt;  // icons and spacers
        entry["text"] = label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // What is typed into a password box never leaves the program.
        if (edit->echoMode() == QLineEdit::Normal) entry["text"] = edit->text();
        else entry["masked"] = true;
        entry["readOnly"] = edit->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        entry["text"] = plain->toPlainText();
        entry["readOnly"] = plain->isReadOnly();
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        entry["text"] = rich->toPlainText();
        entry["readOnly"] = rich->isReadOnly();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        entry["text"] = group->title();
    } else {
        // Containers and other unrecognised widgets get no entry of their own, but their children
        // still do, because findChildren goes down through all levels.
        return std::nullopt;
    }
    entry["name"] = w->objectName();
    entry["class"] = QString::fromLatin1(w->metaObject()->className());
    // mapTo needs window to be an ancestor of w, which holds because w comes from
    // window->findChildren.
    entry["geometry"] = RectJson(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    entry["visible"] = w->isVisible();
    entry["enabled"] = w->isEnabled();
    entry["focused"] = HoldsFocus(w);
    return entry;
}

QJsonObject WindowEntry(QWidget* window) {
    QJsonObject entry;
    forms::TControl* form = ControlOf(window);
    entry["name"] = WindowName(window);
    entry["class"] = form ? QString::fromLatin1(form->ClassName())
                          : QString::fromLatin1(window->metaObject()->className());
    entry["caption"] = window->windowTitle();
    // For a top-level window both rectangles are in screen coordinates; "frame" adds the title bar
    // and borders that "geometry" leaves out.
    entry["geometry"] = RectJson(window->geometry());
    entry["frame"] = RectJson(window->frameGeometry());
    entry["visible"] = window->isVisible();
    entry["modal"] = window->isModal();
    entry["active"] = window->isActiveWindow();
    entry["minimized"] = window->isMinimized();
    entry["maximized"] = window->isMaximized();
    // The test for a null main form matters: without it a program that has none would mark its
    // plain dialogs as main, since form is null for them too.
    entry["main"] = forms::Application && forms::Application->MainForm() &&
                    forms::Application->MainForm() == form;
    QJsonArray controls;
    if (form) {
        for (data::TComponent* c : form->Components()) controls.append(ComponentEntry(c, window));
    } else {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (auto plain = PlainWidget(w, window)) controls.append(*plain);
    }
    entry["controls"] = controls;
    return entry;
}

// Climbs from the focused widget to the nearest one that presents a component, so focus in an
// inner editor is reported under its control's name. Without such a parent the widget's object
// name is used, and without focus an empty string.
QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (forms::TControl* c = ControlOf(w)) return QString::fromStdString(c->Name());
    return focus ? focus->objectName() : QString();
}

}  // namespace

QJsonObject Tree() {
    QJsonObject tree;
    QJsonArray windows;
    for (QWidget* w : TopLevelWindows()) windows.append(WindowEntry(w));
    tree["windows"] = windows;
    QJsonObject app;
    if (forms::Application) {
        app["title"] = QString::fromStdString(forms::Application->Title());
        app["running"] = forms::Application->Running();
        QJsonArray owned;  // the application's own components (the main window among them)
        for (data::TComponent* c : forms::Application->Components())
            owned.append(QJsonObject{{"name", QString::fromStdString(c->Name())},
                                     {"class", QString::fromLatin1(c->ClassName())}});
        app["components"] = owned;
    }
    tree["application"] = app;
    // Both keys are left out when there is no such window; an empty string means that the window
    // exists but has no caption.
    if (QWidget* modal = QApplication::activeModalWidget()) tree["modal"] = modal->windowTitle();
    if (QWidget* active = QApplication::activeWindow()) tree["activeWindow"] = active->windowTitle();
    tree["focus"] = FocusName();
    return tree;
}

}  // namespace automation
