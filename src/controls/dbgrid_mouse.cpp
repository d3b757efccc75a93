// Mouse and wheel: focus first, moving the cursor by lines, resizing and moving columns.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "controls/dbgrids.h"
#include "data/dataset.h"

namespace controls {

// Turns mouse input into focus, cell selection and column drags. A press takes the focus and
// writes pending text before it looks at what was hit. On the title line it starts a drag by
// setting mouseState_ and dragCol_; movement only updates the marks, and the release applies the
// new width or order. On a cell it moves the record by the distance in lines, and a click on the
// cell that was already current opens the editor.
bool TDBGrid::GridFocused() const { return widget_ && widget_->hasFocus(); }

// The grid and its open editor count as one, so moving between them is no loss of focus.
bool TDBGrid::HasFocus() const {
    return GridFocused() || (editor_ && editorOpen_ && editor_->hasFocus());
}

// The result is read back from HasFocus, since the control losing the focus can take it back, as
// FocusLeft does after a failed write.
bool TDBGrid::TakeFocus() {
    if (HasFocus()) return true;
    if (!CanFocus()) return false;
    SetFocus();
    if (widget_ && !HasFocus()) widget_->setFocus(Qt::MouseFocusReason);
    return HasFocus();
}

// Gives the column whose right edge can be dragged at this point, or -1. With the data area
// starting at 0, column lines on and widths 80 and 50, the lines lie at 80 and 131, and the zones
// are 77 to 84 and 128 to 135.
int TDBGrid::BorderZoneAt(int x, int y) const {
    if (!(options_ & dgColumnResize) || !(options_ & dgTitles) || columns_.empty()) return -1;
    const QRect title = CellRect(leftCol_, -1);
    if (title.isEmpty() || y < title.top() || y > title.bottom() + 1) return -1;
    const QRect area = DataArea();
    const int colLine = (options_ & dgColLines) ? 1 : 0;
    int left = area.left();
    for (int c = leftCol_; c < int(columns_.size()); ++c) {
        const int line = left + columns_[c].Width;  // the 1-pixel line after the column
        if (line > area.right()) {
            // Cut off by the right edge: the grid's last 3 pixels are its border.
            return x > area.right() - 3 ? c : -1;
        }
        // Where zones of narrow columns overlap, the column further left wins.
        if (x >= line - 3 && x <= line + 4) return c;
        left = line + colLine;
    }
    return -1;
}

void TDBGrid::MousePress(QMouseEvent* e) {
    if (!TakeFocus()) return;
    try {
        // Pending text is written before anything moves; if that fails, the click does nothing
        // more and the editor stays open.
        WritePending();
    } catch (const std::exception& ex) {
        ReportError(ex);
        return;
    }
    if (editorOpen_) LoadEditor();  // shows the written value
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    const bool left = e->button() == Qt::LeftButton;
    const int border = BorderZoneAt(x, y);
    const int line = LineAt(y);
    const int col = ColumnAt(x);
    if (line == -1) {
        if (!left || !(options_ & dgColumnResize)) return;
        // The border is tested first, because its zone reaches into the title cells on both sides.
        if (border >= 0) {
            mouseState_ = MouseState::Resizing;
            dragCol_ = border;
            dragStartX_ = dragX_ = x;
        } else if (col >= 0) {
            mouseState_ = MouseState::Moving;
            dragCol_ = col;
            moveTarget_ = col;
            dragStartX_ = dragX_ = x;
        }
        Repaint();
        return;
    }
    if (line < 0 || col < 0) return;  // outside every cell
    const int current = CurrentLine();
    // Noted before the move below, so the click that selects a cell does not also open its editor.
    const bool wasCurrent = line == current && col == col_;
    if (line != current && link_.Active()) {
        try {
            link_.MoveBy(line - current);
        } catch (const std::exception& ex) {
            ReportError(ex);
            return;
        }
    }
    HideEditor();
    if (col != col_) {
        col_ = col;
        ScrollColumnIntoView(col);
    }
    Repaint();
    if (wasCurrent && left) ShowEditor();
}

void TDBGrid::MouseMove(QMouseEvent* e) {
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    if (mouseState_ == MouseState::Normal) {
        if (BorderZoneAt(x, y) >= 0) widget_->setCursor(Qt::SplitHCursor);
        else widget_->unsetCursor();
        return;
    }
    dragX_ = x;
    if (mouseState_ == MouseState::Moving) MoveDragScroll();
    Repaint();
}

// Places the move mark under the mouse, scrolling one column when the mouse is beyond the
// visible columns; the timer calls it every 60 ms while the button is held.
void TDBGrid::MoveDragScroll() {
    if (mouseState_ != MouseState::Moving || !widget_ || columns_.empty()) {
        if (dragTimer_) dragTimer_->stop();
        return;
    }
    const QRect area = DataArea();
    const int last = LastFullyVisibleCol();
    // A column wider than the grid is never fully visible: then only the grid's edge counts.
    const int lastRight =
        FullyVisible(last) ? CellRect(last, -1).left() + columns_[last].Width : area.right();
    if (dragX_ < area.left()) {
        SetLeftCol(leftCol_ - 1);
        // Taken after the scroll, so the mark sits on the column that has just come into view.
        moveTarget_ = leftCol_;
        if (!dragTimer_->isActive()) dragTimer_->start();
    } else if (dragX_ > lastRight) {
        SetLeftCol(leftCol_ + 1);
        moveTarget_ = LastFullyVisibleCol();
        if (!dragTimer_->isActive()) dragTimer_->start();
    } else {
        dragTimer_->stop();
        const int col = ColumnAt(dragX_);
        // Beside the columns the last target is kept.
        if (col >= 0) moveTarget_ = col;
    }
    Repaint();
}

void TDBGrid::MouseRelease(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || mouseState_ == MouseState::Normal) return;
    const MouseState state = mouseState_;
    // Reset before any work, so the repaint draws no marks and an early return cannot leave a drag
    // running.
    mouseState_ = MouseState::Normal;
    if (dragTimer_) dragTimer_->stop();
    const int x = int(e->position().x());
    Repaint();
    if (dragCol_ < 0 || dragCol_ >= int(columns_.size())) return;
    if (state == MouseState::Resizing) {
        // A column of 80 pressed at x 80 and released at x 110 becomes 110 wide.
        const int width = columns_[dragCol_].Width + (x - dragStartX_);
        // Widths of 1 or less are ignored, so a drag cannot make a column of width 0, which the
        // arrow keys skip.
        if (width <= 1) return;
        columns_[dragCol_].Width = width;
        // Kept by field name, which stays the same when the columns change places.
        if (columns_[dragCol_].Field) draggedWidths_[columns_[dragCol_].Field->FieldName] = width;
        UpdateLayout();
        return;
    }
    if (moveTarget_ < 0 || moveTarget_ == dragCol_ || moveTarget_ >= int(columns_.size())) return;
    data::TField* moved = columns_[dragCol_].Field;
    data::TField* onto = columns_[moveTarget_].Field;
    if (!moved || !onto) return;
    // The fields are fetched before the reorder, because afterwards the same column numbers can
    // mean other fields.
    data::TField* current = SelectedField();
    try {
        moved->SetIndex(onto->Index());  // the layout notice makes the columns again
    } catch (const std::exception& ex) {
        ReportError(ex);
    }
    MakeColumns();
    // The cursor follows its field to the new position instead of staying at the old column
    // number.
    for (int i = 0; i < int(columns_.size()); ++i)
        if (columns_[i].Field == current) col_ = i;
    UpdateLayout();
}

void TDBGrid::Wheel(QWheelEvent* e) {
    e->accept();
    if (!link_.Active()) return;
    // Qt counts 120 units for one wheel notch, positive away from the user: -240 gives -2, two
    // lines down.
    const int notches = e->angleDelta().y() / 120;
    try {
        for (int i = 0; i < std::abs(notches); ++i) {
            // Read again for each notch, since MoveBy changes it. The walk ends at the first or
            // last line the link holds.
            const int line = CurrentLine();
            if (notches < 0) {
                if (line >= link_.RecordCount() - 1) break;
                link_.MoveBy(1);
            } else {
                if (line <= 0) break;
                link_.MoveBy(-1);
            }
        }
    } catch (const std::exception& ex) {
        ReportError(ex);
    }
}

}  // namespace controls
