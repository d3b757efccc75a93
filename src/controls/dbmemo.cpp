// TDBMemo: a multi-line text box bound to one field, for memo fields above all.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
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
        owner_->SetFocused(true);
    }

    void focusOutEvent(QFocusEvent* event) override {
        if (!owner_) return QPlainTextEdit::focusOutEvent(event);
        QPlainTextEdit::focusOutEvent(event);
        if (LeavesEditor(event)) owner_->Exit();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (!owner_) return QPlainTextEdit::mouseDoubleClickEvent(event);
        if (!owner_->memoLoaded_) owner_->LoadMemo();
        QPlainTextEdit::mouseDoubleClickEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!owner_) return QPlainTextEdit::contextMenuEvent(event);
        owner_->PopupEditMenu(createStandardContextMenu(event->pos()), event->globalPos());
    }

public:
    // The control is going away: the widget no longer calls it.
    void Detach() { owner_ = nullptr; }

private:
    TDBMemo* owner_;
};

TDBMemo::TDBMemo(data::TComponent* owner) : TDBFieldControl(owner) { SetBounds(0, 0, 185, 89); }

TDBMemo::~TDBMemo() {
    if (QWidget* w = WidgetIfMade()) static_cast<DBMemoWidget*>(w)->Detach();
}

QWidget* TDBMemo::CreateWidget(QWidget* parentWidget) {
    auto* w = new DBMemoWidget(this, parentWidget);
    w->SetWritable(Writable());
    return w;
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

void TDBMemo::SetEditorWritable(bool on) { MemoWidget()->SetWritable(on); }

void TDBMemo::WriteField(data::TField& field, const std::string& text) {
    field.SetAsString(text);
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
    case EditorKey::Character: return CharacterKey(event);
    case EditorKey::Editing: return !BeginEditing();
    case EditorKey::Enter:
        if (BeginEditing()) editor->insertPlainText(QStringLiteral("\n"));
        return true;
    case EditorKey::TabChar:
        if (BeginEditing()) editor->insertPlainText(QStringLiteral("\t"));
        return true;
    case EditorKey::Escape:
        ShowFieldValue();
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

// A memo value does not depend on the focus; other fields show as in an edit box.
bool TDBMemo::ReshowsOnFocus() const {
    const data::TField* field = link_.Field();
    return !field || !field->IsBlob();
}

}  // namespace controls
