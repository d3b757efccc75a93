/*
 * Turns key names such as "Ctrl+Delete", and single characters, into a KeyStroke: a Qt key, its
 * modifiers and the text it types. ParseKeyName splits off the modifiers for ParseModifier, then
 * looks up the rest in the table, as a single character through StrokeForCharacter, and last in
 * Qt's own key names. The modifiers are merged after that lookup, because they change the text and
 * sometimes the key. A name that can't be resolved raises RequestError, while StrokeForCharacter
 * reports failure as Key_unknown.
 */
#include "automation/keynames.h"

#include <QKeySequence>
#include <QStringList>

#include "automation/server.h"

namespace automation {

namespace {

struct NamedKey {
    const char* name;
    Qt::Key key;
    const char* text;
};

// The names Qt's own table spells otherwise, and the keys that type a control character.
const NamedKey kNamedKeys[] = {
    {"Return", Qt::Key_Return, "\r"},   {"Enter", Qt::Key_Enter, "\r"},
    {"Tab", Qt::Key_Tab, "\t"},         {"Backtab", Qt::Key_Backtab, ""},
    {"Escape", Qt::Key_Escape, "\x1b"}, {"Esc", Qt::Key_Escape, "\x1b"},
    {"Backspace", Qt::Key_Backspace, "\b"}, {"Space", Qt::Key_Space, " "},
    {"Delete", Qt::Key_Delete, "\x7f"}, {"Del", Qt::Key_Delete, "\x7f"},
    {"Insert", Qt::Key_Insert, ""},     {"Ins", Qt::Key_Insert, ""},
    {"PageUp", Qt::Key_PageUp, ""},     {"PgUp", Qt::Key_PageUp, ""},
    {"PageDown", Qt::Key_PageDown, ""}, {"PgDown", Qt::Key_PageDown, ""},
    {"Home", Qt::Key_Home, ""},         {"End", Qt::Key_End, ""},
    {"Left", Qt::Key_Left, ""},         {"Right", Qt::Key_Right, ""},
    {"Up", Qt::Key_Up, ""},             {"Down", Qt::Key_Down, ""},
    {"Plus", Qt::Key_Plus, "+"},        {"Minus", Qt::Key_Minus, "-"},
};

}  // namespace

// Case and surrounding blanks are ignored. An empty name, as the doubled "+" in "Ctrl++A"
// produces, is refused like an unknown one.
Qt::KeyboardModifier ParseModifier(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == "ctrl" || n == "control") return Qt::ControlModifier;
    if (n == "shift") return Qt::ShiftModifier;
    if (n == "alt") return Qt::AltModifier;
    if (n == "meta") return Qt::MetaModifier;
    throw RequestError(QStringLiteral("unknown modifier \"%1\"").arg(name));
}

KeyStroke StrokeForCharacter(const QString& character) {
    KeyStroke stroke;
    stroke.text = character;
    // toUcs4 joins a surrogate pair into one code point. An empty string gives 0 and ends as
    // Key_unknown.
    const uint code = character.isEmpty() ? 0 : character.toUcs4().value(0);
    if (code >= 'a' && code <= 'z') {
        // Qt's letter keys have the upper-case codes: 'c' is 99 - 97 + 65 = 67, which is Key_C.
        stroke.key = static_cast<Qt::Key>(code - 'a' + 'A');
    } else if (code >= 'A' && code <= 'Z') {
        stroke.key = static_cast<Qt::Key>(code);
        stroke.modifiers = Qt::ShiftModifier;
    } else if (code >= 0x20 && code < 0x7f) {
        stroke.key = static_cast<Qt::Key>(code);
    } else if (code == '\n' || code == '\r') {
        stroke.key = Qt::Key_Return;
        stroke.text = QStringLiteral("\r");
    } else if (code == '\t') {
        stroke.key = Qt::Key_Tab;
    } else if (code >= 0xa0 && code <= 0xff) {
        // Latin-1 letters: Qt's key codes are the upper-case code points.
        stroke.key = static_cast<Qt::Key>(QChar::toUpper(code));
    } else {
        // The text stays set, so a caller still has the character when no key matches it.
        stroke.key = Qt::Key_unknown;
    }
    return stroke;
}

KeyStroke ParseKeyName(const QString& name) {
    if (name.isEmpty() || name.size() > 64) throw RequestError(QStringLiteral("bad key name"));
    // The key is after the last "+" ("Ctrl++" is Ctrl with the plus key).
    QString keyPart = name;
    Qt::KeyboardModifiers modifiers;
    // Starting at the second-last character keeps a final "+" as the key: for "Ctrl++" the search
    // starts at index 4, finds the separator there and leaves "+" behind it. For a lone "+" the
    // start would be -1, which Qt takes as the last character, hence the size check below.
    int plus = name.lastIndexOf(QLatin1Char('+'), name.size() - 2);
    if (name.size() > 1 && plus >= 0) {
        keyPart = name.mid(plus + 1);
        for (const QString& m : name.left(plus).split(QLatin1Char('+'))) modifiers |= ParseModifier(m);
    }
    KeyStroke stroke;
    bool found = false;
    for (const NamedKey& k : kNamedKeys) {
        if (!keyPart.compare(QLatin1String(k.name), Qt::CaseInsensitive)) {
            stroke.key = k.key;
            stroke.text = QString::fromLatin1(k.text);
            found = true;
            break;
        }
    }
    if (!found && keyPart.size() == 1) {
        stroke = StrokeForCharacter(keyPart);
        // A letter named alone stands for the key: "A" types "a", "Shift+A" types "A".
        if (keyPart[0].isLetter()) {
            // StrokeForCharacter gives "A" a Shift of its own. Left in place, it would turn
            // "Ctrl+A" into Ctrl+Shift+A.
            stroke.modifiers = {};
            stroke.text = keyPart.toLower();
        }
        found = stroke.key != Qt::Key_unknown;
    }
    if (!found) {
        const QKeySequence seq = QKeySequence::fromString(keyPart, QKeySequence::PortableText);
        // Names such as "F2" end up here. Sequences of several keys are refused, and so are
        // modifiers, which were split off above.
        if (seq.count() == 1 && seq[0].keyboardModifiers() == Qt::NoModifier &&
            seq[0].key() != Qt::Key_unknown) {
            stroke.key = seq[0].key();
            found = true;
        }
    }
    if (!found) throw RequestError(QStringLiteral("unknown key \"%1\"").arg(name));
    stroke.modifiers |= modifiers;
    if (stroke.modifiers & Qt::ShiftModifier) stroke.text = stroke.text.toUpper();
    // A shortcut types nothing: "Ctrl+A" keeps Key_A but loses its "a". This needs the merged
    // modifiers from above.
    if (stroke.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        stroke.text.clear();
    if (stroke.key == Qt::Key_Tab && (stroke.modifiers & Qt::ShiftModifier)) {
        stroke.key = Qt::Key_Backtab;  // what the window system reports for Shift+Tab
        stroke.text.clear();
    }
    return stroke;
}

}  // namespace automation
