// Finding the program's windows and controls by the names a script uses.
#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

#include "forms/controls.h"

namespace automation {

// Every top-level window of the program (tool tips and menus left out), the main window first.
std::vector<QWidget*> TopLevelWindows();
// The component presented by exactly this widget, or nullptr.
forms::TControl* ControlOf(QWidget* widget);
// A window's name: its form's component name, else its object name.
QString WindowName(QWidget* window);

// A window by component name, object name or caption; throws RequestError when none.
QWidget* FindWindow(const QString& spec);
// The window that a user's keys would reach: the open modal box, else the active window,
// else the main window; throws RequestError when there is none.
QWidget* DefaultWindow();
// A window from the request's optional "window" field, else DefaultWindow().
QWidget* WindowFromSpec(const QString* spec);

// A control's widget by component name (case-insensitive), else a widget by object name, else
// a button by its text ("&" marks left out); within one window when given. Throws when none.
QWidget* FindTarget(const QString& name, QWidget* window);
// The widget that takes the keys sent to w: the focused widget inside it, else its focus proxy.
QWidget* KeyReceiver(QWidget* w);
// Throws when a modal window other than the one holding w would keep a user's input from w.
void CheckNotBlocked(QWidget* w);

// Geometry as {"x","y","w","h"}.
QJsonObject RectJson(const QRect& rect);

}  // namespace automation
