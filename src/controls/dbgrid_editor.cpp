// The cell editor, the pending text and its changed mark, and leaving the grid.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "controls/dbgrids.h"
#include "data/dataset.h"

namespace controls {

namespace {

// Handles typing in the grid's current cell. A key press in the line edit is either kept for its
// text or sent to the grid's KeyDown; a key that changes text must first pass ChangeTest, which
// puts the record into edit or insert state. pendingChanged_ then marks text the field does not
// have yet. WritePending asks the link to update the record, WritePendingText hands the text to
// the field, and HideEditor drops whatever is still pending, so a write has to come before the
// close. Losing focus to another control writes or cancels, then closes.
bool IsBlobKind(data::TFieldType t) {
    switch (t) {
    case data::ftBytes: case data::ftVarBytes: case data::ftBlob: case data::ftMemo:
    case data::ftGraphic: case data::ftFmtMemo: case data::ftNativeOle: case data::ftDbfOle:
    case data::ftTypedBinary: case data::ftCursor: case data::ftADT: case data::ftArray:
    case data::ftReference: case data::ftDataSet:
        return true;
    default:
        return false;
    }
}

// Keys the open editor keeps for its text; all others go to the grid.
bool EditorKeepsKey(QKeyEvent* e) {
    const auto mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_Backspace:
        return true;
    case Qt::Key_Delete:
        // Ctrl+Delete goes to the grid, where it deletes the record.
        return !ctrl;
    case Qt::Key_Insert:
        // Shift+Insert and Ctrl+Insert are clipboard keys of the text; Insert alone goes to the
        // grid and adds a row.
        return shift || ctrl;
    default:
        break;
    }
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) ||
        e->matches(QKeySequence::Cut) || e->matches(QKeySequence::SelectAll) ||
        e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo))
        return true;
    const QString text = e->text();
    // Control characters have codes below 32, so Enter (13) and Escape (27) fail here and reach
    // the grid, as do keys without text such as Up and Down.
    return !text.isEmpty() && text[0].unicode() >= 32 && !ctrl;
}

// Keys that would change the text: they must pass the change test.
bool ChangesText(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (e->key() == Qt::Key_Backspace || (e->key() == Qt::Key_Delete && !ctrl)) return true;
    if (e->key() == Qt::Key_Insert && shift) return true;  // paste
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
        e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo))
        return true;
    const QString text = e->text();
    return !text.isEmpty() && text[0].unicode() >= 32 && !ctrl;
}

}  // namespace

GridCellEditor::GridCellEditor(TDBGrid* grid, QWidget* parent) : QLineEdit(parent), grid_(grid) {
    setFrame(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::ClickFocus);
    hide();
}

// Tab is caught here because QWidget::event uses it to move the focus before keyPressEvent could
// see it. Without dgTabs it takes that ordinary way and leaves the editor.
bool GridCellEditor::event(QEvent* e) {
    if (!grid_) return QLineEdit::event(e);
    if (e->type() == QEvent::KeyPress) {
        auto k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            (grid_->Options() & dgTabs)) {
            grid_->KeyDown(k);
            return true;
        }
    }
    // Our keys are ours, not the window's shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        // An accepted override makes Qt deliver the key as a plain KeyPress, which then reaches
        // keyPressEvent.
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void GridCellEditor::keyPressEvent(QKeyEvent* e) {
    if (!grid_) return QLineEdit::keyPressEvent(e);
    if (!EditorKeepsKey(e)) {
        grid_->KeyDown(e);
        return;
    }
    if (ChangesText(e)) {
        const QString text = e->text();
        if (!text.isEmpty() && text[0].unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
            // The character is tested before ChangeTest, so a refused one beeps without putting
            // the record into edit state.
            if (!grid_->ValidChar(text[0].unicode())) {
                QApplication::beep();
                return;
            }
        }
        if (!grid_->ChangeTest()) return;
        // The edit request may have reloaded the editor; it is still ours.
        if (!grid_->editorOpen_) return;
        QLineEdit::keyPressEvent(e);
        // The mark follows the key, not a comparison of texts: Backspace at the start of the text
        // sets it too.
        grid_->pendingChanged_ = true;
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void GridCellEditor::mousePressEvent(QMouseEvent* e) { QLineEdit::mousePressEvent(e); }

// The menu's clipboard commands pass the change test like the keys.
void GridCellEditor::contextMenuEvent(QContextMenuEvent* e) {
    if (!grid_) return;
    const bool allowed = grid_->StaticChangeAllowed();
    const bool wasReadOnly = isReadOnly();
    // The standard menu enables its entries from the state at its creation, so read-only has to be
    // set before that to disable cut and paste.
    if (!allowed) setReadOnly(true);
    QMenu* menu = createStandardContextMenu();
    const QString before = text();
    menu->exec(e->globalPos());
    delete menu;
    if (!allowed) setReadOnly(wasReadOnly);
    // ChangeTest waits until the text really differs, so opening and closing the menu does not
    // start an edit.
    if (text() != before) {
        if (!grid_->ChangeTest()) {
            setText(before);
            return;
        }
        grid_->pendingChanged_ = true;
    }
}

void GridCellEditor::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (grid_) grid_->FocusLeft(QApplication::focusWidget(), e->reason());
}

bool TDBGrid::EditorOpen() const { return editorOpen_; }
QLineEdit* TDBGrid::Editor() const { return editor_; }

// Answers from the present state alone and starts no edit, so the context menu can ask it freely.
// A missing field returns before columns_ is indexed.
bool TDBGrid::StaticChangeAllowed() const {
    auto ds = link_.DataSet();
    data::TField* f = SelectedField();
    if (ReadOnly || !link_.Active() || !ds || !f) return false;
    if (columns_[col_].ReadOnly || !f->CanModify() || IsBlobKind(f->DataType())) return false;
    return true;
}

// Edit() may return without an edit having begun, so the dataset's state decides. Errors are
// reported here and become false, which lets the editor's event handlers call this without a try
// block.
bool TDBGrid::ChangeTest() {
    if (!StaticChangeAllowed()) return false;
    try {
        link_.Edit();
    } catch (const std::exception& e) {
        ReportError(e);
        return false;
    }
    auto ds = link_.DataSet();
    return ds && (ds->State() == data::dsEdit || ds->State() == data::dsInsert);
}

// Without a field every character passes; ChangeTest refuses the key afterwards.
bool TDBGrid::ValidChar(char32_t ch) const {
    data::TField* f = SelectedField();
    return !f || f->IsValidChar(ch);
}

// Replaces the editor's text with the field's and forgets any pending text. A field that cannot
// give its text leaves the editor empty.
void TDBGrid::LoadEditor() {
    if (!editor_) return;
    data::TField* f = SelectedField();
    std::string text;
    try {
        if (f && link_.Active()) text = f->EditText();
    } catch (const std::exception&) {
        text.clear();
    }
    editor_->setFont(forms::ToQFont(Font()));
    // A string field of Size 20 takes at most 20 characters; other fields get 32767, QLineEdit's
    // own default. The limit is set before setText because it also cuts the text being loaded.
    editor_->setMaxLength(f && (f->DataType() == data::ftString ||
                                f->DataType() == data::ftWideString) && f->Size > 0
                              ? f->Size
                              : 32767);
    editorColumnReadOnly_ = col_ < int(columns_.size()) && columns_[col_].ReadOnly;
    editor_->setReadOnly(editorColumnReadOnly_);
    editor_->setText(QString::fromStdString(text));
    editor_->setModified(false);
    // With everything selected, the first character typed replaces the old value.
    editor_->selectAll();
    pendingChanged_ = false;
}

// Brings the editor up to date with the record, but leaves pending text alone. Equal texts are not
// loaded again, since LoadEditor would reset the caret and selection.
void TDBGrid::ReloadEditorIfDiffers() {
    if (!editorOpen_ || !editor_ || pendingChanged_) return;
    data::TField* f = SelectedField();
    std::string text;
    try {
        if (f && link_.Active()) text = f->EditText();
    } catch (const std::exception&) {
        return;
    }
    if (QString::fromStdString(text) != editor_->text()) LoadEditor();
}

// A cell that is out of view only hides the widget; editorOpen_ stays true, so the editor returns
// when a later call finds the cell visible. A cell of 80 by 18 pixels gives an editor of 76 by 16.
void TDBGrid::PlaceEditor() {
    if (!editor_ || !editorOpen_) return;
    const QRect cell = CellRect(col_, CurrentLine());
    if (cell.isEmpty()) {
        editor_->hide();
        return;
    }
    // Inset 2 pixels from the cell's left, top and right edges.
    editor_->setGeometry(cell.left() + 2, cell.top() + 2, std::max(1, cell.width() - 4),
                         std::max(1, cell.height() - 2));
    editor_->show();
}

// Opens the editor, or only places it again if it is open, keeping its text. ReadOnly does not
// stop it from opening; StaticChangeAllowed refuses the changes instead.
void TDBGrid::ShowEditor(bool caretAtEnd) {
    if (!widget_ || !(options_ & dgEditing) || !link_.Active() || columns_.empty()) return;
    if (!editor_) editor_ = new GridCellEditor(this, widget_);
    const bool hadFocus = HasFocus();
    if (!editorOpen_) {
        // PlaceEditor does nothing unless this is set, and the column has to be scrolled into view
        // before its cell is measured.
        editorOpen_ = true;
        ScrollColumnIntoView(col_);
        LoadEditor();
    }
    PlaceEditor();
    if (caretAtEnd) {
        editor_->deselect();
        editor_->end(false);
    }
    if (hadFocus) editor_->setFocus(Qt::OtherFocusReason);
    RepaintLine(CurrentLine());
}

// Closes without writing: callers that want to keep the text call WritePending first.
void TDBGrid::HideEditor() {
    if (!editorOpen_) return;
    editorOpen_ = false;
    pendingChanged_ = false;
    const bool hadFocus = editor_ && editor_->hasFocus();
    // Focus moves before the hide, because Qt passes the focus of a widget being hidden on to
    // another one. FocusLeft ignores this move, as the grid's own widget receives it.
    if (hadFocus && widget_) widget_->setFocus(Qt::OtherFocusReason);
    if (editor_) editor_->hide();
    RepaintLine(CurrentLine());
}

// Does not clear the mark itself; WritePendingText does. Errors go to the caller, and KeyDown,
// MousePress and FocusLeft catch them.
void TDBGrid::WritePending() {
    if (!pendingChanged_ || !link_.Active()) return;
    auto ds = link_.DataSet();
    if (!ds || (ds->State() != data::dsEdit && ds->State() != data::dsInsert)) return;
    link_.UpdateRecord();
}

void TDBGrid::WritePendingText() {
    if (!pendingChanged_ || !editor_) return;
    data::TField* f = SelectedField();
    if (!f) return;
    f->SetText(editor_->text().toStdString());
    // Cleared after SetText, so a value the field refuses with an exception stays pending in the
    // editor.
    pendingChanged_ = false;
}

void TDBGrid::FocusLeft(QWidget* newFocus, int reason) {
    // Switching windows or opening a popup menu does not count as leaving the grid.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (newFocus && (newFocus == widget_ || newFocus == editor_)) return;
    if (!newFocus) return;
    auto ds = link_.DataSet();
    if (link_.Active() && ds) {
        try {
            // A new row with nothing entered is cancelled instead of being written; pending text
            // alone is enough to keep it.
            if ((options_ & dgCancelOnExit) && ds->State() == data::dsInsert && !ds->Modified() &&
                !pendingChanged_) {
                ds->Cancel();
            } else {
                WritePending();
            }
        } catch (const std::exception& e) {
            ReportError(e);
            // After a failed write the focus comes back and HideEditor is skipped, so the text is
            // still there to correct.
            if (editorOpen_ && editor_) editor_->setFocus(Qt::OtherFocusReason);
            else if (widget_) widget_->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    HideEditor();
}

}  // namespace controls
