// What the two detail editors share: the field binding, the key classes, line breaks,
// reporting errors.
#include "controls/dbctrls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "controls/stdctrls.h"
#include "forms/errors.h"
#include "forms/forms.h"

namespace controls {

void ReportException(std::exception_ptr error) {
    if (forms::Application) forms::Application->HandleException(error);
    else forms::ShowErrorBox(error);
}

// Sorts a key press by what it would do to the text. The named keys come first because the general
// Ctrl test further down would otherwise turn Ctrl+V and Ctrl+X into Other.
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
    // Shift+Insert pastes and so changes the text; plain Insert and Ctrl+Insert (copy) do not.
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
        // Refuses control codes below 32, DEL and the range 0x80 to 0x9F; a no-break space (0xA0)
        // still counts as a character.
        if (code < 32 || code == 127 || (code >= 0x80 && code < 0xA0)) return EditorKey::Other;
    }
    return EditorKey::Character;
}

// Takes CR LF, a lone CR and a lone LF each as one break: "a\r\nb\rc" becomes "a\nb\nc".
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
    // Reducing to LF first keeps existing pairs from being doubled: "a\r\nb\n" gives "a\r\nb\r\n",
    // not "a\r\r\nb\r\n".
    const std::string lf = LineBreaksToLf(text);
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    for (const char c : lf) {
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

// Switching to another window or opening a popup menu takes the focus only for a time, so neither
// counts as leaving.
bool LeavesEditor(const QFocusEvent* event) {
    return event->reason() != Qt::ActiveWindowFocusReason &&
           event->reason() != Qt::PopupFocusReason;
}

TDBFieldControl::TDBFieldControl(data::TComponent* owner) : forms::TWinControl(owner) {
    SetColor(forms::clWindow);
    SetTabStop(true);
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnEditingChange = [this] { EditingChange(); };
    link_.OnUpdateData = [this] { UpdateData(); };
    link_.OnActiveChange = [this] {
        DataChange();
        EditingChange();
    };
    link_.OnFocusRequest = [this] { return FocusRequest(); };
}

// The callbacks go before the data source is detached. The derived editor is already destroyed at
// this point, so a notification from the detach would run on a half-gone object.
TDBFieldControl::~TDBFieldControl() {
    link_.OnDataChange = nullptr;
    link_.OnEditingChange = nullptr;
    link_.OnUpdateData = nullptr;
    link_.OnActiveChange = nullptr;
    link_.OnFocusRequest = nullptr;
    link_.SetDataSource(nullptr);
}

void TDBFieldControl::SyncWidget() {
    forms::TWinControl::SyncWidget();
    if (QWidget* w = WidgetIfMade()) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, forms::ToQColor(Color()));
        pal.setColor(QPalette::Text, forms::ToQColor(Font().Color));
        w->setPalette(pal);
    }
}

void TDBFieldControl::SetReadOnly(bool on) {
    link_.SetReadOnly(on);
    EditingChange();
}

void TDBFieldControl::SetName(const std::string& name) {
    forms::TWinControl::SetName(name);
    link_.ControlName = name;
}

bool TDBFieldControl::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "DataField")) {
        std::string field;
        if (!PropAsString(value, field)) return false;
        SetDataField(field);
        return true;
    }
    // Only the form of the value is checked here; the link itself is made in ResolveReference,
    // once the named component is at hand.
    if (data::SameText(name, "DataSource")) return std::holds_alternative<data::PropIdent>(value);
    if (data::SameText(name, "ReadOnly")) {
        bool on = false;
        if (!PropAsBool(value, on)) return false;
        SetReadOnly(on);
        return true;
    }
    return forms::TWinControl::SetProperty(name, value);
}

bool TDBFieldControl::ResolveReference(const std::string& name, data::TComponent* target) {
    if (!data::SameText(name, "DataSource"))
        return forms::TWinControl::ResolveReference(name, target);
    auto* source = dynamic_cast<data::TDataSource*>(target);
    // A null target is accepted and detaches the control; a component of another type is refused
    // and the present source stays.
    if (target && !source) return false;
    SetDataSource(source);
    return true;
}

void TDBFieldControl::Notification(data::TComponent* component, bool removing) {
    forms::TWinControl::Notification(component, removing);
    // Lets go of a data source that is being removed, so the link does not keep a dangling
    // pointer.
    if (removing && component && component == link_.DataSource()) SetDataSource(nullptr);
}

void TDBFieldControl::EditingChange() {
    if (WidgetIfMade()) SetEditorWritable(Writable());
}

// Writes the editor's text to the field, but only when a value was loaded and then changed. The
// text is copied first, so a data change set off by the write cannot alter what is written.
void TDBFieldControl::UpdateData() {
    data::TField* field = link_.Field();
    if (!field || !ValueLoaded() || !link_.Modified()) return;
    const std::string text = Text();
    writing_ = true;
    try {
        WriteField(*field, text);
    } catch (...) {
        // The flag must drop on failure too. The modified mark stays set in that case, so the text
        // still counts as unsaved and the next update tries again.
        writing_ = false;
        throw;
    }
    writing_ = false;
    link_.Modified(false);
}

bool TDBFieldControl::FocusRequest() {
    if (!CanFocus()) return false;
    SetFocus();
    return true;
}

// Tries to put the dataset into editing and tells whether the editor may now be typed in. A
// failure is shown here rather than thrown, because callers are in the middle of handling a key.
bool TDBFieldControl::BeginEditing() {
    if (link_.CanModify()) {
        try {
            link_.Edit();
        } catch (...) {
            ReportException(std::current_exception());
            return false;
        }
    }
    EditingChange();
    return Writable();
}

// True means that the key is used up and must not reach the editor. Characters are checked before
// BeginEditing, so a refused one does not start an edit. toUcs4 joins surrogate pairs, so the
// field judges whole characters.
bool TDBFieldControl::CharacterKey(const QKeyEvent* event) {
    if (data::TField* field = link_.Field()) {
        for (const char32_t ch : event->text().toUcs4()) {
            if (!field->IsValidChar(ch)) {
                QApplication::beep();
                return true;
            }
        }
    }
    return !BeginEditing();
}

void TDBFieldControl::ShowFieldValue() {
    DataChange();
    link_.Modified(false);
}

void TDBFieldControl::SetFocused(bool on) {
    // A repeated call with the same state must not reload the field value over what is being
    // typed.
    if (focused_ == on) return;
    focused_ = on;
    if (ReshowsOnFocus()) ShowFieldValue();
}

// A failed write keeps the editor: the focus taken back, the error shown.
void TDBFieldControl::Exit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        MarkRejectedText();
        QPointer<QWidget> editor = Widget();
        // Queued because the focus change is still under way and taking the focus back inside it
        // would be overtaken. With the editor as context, Qt drops the call if the widget is
        // destroyed first.
        QMetaObject::invokeMethod(
            editor.data(),
            [this, editor, error] {
                if (!editor) return;
                if (CanFocus()) SetFocus();
                MarkRejectedText();
                ReportException(error);
            },
            Qt::QueuedConnection);
        // Leaves without SetFocused(false): the control still counts as focused, so the rejected
        // text is not replaced by the field's value.
        return;
    }
    SetFocused(false);
}

void TDBFieldControl::PopupEditMenu(QMenu* menu, const QPoint& globalPos) {
    using Request = void (TDBFieldControl::*)();
    // Qt's standard edit menu marks its actions with these object names. Cut, paste and undo are
    // rerouted through this control; the others, such as copy, keep their own behaviour.
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        Request request = nullptr;
        if (name == QLatin1String("edit-cut")) request = &TDBFieldControl::CutToClipboard;
        else if (name == QLatin1String("edit-paste"))
            request = &TDBFieldControl::PasteFromClipboard;
        else if (name == QLatin1String("edit-undo")) request = &TDBFieldControl::Undo;
        if (!request) continue;
        // Drops the built-in connection first, or one click would act twice: once in the editor
        // directly and once through this control.
        QObject::disconnect(action, SIGNAL(triggered(bool)), nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, menu, [this, request] {
            (this->*request)();
        });
    }
    // popup() returns at once, so the menu must be on the heap; it deletes itself when it closes,
    // and callers must not keep the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

}  // namespace controls
