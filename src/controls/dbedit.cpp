// TDBEdit: a one-line edit box bound to one field.
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <qdrawutil.h>

#include "controls/dbctrls.h"
#include "controls/stdctrls.h"

namespace controls {

namespace {
constexpr int kNoLimit = 0x7FFFFFFE;
constexpr int kEdgeWidth = 2;  // the sunken 3D edge
}  // namespace

class DBEditWidget : public QLineEdit {
public:
    DBEditWidget(TDBEdit* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
        setFrame(false);
        setTextMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
        setReadOnly(true);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QLineEdit::textEdited, this, [this] {
            if (owner_) owner_->link_.Modified(true);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!owner_) return QLineEdit::keyPressEvent(event);
        if (!owner_->KeyPress(event)) QLineEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override {
        if (!owner_) return QLineEdit::focusInEvent(event);
        QLineEdit::focusInEvent(event);
        enteredByMouse_ = event->reason() == Qt::MouseFocusReason;
        owner_->Enter(event->reason());
    }

    void focusOutEvent(QFocusEvent* event) override {
        if (!owner_) return QLineEdit::focusOutEvent(event);
        QLineEdit::focusOutEvent(event);
        enteredByMouse_ = false;
        // Switching windows or opening a menu is no exit from the editor.
        if (event->reason() == Qt::ActiveWindowFocusReason ||
            event->reason() == Qt::PopupFocusReason)
            return;
        owner_->Exit();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!owner_) return QLineEdit::mousePressEvent(event);
        const bool mouseEntry = enteredByMouse_;
        enteredByMouse_ = false;
        QLineEdit::mousePressEvent(event);
        // Only a left press keeps the caret where it was pressed.
        if (mouseEntry && event->button() != Qt::LeftButton && owner_->AutoSelect) selectAll();
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!owner_) return QLineEdit::contextMenuEvent(event);
        QMenu* menu = createStandardContextMenu();
        for (QAction* action : menu->actions()) {
            auto reroute = [&](auto request) {
                QObject::disconnect(action, SIGNAL(triggered(bool)), nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this, request] { (owner_->*request)(); });
            };
            if (action->objectName() == QLatin1String("edit-cut")) reroute(&TDBEdit::CutToClipboard);
            else if (action->objectName() == QLatin1String("edit-paste"))
                reroute(&TDBEdit::PasteFromClipboard);
            else if (action->objectName() == QLatin1String("edit-undo")) reroute(&TDBEdit::Undo);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

    void paintEvent(QPaintEvent* event) override {
        if (!owner_) return QLineEdit::paintEvent(event);
        if (owner_->DrawsOwnText()) PaintAlignedText();
        else QLineEdit::paintEvent(event);
        QPainter p(this);
        qDrawWinPanel(&p, rect(), palette(), true);
    }

public:
    // The control is going away: the widget no longer calls it.
    void Detach() { owner_ = nullptr; }

private:
    // A right-aligned or centred field without the focus: 1 pixel below the client top.
    void PaintAlignedText() {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        const QRect client = rect().adjusted(kEdgeWidth, kEdgeWidth, -kEdgeWidth, -kEdgeWidth);
        const QFontMetrics fm(font());
        const QString s = text();
        const int textWidth = fm.horizontalAdvance(s);
        const int left = owner_->alignment_ == data::taRightJustify
                             ? client.width() - textWidth - 2
                             : (client.width() - textWidth) / 2;
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::Text));
        p.setClipRect(client);
        p.drawText(client.left() + left, client.top() + 1 + fm.ascent(), s);
    }

    TDBEdit* owner_;
    bool enteredByMouse_ = false;
};

TDBEdit::TDBEdit(data::TComponent* owner) : forms::TWinControl(owner) {
    SetBounds(0, 0, 121, 25);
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
    AdjustHeight();
}

TDBEdit::~TDBEdit() {
    if (QWidget* w = WidgetIfMade()) static_cast<DBEditWidget*>(w)->Detach();
    link_.OnDataChange = nullptr;
    link_.OnEditingChange = nullptr;
    link_.OnUpdateData = nullptr;
    link_.OnActiveChange = nullptr;
    link_.OnFocusRequest = nullptr;
    link_.SetDataSource(nullptr);
}

QWidget* TDBEdit::CreateWidget(QWidget* parentWidget) {
    auto* w = new DBEditWidget(this, parentWidget);
    w->setMaxLength(maxLength_ > 0 ? maxLength_ : kNoLimit);
    w->setReadOnly(!EditingMark());
    return w;
}

void TDBEdit::SyncWidget() {
    forms::TWinControl::SyncWidget();
    if (QWidget* w = WidgetIfMade()) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, forms::ToQColor(Color()));
        pal.setColor(QPalette::Text, forms::ToQColor(Font().Color));
        w->setPalette(pal);
    }
}

DBEditWidget* TDBEdit::EditWidget() { return static_cast<DBEditWidget*>(Widget()); }
QLineEdit* TDBEdit::Editor() { return EditWidget(); }
std::string TDBEdit::Text() { return Editor()->text().toStdString(); }

void TDBEdit::SelectAll() { Editor()->selectAll(); }

void TDBEdit::SetMaxLength(int length) {
    maxLength_ = length < 0 ? 0 : length;
    if (QWidget* w = WidgetIfMade())
        static_cast<QLineEdit*>(w)->setMaxLength(maxLength_ > 0 ? maxLength_ : kNoLimit);
}

void TDBEdit::SetReadOnly(bool on) {
    link_.SetReadOnly(on);
    EditingChange();
}

void TDBEdit::AdjustHeight() {
    if (!AutoSize) return;
    const int height = QFontMetrics(forms::ToQFont(Font())).height() + 8;
    if (height != Height()) SetBounds(Left(), Top(), Width(), height);
}

void TDBEdit::Loaded() {
    forms::TWinControl::Loaded();
    AdjustHeight();
}

void TDBEdit::FontChanged() {
    forms::TWinControl::FontChanged();
    if (!IsLoading()) AdjustHeight();
}

void TDBEdit::ChangeScale(int m, int d) {
    forms::TWinControl::ChangeScale(m, d);
    AdjustHeight();
}

void TDBEdit::SetName(const std::string& name) {
    forms::TWinControl::SetName(name);
    link_.ControlName = name;
}

bool TDBEdit::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "DataField")) {
        std::string field;
        if (!PropAsString(value, field)) return false;
        SetDataField(field);
        return true;
    }
    if (data::SameText(name, "DataSource")) return std::holds_alternative<data::PropIdent>(value);
    if (data::SameText(name, "MaxLength")) {
        int length = 0;
        if (!PropAsInt(value, length)) return false;
        SetMaxLength(length);
        return true;
    }
    if (data::SameText(name, "ReadOnly")) {
        bool on = false;
        if (!PropAsBool(value, on)) return false;
        SetReadOnly(on);
        return true;
    }
    if (data::SameText(name, "AutoSize")) return PropAsBool(value, AutoSize);
    if (data::SameText(name, "AutoSelect")) return PropAsBool(value, AutoSelect);
    return forms::TWinControl::SetProperty(name, value);
}

bool TDBEdit::ResolveReference(const std::string& name, data::TComponent* target) {
    if (!data::SameText(name, "DataSource")) return forms::TWinControl::ResolveReference(name, target);
    auto* source = dynamic_cast<data::TDataSource*>(target);
    if (target && !source) return false;
    SetDataSource(source);
    return true;
}

void TDBEdit::Notification(data::TComponent* component, bool removing) {
    forms::TWinControl::Notification(component, removing);
    if (removing && component && component == link_.DataSource()) SetDataSource(nullptr);
}

// Showing the value: the edit text with the focus and a field that can be modified.
void TDBEdit::DataChange() {
    if (writing_) return;
    QString text;
    if (data::TField* field = link_.Field()) {
        alignment_ = field->Alignment;
        const bool variableText =
            field->DataType() == data::ftString || field->DataType() == data::ftWideString;
        if (variableText && !field->FixedChar && maxLength_ == 0) SetMaxLength(field->Size);
        text = QString::fromStdString(focused_ && link_.CanModify() ? field->EditText()
                                                                    : field->DisplayText());
    } else {
        alignment_ = data::taLeftJustify;
    }
    QLineEdit* editor = Editor();
    if (editor->text() != text) editor->setText(text);
    editor->update();
}

void TDBEdit::EditingChange() {
    if (QWidget* w = WidgetIfMade()) static_cast<QLineEdit*>(w)->setReadOnly(!EditingMark());
}

void TDBEdit::UpdateData() {
    data::TField* field = link_.Field();
    if (!field || !link_.Modified()) return;
    const std::string text = Text();
    writing_ = true;
    try {
        field->SetText(text);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    link_.Modified(false);
}

bool TDBEdit::FocusRequest() {
    if (!CanFocus()) return false;
    SetFocus();
    return true;
}

bool TDBEdit::BeginEditing() {
    if (link_.CanModify()) {
        try {
            link_.Edit();
        } catch (...) {
            ReportException(std::current_exception());
            return false;
        }
    }
    EditingChange();
    return EditingMark();
}

bool TDBEdit::KeyPress(QKeyEvent* event) {
    switch (ClassifyKey(event)) {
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
    case EditorKey::Enter: return true;  // neither posts nor moves the focus
    case EditorKey::Escape:
        DataChange();
        link_.Modified(false);
        SelectAll();
        return true;
    case EditorKey::TabChar:
    case EditorKey::Other: break;
    }
    return false;
}

void TDBEdit::CutToClipboard() {
    BeginEditing();
    Editor()->cut();
}

void TDBEdit::PasteFromClipboard() {
    BeginEditing();
    Editor()->paste();
}

void TDBEdit::Undo() {
    BeginEditing();
    Editor()->undo();
}

void TDBEdit::SetFocused(bool on) {
    if (focused_ == on) return;
    focused_ = on;
    DataChange();
    link_.Modified(false);
}

void TDBEdit::Enter(Qt::FocusReason reason) {
    const bool wasFocused = focused_;
    SetFocused(true);
    const bool select = AutoSelect && reason != Qt::MouseFocusReason &&
                        reason != Qt::PopupFocusReason &&
                        !(reason == Qt::ActiveWindowFocusReason && wasFocused);
    if (select) SelectAll();
}

// A failed write keeps the editor: the text selected, the focus taken back, the error shown.
void TDBEdit::Exit() {
    try {
        link_.UpdateRecord();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        SelectAll();
        QPointer<DBEditWidget> editor = EditWidget();
        QMetaObject::invokeMethod(
            editor.data(),
            [this, editor, error] {
                if (!editor) return;
                if (CanFocus()) SetFocus();
                SelectAll();
                ReportException(error);
            },
            Qt::QueuedConnection);
        return;
    }
    SetFocused(false);
}

bool TDBEdit::DrawsOwnText() const { return alignment_ != data::taLeftJustify && !focused_; }

}  // namespace controls
