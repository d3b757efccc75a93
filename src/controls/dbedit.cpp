// TDBEdit: a one-line edit box bound to one field.
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <qdrawutil.h>

#include "controls/dbctrls.h"
#include "controls/stdctrls.h"

namespace controls {

namespace {
// Used when MaxLength is 0: QLineEdit would take 0 literally and accept no characters, and its own
// default stops at 32767.
constexpr int kNoLimit = 0x7FFFFFFE;
constexpr int kEdgeWidth = 2;  // the sunken 3D edge
}  // namespace

// The Qt side of a TDBEdit: passes keys, focus changes and edits to its owner and draws the sunken
// edge. After Detach owner_ is null and the event handlers fall back to plain QLineEdit behaviour.
class DBEditWidget : public QLineEdit {
public:
    DBEditWidget(TDBEdit* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
        setFrame(false);
        setTextMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
        setReadOnly(true);
        setFocusPolicy(Qt::StrongFocus);
        // textEdited reports the user's edits but not setText, so showing a field value in
        // DataChange does not set the changed mark.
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
        if (LeavesEditor(event)) owner_->Exit();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!owner_) return QLineEdit::mousePressEvent(event);
        // A click that brings the focus reaches focusInEvent first and then this handler. The flag
        // is cleared at once, so only the press that entered the box can select the text.
        const bool mouseEntry = enteredByMouse_;
        enteredByMouse_ = false;
        QLineEdit::mousePressEvent(event);
        // Only a left press keeps the caret where it was pressed.
        if (mouseEntry && event->button() != Qt::LeftButton && owner_->AutoSelect) selectAll();
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!owner_) return QLineEdit::contextMenuEvent(event);
        owner_->PopupEditMenu(createStandardContextMenu(), event->globalPos());
    }

    void paintEvent(QPaintEvent* event) override {
        if (!owner_) return QLineEdit::paintEvent(event);
        if (owner_->DrawsOwnText()) PaintAlignedText();
        else QLineEdit::paintEvent(event);
        // The edge is drawn last, over either kind of text. PaintAlignedText has ended its own
        // painter by now, as a widget takes only one active painter at a time.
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
        // In a box 121 wide the client is 117 wide and starts at 2. A text of 40 pixels gets left
        // = 75 when right-aligned, leaving 2 pixels free at the right, or 38 when centred. A text
        // wider than the client gives a negative left, and the clip rectangle keeps it off the
        // edge.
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

TDBEdit::TDBEdit(data::TComponent* owner) : TDBFieldControl(owner) {
    SetBounds(0, 0, 121, 25);
    AdjustHeight();
}

TDBEdit::~TDBEdit() {
    // Asks for an existing widget only, so that destroying a control that was never shown does not
    // create one.
    if (QWidget* w = WidgetIfMade()) static_cast<DBEditWidget*>(w)->Detach();
}

QWidget* TDBEdit::CreateWidget(QWidget* parentWidget) {
    auto* w = new DBEditWidget(this, parentWidget);
    // SetMaxLength reaches only a widget that exists, so a limit set earlier is applied here.
    w->setMaxLength(maxLength_ > 0 ? maxLength_ : kNoLimit);
    w->setReadOnly(!Writable());
    return w;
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

void TDBEdit::AdjustHeight() {
    if (!AutoSize) return;
    // A line height of 17 gives 25. Bounds are set only when the height really differs.
    const int height = QFontMetrics(forms::ToQFont(Font())).height() + 8;
    if (height != Height()) SetBounds(Left(), Top(), Width(), height);
}

void TDBEdit::Loaded() {
    forms::TWinControl::Loaded();
    AdjustHeight();
}

void TDBEdit::FontChanged() {
    forms::TWinControl::FontChanged();
    // While loading, the height is left to Loaded, which settles it once.
    if (!IsLoading()) AdjustHeight();
}

void TDBEdit::ChangeScale(int m, int d) {
    forms::TWinControl::ChangeScale(m, d);
    AdjustHeight();
}

bool TDBEdit::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "MaxLength")) {
        int length = 0;
        if (!PropAsInt(value, length)) return false;
        SetMaxLength(length);
        return true;
    }
    if (data::SameText(name, "AutoSize")) return PropAsBool(value, AutoSize);
    if (data::SameText(name, "AutoSelect")) return PropAsBool(value, AutoSelect);
    return TDBFieldControl::SetProperty(name, value);
}

// Showing the value: the edit text with the focus and a field that can be modified.
void TDBEdit::DataChange() {
    // The field may report a change while it takes the box's text; showing it then would replace
    // the text being written.
    if (writing_) return;
    QString text;
    if (data::TField* field = link_.Field()) {
        alignment_ = field->Alignment;
        const bool variableText =
            field->DataType() == data::ftString || field->DataType() == data::ftWideString;
        // An explicit MaxLength wins over the field's size. This comes before setText, which cuts
        // the text to the limit in force.
        if (variableText && !field->FixedChar && maxLength_ == 0) SetMaxLength(field->Size);
        text = QString::fromStdString(focused_ && link_.CanModify() ? field->EditText()
                                                                    : field->DisplayText());
    } else {
        alignment_ = data::taLeftJustify;
    }
    QLineEdit* editor = Editor();
    // Setting an equal text again would still lose the caret position, the selection and the undo
    // history.
    if (editor->text() != text) {
        editor->setText(text);
        // Without the focus a box shows its text from the start, as a text too long for it
        // is cut at the right edge, not at the left.
        if (!focused_) editor->setCursorPosition(0);
    }
    // The alignment may have changed although the text did not, so a repaint is requested either
    // way.
    editor->update();
}

void TDBEdit::SetEditorWritable(bool on) { Editor()->setReadOnly(!on); }

void TDBEdit::WriteField(data::TField& field, const std::string& text) { field.SetText(text); }

bool TDBEdit::KeyPress(QKeyEvent* event) {
    switch (ClassifyKey(event)) {
    case EditorKey::Character: return CharacterKey(event);
    // Once editing has begun, false lets QLineEdit carry out the key; if it cannot begin, the key
    // is swallowed.
    case EditorKey::Editing: return !BeginEditing();
    case EditorKey::Enter: return true;  // neither posts nor moves the focus
    case EditorKey::Escape:
        ShowFieldValue();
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
    // The result needs no test, since QLineEdit pastes nothing into a read-only box.
    BeginEditing();
    Editor()->paste();
}

void TDBEdit::Undo() {
    BeginEditing();
    Editor()->undo();
}

void TDBEdit::Enter(Qt::FocusReason reason) {
    // Read before SetFocused overwrites it. Switching to another window is no exit, so focused_ is
    // still true on return and the user's selection stays as it was. Selecting comes after
    // SetFocused because showing the edit text may replace the content and drop a selection.
    const bool wasFocused = focused_;
    SetFocused(true);
    const bool select = AutoSelect && reason != Qt::MouseFocusReason &&
                        reason != Qt::PopupFocusReason &&
                        !(reason == Qt::ActiveWindowFocusReason && wasFocused);
    if (select) SelectAll();
}

// With the focus QLineEdit draws the text itself, left-aligned, so that caret and selection match
// what is seen.
bool TDBEdit::DrawsOwnText() const { return alignment_ != data::taLeftJustify && !focused_; }

}  // namespace controls
