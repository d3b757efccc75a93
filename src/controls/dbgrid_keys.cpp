// The grid's keys, with the cell editor closed and open.
#include <QApplication>
#include <QKeyEvent>

#include "controls/confirm.h"
#include "controls/dbgrids.h"
#include "data/dataset.h"

namespace controls {

// Turns key presses into row moves, column changes, inserts and deletes. The cell editor passes
// its unused keys to KeyDown too, so each branch must work with the editor open or closed. Row
// moves run before HideEditor, and column changes write pending text before it, so an exception
// from the table leaves the editor open with its text. The helpers let exceptions through, and
// KeyDown reports them in one place. An inserted row with no change is a special case that Up and
// Down may cancel.
bool TDBGrid::NewUnchangedRow() const {
    auto ds = link_.DataSet();
    return ds && ds->State() == data::dsInsert && !ds->Modified() && !pendingChanged_;
}

bool TDBGrid::CanAddRows() const {
    auto ds = link_.DataSet();
    return ds && (options_ & dgEditing) && !ReadOnly && ds->CanModify();
}

// On an unchanged new row at the end, the cancel takes the place of the move.
void TDBGrid::KeyUp() {
    auto ds = link_.DataSet();
    if (NewUnchangedRow() && ds->Eof()) ds->Cancel();
    else link_.MoveBy(-1);
}

// On an unchanged new row at the end this does nothing, so holding Down does not pile up empty
// rows. Callers must have checked that the dataset exists.
void TDBGrid::KeyDownArrow() {
    auto ds = link_.DataSet();
    if (NewUnchangedRow()) {
        if (!ds->Eof()) ds->Cancel();
        return;
    }
    link_.MoveBy(1);
    // Eof is read after the move, since it is the move past the last record that sets it.
    if (ds->Eof() && CanAddRows()) ds->Append();
}

// A column change by key writes the pending text first, even when the column stays.
void TDBGrid::SelectColumnByKey(int col) {
    WritePending();
    // With no columns the clamp below would get the bounds 0 and -1, which std::clamp does not
    // allow.
    if (columns_.empty()) return;
    col = std::clamp(col, 0, int(columns_.size()) - 1);
    if (col != col_) {
        // The editor holds the old column's text, so it is closed before col_ changes. Its pending
        // text was written above.
        HideEditor();
        col_ = col;
        Repaint();
    }
    ScrollColumnIntoView(col_);
}

// Looks for the next column with TabStop and a width, changing the row at most once when it runs
// off an end. With three columns, Tab in column 2 steps to 3, moves a row down and goes on from
// column 0. With one column it moves a row and stays in column 0.
void TDBGrid::TabForward(bool forward) {
    WritePending();
    const int count = int(columns_.size());
    if (count == 0) return;
    const int start = col_;
    int c = start;
    for (int guard = 0; guard <= count; ++guard) {
        c += forward ? 1 : -1;
        if (c >= count || c < 0) {
            const int line = CurrentLine();
            const int before = link_.DataSet()->CurrentIndex();
            if (forward) KeyDownArrow();
            else KeyUp();
            // The line can stay the same while the rows scroll beneath it, so the dataset's index
            // is compared as well. If neither changed, the editor stays open unless the column
            // changes.
            if (line != CurrentLine() || before != link_.DataSet()->CurrentIndex()) HideEditor();
            c = forward ? 0 : count - 1;
        }
        if (c == start) break;
        if (columns_[c].TabStop && columns_[c].Width > 0) {
            SelectColumnByKey(c);
            return;
        }
    }
    SelectColumnByKey(start);
}

// Works in two steps: with pending text only that text is dropped, and the record keeps its edit
// state. A second Escape, with nothing pending, cancels the record.
void TDBGrid::EscapeKey() {
    if (pendingChanged_) {
        pendingChanged_ = false;
        if (editorOpen_) LoadEditor();
        RepaintLine(CurrentLine());
    } else if (auto ds = link_.DataSet()) {
        ds->Cancel();
    }
    HideEditor();
}

void TDBGrid::InsertKey() {
    if (!CanAddRows()) return;
    link_.DataSet()->Insert();
    HideEditor();
}

void TDBGrid::DeleteKey() {
    auto ds = link_.DataSet();
    if (ds->IsEmpty() || !ds->CanModify() || ReadOnly) return;
    // The question comes last, so nobody is asked about a delete that the tests above rule out.
    if ((options_ & dgConfirmDelete) && !ConfirmDelete()) return;
    ds->Delete();
    HideEditor();
}

void TDBGrid::KeyDown(QKeyEvent* e) {
    // Accepted even if nothing is done with it, so the key does not travel on to the parent
    // widget.
    e->accept();
    auto ds = link_.DataSet();
    if (!link_.Active() || !ds) return;
    const auto mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int line = CurrentLine();
    const int count = int(columns_.size());
    // Moves of the row close the editor once the table has taken the move.
    auto moveRows = [&](auto&& move) {
        move();
        HideEditor();
    };
    try {
        switch (e->key()) {
        case Qt::Key_Up:
            if (ctrl) moveRows([&] { link_.MoveBy(-line); });
            else moveRows([&] { KeyUp(); });
            return;
        case Qt::Key_Down:
            if (ctrl) moveRows([&] { link_.MoveBy(link_.RecordCount() - 1 - line); });
            else moveRows([&] { KeyDownArrow(); });
            return;
        case Qt::Key_PageUp:
            if (ctrl) moveRows([&] { link_.MoveBy(-line); });
            else moveRows([&] { link_.MoveBy(-lines_); });
            return;
        case Qt::Key_PageDown:
            if (ctrl) moveRows([&] { link_.MoveBy(link_.RecordCount() - 1 - line); });
            else moveRows([&] { link_.MoveBy(lines_); });
            return;
        case Qt::Key_Home:
        case Qt::Key_End: {
            const bool home = e->key() == Qt::Key_Home;
            // With fewer than two columns there is nowhere to go sideways, so Home and End act on
            // the table as they do with Ctrl.
            if (ctrl || count < 2) moveRows([&] { home ? ds->First() : ds->Last(); });
            else SelectColumnByKey(home ? 0 : count - 1);
            return;
        }
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool right = e->key() == Qt::Key_Right;
            if (ctrl) {
                SelectColumnByKey(right ? count - 1 : 0);
                return;
            }
            int c = col_;
            // Steps over columns of width 0: with widths 80, 0 and 60, Right goes from column 0 to
            // 2. Running off the end keeps col_, but SelectColumnByKey still writes the pending
            // text.
            do {
                c += right ? 1 : -1;
            } while (c >= 0 && c < count && columns_[c].Width == 0);
            SelectColumnByKey(c >= 0 && c < count ? c : col_);
            return;
        }
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (ctrl) return;
            TabForward(e->key() == Qt::Key_Tab && !shift);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (editorOpen_) {
                // If the write throws, HideEditor is not reached and the text stays open for
                // correction.
                WritePending();
                HideEditor();
            } else {
                ShowEditor();
            }
            return;
        case Qt::Key_F2:
            ShowEditor(true);
            return;
        case Qt::Key_Escape:
            EscapeKey();
            return;
        case Qt::Key_Insert:
            if (!ctrl && !shift) InsertKey();
            return;
        case Qt::Key_Delete:
            if (ctrl) DeleteKey();
            return;
        default:
            break;
        }
        // Backspace or a printable character opens the editor and goes into it.
        const QString text = e->text();
        const bool printable = !text.isEmpty() && text[0].unicode() >= 32 && !ctrl;
        if (!editorOpen_ && (e->key() == Qt::Key_Backspace || printable)) {
            ShowEditor();
            // ShowEditor may decline, for instance without dgEditing; the key is then dropped.
            if (editorOpen_ && editor_) {
                QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(),
                               ushort(e->count()));
                // Sent as an event so the key passes the editor's own character and change tests.
                // LoadEditor selected the whole text, so the key replaces it.
                QCoreApplication::sendEvent(editor_, &copy);
            }
        }
    } catch (const std::exception& ex) {
        ReportError(ex);
    }
}

}  // namespace controls
