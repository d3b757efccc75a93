// Drawing the grid: frame, title line, data lines, grid lines, the current cell, drag marks.
#include <QPainter>
#include <QScrollBar>

#include "controls/dbgrids.h"
#include "data/dataset.h"

namespace controls {

namespace {

// Paints the grid in layers: background, titles, data lines and drag marks inside the data area,
// then the scroll bar corner and the frame. Cell positions come from CellRect, where line -1 is
// the title line, and each row of cells starts at leftCol_ and ends at the area's right edge. For
// the data, the link is pointed at one record after another while the fields give their text, and
// this is undone at the end. Without columns, one empty column of 64 pixels is drawn.
QColor Sys(forms::TColor c) { return forms::ToQColor(c); }

// Cuts the text at the cell's edges without widening the clip already set. In a cell 80 wide
// starting at 0, a text of 30 pixels starts at 2 on the left, 25 centred and 47 on the right,
// which leaves 3 pixels free after it.
void DrawText(QPainter& p, const QRect& cell, const QString& text, data::TAlignment align) {
    p.save();
    p.setClipRect(cell, Qt::IntersectClip);
    const QFontMetrics fm = p.fontMetrics();
    const int top = cell.top() + 2;
    int x = cell.left() + 2;
    if (align == data::taRightJustify) x = cell.right() + 1 - 3 - fm.horizontalAdvance(text);
    else if (align == data::taCenter)
        x = cell.left() + (cell.width() - fm.horizontalAdvance(text)) / 2;
    // QPainter places text by its baseline, so the ascent is added to the top.
    p.drawText(QPoint(x, top + fm.ascent()), text);
    p.restore();
}

void DrawDottedRect(QPainter& p, const QRect& r, const QColor& color) {
    p.save();
    QPen pen(color);
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen of 1 pixel draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to stay inside the cell.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

}  // namespace

void TDBGrid::Paint(QPainter& p, const QRect& clip) {
    p.setClipRect(clip);
    const QRect area = DataArea();
    p.fillRect(ClientArea(), Sys(forms::clWindow));
    // The narrower clip holds for the area's content only; the corner and the frame lie outside it
    // and are drawn after the restore.
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    PaintTitles(p);
    PaintData(p, clip);
    PaintDragMarks(p);
    p.restore();
    // The corner between the two scroll bars.
    if (vbar_ && hbar_ && !vbar_->isHidden() && !hbar_->isHidden())
        p.fillRect(QRect(vbar_->x(), hbar_->y(), vbar_->width(), hbar_->height()),
                   Sys(forms::clBtnFace));
    // Last, so no other layer covers the edges.
    PaintFrame(p);
}

// Two nested rings of 1 pixel, dark at the top and left and light at the bottom and right, make
// the grid look sunken.
void TDBGrid::PaintFrame(QPainter& p) {
    if (!widget_) return;
    const QRect r = widget_->rect();
    auto edge = [&](const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        // The second colour is drawn after the first and so takes the shared corners at top right
        // and bottom left.
        p.setPen(bottomRight);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    edge(r, Sys(forms::clBtnShadow), Sys(forms::clBtnHighlight));
    edge(r.adjusted(1, 1, -1, -1), Sys(forms::clBlack), Sys(forms::clBtnFace));
}

void TDBGrid::PaintTitles(QPainter& p) {
    if (!(options_ & dgTitles)) return;
    const int colLine = (options_ & dgColLines) ? 1 : 0;
    const int rowLine = (options_ & dgRowLines) ? 1 : 0;
    // Titles get their raised edge only when both kinds of grid lines are on.
    const bool raised = colLine && rowLine;
    p.setFont(forms::ToQFont(titleFont_));
    const int count = std::max<int>(1, columns_.size());
    // Follows the last pixel drawn, so the line under the titles ends with the last column instead
    // of crossing the empty area.
    int right = DataArea().left() - 1;
    for (int c = leftCol_; c < count; ++c) {
        QRect cell = CellRect(c, -1);
        if (cell.isEmpty()) break;
        // Full width for the lines even where the grid's edge cuts the cell off.
        const int w = columns_.empty() ? 64 : columns_[c].Width;
        QRect full(cell.left(), cell.top(), w, cell.height());
        p.fillRect(full, Sys(FixedColor));
        if (raised) {
            p.setPen(Sys(forms::clBtnHighlight));
            p.drawLine(full.topLeft(), full.topRight());
            p.drawLine(full.topLeft(), full.bottomLeft());
            p.setPen(Sys(forms::clBtnShadow));
            p.drawLine(full.bottomLeft(), full.bottomRight());
            p.drawLine(full.topRight(), full.bottomRight());
        }
        p.setPen(Sys(titleFont_.Color));
        if (!columns_.empty())
            DrawText(p, full, QString::fromStdString(columns_[c].Title), data::taLeftJustify);
        if (colLine) {
            p.setPen(Sys(forms::clBlack));
            p.drawLine(full.right() + 1, full.top(), full.right() + 1, full.bottom() + rowLine);
        }
        // With the area starting at 2 and a column of 80, the cell ends at 81 and its line is at
        // 82, so this becomes 82.
        right = full.right() + colLine;
        if (full.right() >= DataArea().right()) break;
    }
    if (rowLine) {
        const QRect first = CellRect(leftCol_, -1);
        p.setPen(Sys(forms::clBlack));
        p.drawLine(DataArea().left(), first.bottom() + 1, right, first.bottom() + 1);
    }
}

// Draws the lines of the link's records and, below them, empty lines up to RowsShown.
void TDBGrid::PaintData(QPainter& p, const QRect& clip) {
    const int colLine = (options_ & dgColLines) ? 1 : 0;
    const int rowLine = (options_ & dgRowLines) ? 1 : 0;
    const QColor lineColor =
        Sys(Color() == forms::clSilver ? forms::clGray : forms::clSilver);
    p.setFont(forms::ToQFont(Font()));
    auto ds = link_.DataSet();
    const bool active = link_.Active() && ds;
    const int rows = active ? std::min(link_.RecordCount(), lines_) : 0;
    const int shown = RowsShown();
    const int current = CurrentLine();
    // With the editor open the cell is painted plainly, so no highlight shows around the text
    // being edited.
    const bool marked = GridFocused() && !editorOpen_;
    const int count = std::max<int>(1, columns_.size());
    for (int line = 0; line < shown; ++line) {
        // Only the lines the clip touches are drawn: scrolling by one line repaints one line.
        const QRect lineCells = CellRect(leftCol_, line);
        // The row line belongs to its row, so a clip that touches only that line still draws the
        // row.
        if (lineCells.top() > clip.bottom() || lineCells.bottom() + rowLine < clip.top()) continue;
        // Has to come before the cells, since DisplayText then answers for this line's record and
        // not for the current one.
        if (line < rows) link_.SetActiveRecord(line);
        int right = DataArea().left() - 1;
        for (int c = leftCol_; c < count; ++c) {
            QRect cell = CellRect(c, line);
            if (cell.isEmpty()) break;
            const int w = columns_.empty() ? 64 : columns_[c].Width;
            QRect full(cell.left(), cell.top(), w, cell.height());
            const bool isCurrent = marked && line == current && c == col_;
            p.fillRect(full, Sys(isCurrent ? forms::clHighlight : Color()));
            if (line < rows && !columns_.empty() && columns_[c].Field) {
                QString text;
                try {
                    text = QString::fromStdString(columns_[c].Field->DisplayText());
                } catch (const std::exception&) {
                    // A field that cannot give its text leaves its cell blank, and the rest of the
                    // grid is still painted.
                    text.clear();
                }
                p.setPen(Sys(isCurrent ? forms::clHighlightText : Font().Color));
                DrawText(p, full, text, columns_[c].Alignment);
            }
            if (isCurrent) DrawDottedRect(p, full, Sys(forms::clHighlightText));
            if (colLine) {
                p.setPen(lineColor);
                p.drawLine(full.right() + 1, full.top(), full.right() + 1, full.bottom() + rowLine);
            }
            right = full.right() + colLine;
            if (full.right() >= DataArea().right()) break;
        }
        if (rowLine) {
            const QRect first = CellRect(leftCol_, line);
            p.setPen(lineColor);
            p.drawLine(DataArea().left(), first.bottom() + 1, right, first.bottom() + 1);
        }
    }
    // Ends the reading line by line; without it, later reads of the fields could still refer to
    // the last line painted.
    if (active) ds->SetDrawRecord(-1);
}

// Shows a drag that has not been applied yet: a line at the mouse for a new width, or a thick mark
// where the moved column would land.
void TDBGrid::PaintDragMarks(QPainter& p) {
    if (mouseState_ == MouseState::Resizing) {
        QPen pen(Sys(forms::clBlack));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawLine(dragX_, DataArea().top(), dragX_, DataArea().bottom());
    } else if (mouseState_ == MouseState::Moving && moveTarget_ >= 0 && moveTarget_ != dragCol_) {
        QRect cell = CellRect(moveTarget_, -1);
        if (cell.isEmpty()) return;
        // The column takes its target's place, so the mark is beyond the target when moving right
        // and before it when moving left. Column 0 dragged onto 2 is marked after column 2; column
        // 2 dragged onto 0 is marked before column 0.
        const int x = moveTarget_ > dragCol_ ? cell.left() + columns_[moveTarget_].Width
                                             : cell.left() - 1;
        QPen pen(Sys(forms::clBlack));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(5);
        // The default square caps would lengthen each dot by half the pen's width at both ends and
        // narrow the gaps.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(x, DataArea().top(), x, DataArea().bottom());
    }
}

}  // namespace controls
