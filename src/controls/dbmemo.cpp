// TDBMemo: a multi-line text box bound to one field, for memo fields above all.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>

#include "controls/dbctrls.h"
#include "controls/stdctrls.h"

namespace controls {

class DBMemoWidget : public QPlainTextEdit {
public:
    DBMemoWidget(TDBMemo* owner, QWidget* parent) : QPlainTextEdit(parent), owner_(owner) {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);  // a tab character comes only as Ctrl+Tab
        setFocusPolicy(Qt::StrongFocus);
        document()->setDocumentMargin(2);
        SetWritable(false);
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            if (owner_) owner_->TextEdited();
        });
    }

    // Read-only still lets the text be selected and copied with mouse and keys.
    void SetWritable(bool on) {
        setReadOnly(!on);
        setTextInteractionFlags(on ? Qt::TextEditorInteraction
                                   : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!owner_) return QPlainTextEdit::keyPressEvent(event);
        if (!owner_->KeyPress(event)) QPlainTextEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override {
        if (!owner_) return QPlainTextEdit::focusInEvent(event);
        QPlainTextEdit::focusInEvent(event);
        owner_->Enter();
    }

    void focusOutEvent(QFocusEvent* event) override {
        if (!owner_) return QPlainTextEdit::focusOutEvent(event);
        QPlainTextEdit::focusOutEvent(event);
        if (event->reason() == Qt::ActiveWindowFocusReason ||
            event->reason() == Qt::PopupFocusReason)
            return;
        owner_->Exit();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (!owner_) return QPlainTextEdit::mouseDoubleClickEvent(event);
        if (!owner_->memoLoaded_) owner_->LoadMemo();
        QPlainTextEdit::mouseDoubleClickEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!owner_) return QPlainTextEdit::contextMenuEvent(event);
        QMenu* menu = createStandardContextMenu(event->pos());
        for (QAction* action : menu->actions()) {
            auto reroute = [&](auto request) {
                QObject::disconnect(action, SIGNAL(triggered(bool)), nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this, request] { (owner_->*request)(); });
            };
            if (action->objectName() == QLatin1String("edit-cut")) reroute(&TDBMemo::CutToClipboard);
            else if (action->objectName() == QLatin1String("edit-paste"))
                reroute(&TDBMemo::PasteFromClipboard);
            else if (action->objectName() == QLatin1String("edit-undo")) reroute(&TDBMemo::Undo);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

public:
    // The control is going away: the widget no longer calls it.
    void Detach() { owner_ = nullptr; }

private:
    TDBMemo* owner_;
};

TDBMemo::TDBMemo(data::TComponent* owner) : forms::TWinControl(owner) {
    SetBounds(0, 0, 185, 89);
    SetColor(forms::clWindow);
    SetTabStop(true);
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnEditingChange = [this] { EditingChange(); };
    link_.OnUpdateData = [this] { UpdateData(); };
    link_.OnActiveChange = [this] { DataChange(); };
    link_.OnFocusRequest = [this] { return FocusRequest(); };
}

TDBMemo::~TDBMemo() {
    if (QWidget* w = WidgetIfMade()) static_cast<DBMemoWidget*>(w)->Detach();
    link_.OnDataChange = nullptr;
    link_.OnEditingChange = nullptr;
    link_.OnUpdateData = nullptr;
    link_.OnActiveChange = nullptr;
    link_.OnFocusRequest = nullptr;
    link_.SetDataSource(nullptr);
}

QWidget* TDBMemo::CreateWidget(QWidget* parentWidget) {
    auto* w = new DBMemoWidget(this, parentWidget);
    w->SetWritable(EditingMark() && memoLoaded_);
    return w;
}

void TDBMemo::SyncWidget() {
    forms::TWinControl::SyncWidget();
    if (QWidget* w = WidgetIfMade()) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, forms::ToQColor(Color()));
        pal.setColor(QPalette::Text, forms::ToQColor(Font().Color));
        w->setPalette(pal);
    }
}

DBMemoWidget* TDBMemo::MemoWidget() { return static_cast<DBMemoWidget*>(Widget()); }
QPlainTextEdit* TDBMemo::Editor() { return MemoWidget(); }

std::string TDBMemo::Text() {
    QString raw = Editor()->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return LineBreaksToCrLf(raw.toStdString());
}

void TDBMemo::SetMemoText(const std::string& text) {
    const std::string crlf = LineBreaksToCrLf(text);
    if (crlf == Text()) return;
    settingText_ = true;
    Editor()->setPlainText(QString::fromStdString(LineBreaksToLf(text)));
    settingText_ = false;
}

void TDBMemo::TextEdited() {
    if (settingText_ || !memoLoaded_) return;
    link_.Modified(true);
}

void TDBMemo::SetReadOnly(bool on) {
    link_.SetReadOnly(on);
    EditingChange();
}

void TDBMemo::SetName(const std::string& name) {
    forms::TWinControl::SetName(name);
    link_.ControlName = name;
}

bool TDBMemo::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "DataField")) {
        std::string field;
        if (!PropAsString(value, field)) return false;
        SetDataField(field);
        return true;
    }
    if (data::SameText(name, "DataSource")) return std::holds_alternative<data::PropIdent>(value);
    if (data::SameText(name, "ReadOnly")) {
        bool on = false;
        if (!PropAsBool(value, on)) return false;
        SetReadOnly(on);
        return true;
    }
    return forms::TWinControl::SetProperty(name, value);
}

bool TDBMemo::ResolveReference(const std::string& name, data::TComponent* target) {
    if (!data::SameText(name, "DataSource")) return forms::TWinControl::ResolveReference(name, target);
    auto* source = dynamic_cast<data::TDataSource*>(target);
    if (target && !source) return false;
    SetDataSource(source);
    return true;
}

void TDBMemo::Notification(data::TComponent* component, bool removing) {
    forms::TWinControl::Notification(component, removing);
    if (removing && component && component == link_.DataSource()) SetDataSource(nullptr);
}

// A memo field is loaded whole at every change of the row; other fields show as in an
// edit box and are shown again at entry and exit.
void TDBMemo::DataChange() {
    if (writing_) return;
    data::TField* field = link_.Field();
    if (field && field->IsBlob()) {
        memoLoaded_ = false;
        LoadMemo();
    } else if (field) {
        SetMemoText(focused_ && link_.CanModify() ? field->EditText() : field->DisplayText());
        memoLoaded_ = true;
    } else {
        SetMemoText(std::string());
        memoLoaded_ = false;
    }
    EditingChange();
}

void TDBMemo::LoadMemo() {
    data::TField* field = link_.Field();
    if (memoLoaded_ || !field || !field->IsBlob()) return;
    const std::string value = field->AsString();
    if (QString::fromStdString(LineBreaksToCrLf(value)).size() > Capacity) {
        // Stays unloaded, so read-only: the message is never written into the field.
        SetMemoText("(Text exceeds memo capacity)");
    } else {
        SetMemoText(value);
        memoLoaded_ = true;
    }
    EditingChange();
}

void TDBMemo::EditingChange() {
    if (QWidget* w = WidgetIfMade())
        static_cast<DBMemoWidget*>(w)->SetWritable(EditingMark() && memoLoaded_);
}

void TDBMemo::UpdateData() {
    data::TField* field = link_.Field();
    if (!field || !memoLoaded_ || !link_.Modified()) return;
    const std::string text = Text();
    writing_ = true;
    try {
        field->SetAsString(text);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    link_.Modified(false);
}

bool TDBMemo::FocusRequest() {
    if (!CanFocus()) return false;
    SetFocus();
    return true;
}

bool TDBMemo::BeginEditing() {
    if (link_.CanModify()) {
        try {
            link_.Edit();
        } catch (...) {
            ReportException(std::current_exception());
            return false;
        }
    }
    EditingChange();
    return EditingMark() && memoLoaded_;
}

bool TDBMemo::KeyPress(QKeyEvent* event) {
    const EditorKey key = ClassifyKey(event);
    if (!memoLoaded_) {
        // An unloaded memo takes no keys; Enter loads it.
        switch (key) {
        case EditorKey::Enter: LoadMemo(); return true;
        case EditorKey::Other: return false;
        default: return true;
        }
    }
    QPlainTextEdit* editor = Editor();
    switch (key) {
    case EditorKey::Character:
        if (data::TField* field = link_.Field()) {
            for (const char32_t ch : event->text().toUcs4()) {
                if (!field->IsValidChar(ch)) {
                    QApplication::beep();
                    return true;
                }
            }
        }
        return !BeginEditing();
    case EditorKey::Editing: return !BeginEditing();
    case EditorKey::Enter:
        if (BeginEditing()) editor->insertPlainText(QStringLiteral("\n"));
        return true;
    case EditorKey::TabChar:
        if (BeginEditing()) editor->insertPlainText(QStringLiteral("\t"));
        return true;
    case EditorKey::Escape:
        DataChange();
        link_.Modified(false);
        event->ignore();  // the key goes on
        return true;
    case EditorKey::Other: break;
    }
    return false;
}

void TDBMemo::CutToClipboard() {
    BeginEditing();
    Editor()->cut();
}

void TDBMemo::PasteFromClipboard() {
    BeginEditing();
    Editor()->paste();
}

void TDBMemo::Undo() {
    BeginEditing();
    Editor()->undo();
}

void TDBMemo::SetFocused(bool on) {
    if (focused_ == on) return;
    focused_ = on;
    data::TField* field = link_.Field();
    if (!field || !field->IsBlob()) {
        DataChange();
        link_.Modified(false);
    }
}

void TDBMemo::Enter() { SetFocused(true); }

void TDBMemo::Exit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        QPointer<DBMemoWidget> editor = MemoWidget();
        QMetaObject::invokeMethod(
            editor.data(),
            [this, editor, error] {
                if (!editor) return;
                if (CanFocus()) SetFocus();
                ReportException(error);
            },
            Qt::QueuedConnection);
        return;
    }
    SetFocused(false);
}

}  // namespace controls
