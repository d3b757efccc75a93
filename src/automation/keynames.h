// Key names as scripts write them: "Ctrl+Delete", "Shift+Tab", "F2", "Return", "A".
#pragma once

#include <QString>
#include <Qt>

namespace automation {

struct KeyStroke {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    QString text;  // what the key types ("" for keys that type nothing)
};

// Throws RequestError for a name it does not know.
KeyStroke ParseKeyName(const QString& name);
// The stroke that types one character (a letter, digit or any other printable character).
KeyStroke StrokeForCharacter(const QString& character);
// Modifier names: "Ctrl", "Shift", "Alt", "Meta"; throws for others.
Qt::KeyboardModifier ParseModifier(const QString& name);

}  // namespace automation
