// What the two detail editors share: the key classes, line breaks, reporting errors.
#include "controls/dbctrls.h"

#include <QKeyEvent>

#include "forms/errors.h"
#include "forms/forms.h"

namespace controls {

void ReportException(std::exception_ptr error) {
    if (forms::Application) forms::Application->HandleException(error);
    else forms::ShowErrorBox(error);
}

EditorKey ClassifyKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Escape: return EditorKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return alt ? EditorKey::Other : EditorKey::Enter;
    case Qt::Key_Tab: return ctrl && !alt && !shift ? EditorKey::TabChar : EditorKey::Other;
    case Qt::Key_Backspace: return alt ? EditorKey::Other : EditorKey::Editing;
    case Qt::Key_Delete: return EditorKey::Editing;
    case Qt::Key_Insert: return shift && !ctrl ? EditorKey::Editing : EditorKey::Other;
    case Qt::Key_V:
    case Qt::Key_X:
        if (ctrl && !alt) return EditorKey::Editing;
        break;
    default: break;
    }
    // Ctrl with letters gives control codes; Ctrl+Alt is AltGr and gives characters.
    if (ctrl && !alt) return EditorKey::Other;
    const QString text = event->text();
    if (text.isEmpty()) return EditorKey::Other;
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        if (code < 32 || code == 127 || (code >= 0x80 && code < 0xA0)) return EditorKey::Other;
    }
    return EditorKey::Character;
}

std::string LineBreaksToLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string LineBreaksToCrLf(const std::string& text) {
    const std::string lf = LineBreaksToLf(text);
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    for (const char c : lf) {
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

}  // namespace controls
