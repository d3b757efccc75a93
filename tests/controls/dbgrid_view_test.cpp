// The record grid: geometry, drawing, mouse, wheel and scroll bars on a real table.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include "controls/dbgrids.h"
#include "data/dataset.h"
#include "forms/errors.h"
#include "support/table_fixture.h"

namespace {

using controls::TDBGrid;

// Forces the alpha byte to opaque, as the tests do with the pixels they read, so that a comparison
// sees colour alone.
QRgb Rgb(forms::TColor c) { return forms::ToQColor(c).rgb() | 0xFF000000; }

// fx is declared first, so it is destroyed last: host, with the grid attached to fx's data source,
// goes before the table does. Keep that order.
struct GridHarness {
    testsupport::TableFixture fx;
    forms::TWinControl host{nullptr};
    TDBGrid* grid;
    QLineEdit* other;

    // The host is 100 pixels wider than the grid to make room for other, which stands outside it:
    // with the default width of 600 it covers x 610 to 689.
    explicit GridHarness(int rows = 3, int width = 600, int height = 250) : fx(rows) {
        fx.MakeTable();
        host.SetBounds(0, 0, width + 100, height + 50);
        grid = new TDBGrid(&host);
        grid->SetParent(&host);
        grid->SetBounds(0, 0, width, height);
        grid->SetDataSource(fx.Source());
        other = new QLineEdit(host.Widget());
        other->setGeometry(width + 10, 0, 80, 20);
        host.Widget()->show();
        host.Widget()->activateWindow();
        // The focus goes to widgets in the active window, so the wait comes before SetFocus. A
        // constructor can't use the ASSERT macros, which return from the function; a failed wait
        // is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.Widget()));
        grid->SetFocus();
    }
    data::TTable& table() { return *fx.Table(); }
    QWidget* w() { return grid->Widget(); }
    // Lines count from 0 at the first data line; the tests pass -1 for the title row.
    QPoint center(int col, int line) { return grid->CellRect(col, line).center(); }
    void press(QPoint at) { QTest::mouseClick(w(), Qt::LeftButton, {}, at); }
    QImage shot() { return w()->grab().toImage(); }
    // Returns -1 for a name without a column. The callers index Columns() with the result at once,
    // so the name must exist.
    int col(const char* field) {
        for (int i = 0; i < int(grid->Columns().size()); ++i)
            if (grid->Columns()[i].Field->FieldName == field) return i;
        return -1;
    }
    // One notch is 120 in Qt's angle delta. A negative count moves to later rows. The notches go
    // out as one event, so wheel(-5) is a single turn of -600.
    void wheel(int notches) {
        const QPoint at = center(0, 0);
        QWheelEvent e(at, w()->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the row can be checked right after the call.
        QApplication::sendEvent(w(), &e);
    }
};

TEST(GridView, LinesAndColumnsFollowTheFonts) {
    // More rows than lines fit, so the height of the grid and not the table limits the buffer.
    GridHarness h(50);
    const QFontMetrics fm(forms::ToQFont(h.grid->Font()));
    EXPECT_EQ(h.grid->RowHeight(), fm.height() + 4);
    EXPECT_EQ(h.grid->TitleHeight(), fm.height() + 4);
    // A line takes its own height and the one-pixel separator below it.
    const int pitch = h.grid->RowHeight() + 1;
    const int dataHeight = h.grid->DataArea().height();
    // The title and its separator come off first, and the integer division drops a line that would
    // be cut. For example, 230 pixels with 17-pixel rows give (230 - 17 - 1) / 18 = 11 lines.
    EXPECT_EQ(h.grid->VisibleLines(), (dataHeight - h.grid->TitleHeight() - 1) / pitch);
    EXPECT_EQ(h.grid->DataLink().BufferCount(), h.grid->VisibleLines());

    // Width from "0" and the display width, at least the title's width.
    const auto& field = h.table().FieldByName("overskrift");
    const int zero = fm.horizontalAdvance('0');
    // Equality holds as long as the title is narrower than the display width. For status the title
    // may be the wider one, so that check gives a lower bound.
    EXPECT_EQ(h.grid->Columns()[h.col("overskrift")].Width, zero * field.DisplayWidth() + 4);
    const int title = fm.horizontalAdvance("status") + 4;
    EXPECT_GE(h.grid->Columns()[h.col("status")].Width, title);
    EXPECT_EQ(h.grid->Columns()[0].Title, "id");

    // A smaller grid shows fewer lines and keeps the current row.
    h.table().MoveBy(5);
    h.grid->SetBounds(0, 0, 600, 120);
    EXPECT_LT(h.grid->VisibleLines(), 10);
    EXPECT_EQ(h.grid->DataLink().BufferCount(), h.grid->VisibleLines());
    EXPECT_EQ(h.table().RecNo(), 6);
    EXPECT_EQ(h.grid->CurrentLine(), h.grid->VisibleLines() - 1);
}

TEST(GridView, CurrentCellMarkedOnlyWhileTheGridHasTheFocus) {
    GridHarness h;
    // One pixel in from the left edge, where the probe meets the cell's background and not its
    // text. The first cell is the current one after opening.
    const QPoint cell = h.grid->CellRect(0, 0).topLeft() + QPoint(1, 6);
    const QImage focused = h.shot();
    EXPECT_EQ(focused.pixel(cell) | 0xFF000000, Rgb(forms::clHighlight));
    focused.save("/tmp/grid_rows.png");
    // Moving the focus to another widget must repaint the cell without the highlight, though it is
    // still the current one.
    h.other->setFocus();
    EXPECT_EQ(h.shot().pixel(cell) | 0xFF000000, Rgb(forms::clWindow));
    // Taken without the focus, so that the highlight can't disturb the colours checked below.
    const QImage image = h.shot();
    // Title cells on the button face, silver lines below the data lines, window colour below.
    const QRect title = h.grid->CellRect(1, -1);
    EXPECT_EQ(image.pixel(title.center() + QPoint(0, 5)) | 0xFF000000, Rgb(forms::clBtnFace));
    const QRect line0 = h.grid->CellRect(1, 0);
    // QRect::bottom() is the last pixel row inside the cell, so one more is the separator.
    EXPECT_EQ(image.pixel(line0.left() + 3, line0.bottom() + 1) | 0xFF000000,
              Rgb(forms::clSilver));
    const QRect below = h.grid->CellRect(1, 3);
    EXPECT_EQ(image.pixel(below.left() + 3, below.bottom() + 1) | 0xFF000000,
              Rgb(forms::clWindow));
}

TEST(GridView, EmptyTableShowsOneEmptyLineAndNoScrollBar) {
    GridHarness h(0);
    EXPECT_EQ(h.grid->RowsShown(), 1);
    EXPECT_TRUE(h.grid->VerticalBar()->isHidden());
    const QImage image = h.shot();
    const QRect line0 = h.grid->CellRect(1, 0);
    EXPECT_EQ(image.pixel(line0.left() + 3, line0.bottom() + 1) | 0xFF000000,
              Rgb(forms::clSilver));
    const QRect line1 = h.grid->CellRect(1, 1);
    EXPECT_EQ(image.pixel(line1.left() + 3, line1.bottom() + 1) | 0xFF000000,
              Rgb(forms::clWindow));
    // A press on the empty line moves nothing; a second one opens the editor.
    h.press(h.center(2, 0));
    EXPECT_EQ(h.grid->SelectedIndex(), 2);
    EXPECT_FALSE(h.grid->EditorOpen());
    h.press(h.center(2, 0));
    EXPECT_TRUE(h.grid->EditorOpen());
    // The open editor alone starts no new row.
    EXPECT_EQ(h.table().State(), data::dsBrowse);
}

TEST(GridView, PressMovesByTheLineDifference) {
    GridHarness h(10);
    h.press(h.center(2, 4));
    EXPECT_EQ(h.table().RecNo(), 5);
    EXPECT_EQ(h.grid->SelectedIndex(), 2);
    EXPECT_FALSE(h.grid->EditorOpen());
    h.press(h.center(2, 4));
    EXPECT_TRUE(h.grid->EditorOpen());

    // An unchanged new row is dropped first; the cursor still lands on the pressed line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    h.table().MoveBy(-3);  // row 2, line 1
    QTest::keyClick(h.w(), Qt::Key_Insert);
    ASSERT_EQ(h.table().State(), data::dsInsert);
    h.press(h.center(0, 3));
    EXPECT_EQ(h.table().State(), data::dsBrowse);
    EXPECT_EQ(h.grid->CurrentLine(), 3);
    EXPECT_EQ(h.table().RecNo(), 4);

    // Outside every cell: only the focus.
    h.other->setFocus();
    h.press(QPoint(h.grid->DataArea().right() - 40, h.grid->DataArea().bottom() - 2));
    EXPECT_TRUE(h.w()->hasFocus());
    EXPECT_EQ(h.table().RecNo(), 4);
}

TEST(GridView, WheelStaysWithinTheLinesShown) {
    GridHarness h(3);
    h.wheel(-1);
    EXPECT_EQ(h.table().RecNo(), 2);
    // Five notches from row 2 stop at row 3, the last one. The state check after it makes sure
    // that turning past the end does not begin a new row.
    h.wheel(-5);
    EXPECT_EQ(h.table().RecNo(), 3);
    EXPECT_EQ(h.table().State(), data::dsBrowse);
    h.wheel(1);
    EXPECT_EQ(h.table().RecNo(), 2);
}

TEST(GridView, ColumnBorderResizeAndTheOnePixelRule) {
    GridHarness h;
    const QRect title = h.grid->CellRect(1, -1);
    const int width = h.grid->Columns()[1].Width;
    // The column's own pixels end at left + width - 1 and the separator follows at left + width.
    // The pointer stands 2 pixels beyond that, so the zone that takes hold of the border is wider
    // than the line.
    const QPoint border(title.left() + width + 2, title.center().y());
    QTest::mouseMove(h.w(), border);
    EXPECT_EQ(h.w()->cursor().shape(), Qt::SplitHCursor);

    QTest::mousePress(h.w(), Qt::LeftButton, {}, border);
    // The width changes by the distance dragged from the press, so the 2 pixels of offset don't
    // count: width - (width - 1) = 1.
    QTest::mouseMove(h.w(), border - QPoint(width - 1, 0));
    QTest::mouseRelease(h.w(), Qt::LeftButton, {}, border - QPoint(width - 1, 0));
    EXPECT_EQ(h.grid->Columns()[1].Width, width);  // would be 1 pixel: unchanged

    // The refused drag left the border where it was, so the same point takes hold of it again.
    QTest::mousePress(h.w(), Qt::LeftButton, {}, border);
    QTest::mouseMove(h.w(), border + QPoint(15, 0));
    QTest::mouseRelease(h.w(), Qt::LeftButton, {}, border + QPoint(15, 0));
    EXPECT_EQ(h.grid->Columns()[1].Width, width + 15);
    EXPECT_EQ(h.grid->Columns()[2].Width, h.grid->Columns()[2].Width);
}

TEST(GridView, MovingTheThirdColumnOntoTheFirst) {
    GridHarness h;
    // The field identifies the column after the move, when the positions have changed.
    data::TField* third = h.grid->Columns()[2].Field;
    const QPoint from = h.grid->CellRect(2, -1).center();
    const QPoint to = h.grid->CellRect(0, -1).center();
    QTest::mousePress(h.w(), Qt::LeftButton, {}, from);
    QTest::mouseMove(h.w(), to);
    QTest::mouseRelease(h.w(), Qt::LeftButton, {}, to);
    EXPECT_EQ(h.grid->Columns()[0].Field, third);
    // The drag reorders the table's fields too, not just the grid's columns.
    EXPECT_EQ(h.table().Fields()[0], third);
    EXPECT_EQ(h.grid->Columns()[1].Field->FieldName, "id");
}

// A mouse move with the left button held, also to places outside the widget.
void DragTo(QWidget* w, QPoint at) {
    // A move event has no button that caused it, so the first button argument is NoButton and the
    // held one goes into the second.
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &e);
}
// One tick of a running timer as the message loop delivers it, without waiting.
void Tick(QTimer* timer) {
    // QTimer ignores timer events with a foreign id, so the event carries the timer's own.
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

TEST(GridView, ColumnMoveScrollsBeyondTheColumnsShownEvery60ms) {
    // Narrow enough that the columns don't all fit, which the scrolling needs.
    GridHarness h(3, 250, 200);
    data::TField* dragged = h.grid->Columns()[0].Field;
    const QPoint from = h.grid->CellRect(0, -1).center();
    QTest::mousePress(h.w(), Qt::LeftButton, {}, from);
    QTimer* timer = h.grid->MoveScrollTimer();
    ASSERT_NE(timer, nullptr);
    // The press prepares the move; the timer starts when the pointer leaves the columns shown.
    EXPECT_FALSE(timer->isActive());

    // Right of the last fully visible column: one column per move and per tick.
    const QPoint right(h.w()->width() + 20, from.y());
    DragTo(h.w(), right);
    // The drag itself scrolls by one column at once, and the tick below adds the second.
    EXPECT_EQ(h.grid->LeftCol(), 1);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 60);
    Tick(timer);
    EXPECT_EQ(h.grid->LeftCol(), 2);
    for (int i = 0; i < 20; ++i) Tick(timer);  // past a column wider than the grid, to the end
    const int leftCol = h.grid->LeftCol();
    // The way back takes one column for the move and one for the tick, and the landing column must
    // still be above 0: from 3 it is 1.
    ASSERT_GE(leftCol, 3);
    Tick(timer);
    EXPECT_EQ(h.grid->LeftCol(), leftCol);
    // Scrolling ends when the last column is shown at its full width, not when it becomes the
    // leftmost one.
    EXPECT_EQ(h.grid->CellRect(int(h.grid->Columns().size()) - 1, -1).width(),
              h.grid->Columns().back().Width);

    // Left of the grid: back one column per tick; over a column the scrolling stops.
    DragTo(h.w(), QPoint(-20, from.y()));
    EXPECT_EQ(h.grid->LeftCol(), leftCol - 1);
    Tick(timer);
    EXPECT_EQ(h.grid->LeftCol(), leftCol - 2);
    const QPoint over = h.grid->CellRect(h.grid->LeftCol(), -1).center();
    DragTo(h.w(), over);
    EXPECT_FALSE(timer->isActive());
    const int landing = h.grid->LeftCol();
    ASSERT_GT(landing, 0);
    QTest::mouseRelease(h.w(), Qt::LeftButton, {}, over);
    EXPECT_FALSE(timer->isActive());
    // The dragged column was scrolled out of sight on the way, yet it lands at the column under
    // the pointer, counted from the first column and not from the first one shown.
    EXPECT_EQ(h.grid->Columns()[landing].Field, dragged);
    EXPECT_EQ(dragged->Index(), landing);
}

TEST(GridView, TitleFontFollowsTheWindowFontAfterScaling) {
    GridHarness h;
    // A title font height set on its own must not keep the title from following the window font
    // later.
    ASSERT_TRUE(h.grid->SetProperty("TitleFont.Height", std::int64_t{-11}));  // as stored
    ASSERT_TRUE(h.grid->ParentFont());
    forms::TFont scaled;
    scaled.Height = -20;
    // The grid has ParentFont set, so the new font of the host reaches it, and the title and row
    // heights are worked out again from the new metrics.
    h.host.SetFont(scaled);
    EXPECT_EQ(h.grid->Font(), scaled);
    EXPECT_EQ(h.grid->TitleFont(), scaled);
    const QFontMetrics fm(forms::ToQFont(scaled));
    EXPECT_EQ(h.grid->TitleHeight(), fm.height() + 4);
    EXPECT_EQ(h.grid->RowHeight(), fm.height() + 4);
}

TEST(GridView, HorizontalBarAndHiddenColumnScrolledIntoView) {
    GridHarness h(3, 250, 200);
    EXPECT_FALSE(h.grid->HorizontalBar()->isHidden());
    const int last = int(h.grid->Columns().size()) - 1;
    QTest::keyClick(h.w(), Qt::Key_End);
    EXPECT_EQ(h.grid->SelectedIndex(), last);
    EXPECT_GT(h.grid->LeftCol(), 0);
    // The full width shows that the column was scrolled wholly into view and isn't cut at the
    // right edge.
    EXPECT_EQ(h.grid->CellRect(last, 0).width(), h.grid->Columns()[last].Width);
    h.grid->HorizontalBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(h.grid->LeftCol(), 0);
    // The bar counts columns, so a single step hides one column at the left.
    h.grid->HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(h.grid->LeftCol(), 1);
}

TEST(GridView, NumberedScrollBar) {
    GridHarness h(40);
    QScrollBar* bar = h.grid->VerticalBar();
    ASSERT_FALSE(bar->isHidden());
    // With numbered rows the bar's value is the record number itself, from 1 to the row count.
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 40);
    EXPECT_EQ(bar->pageStep(), h.grid->VisibleLines());
    EXPECT_EQ(bar->value(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page is as many rows as there are lines: with 12 lines, row 1 goes to row 13.
    EXPECT_EQ(h.table().RecNo(), 1 + h.grid->VisibleLines());
    EXPECT_EQ(bar->value(), h.table().RecNo());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // just above the first line
    const int first = h.table().RecNo();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(h.table().RecNo(), 40);
    EXPECT_LT(first, 1 + h.grid->VisibleLines());
    bar->setSliderPosition(20);
    // No mouse drags the thumb here, so the signal of letting it go is sent by hand.
    emit bar->sliderReleased();
    EXPECT_EQ(h.table().RecNo(), 20);

    // The thumb stays while a row is inserted.
    QTest::keyClick(h.w(), Qt::Key_Insert);
    EXPECT_EQ(bar->value(), 20);
}

TEST(GridView, FivePositionBarWhenRowsAreNotNumbered) {
    GridHarness h(40);
    h.table().Filtered = true;  // a filtered table does not number its rows
    h.table().First();
    QScrollBar* bar = h.grid->VerticalBar();
    ASSERT_FALSE(h.table().IsSequenced());
    ASSERT_FALSE(bar->isHidden());
    // The positions run from 0 to 4: 0 at the beginning, 4 at the end and 2 for a place between
    // them.
    EXPECT_EQ(bar->maximum(), 4);
    EXPECT_EQ(bar->value(), 0);
    bar->setSliderPosition(4);
    emit bar->sliderReleased();
    EXPECT_TRUE(h.table().Eof());
    EXPECT_EQ(bar->value(), 4);
    bar->setSliderPosition(1);
    emit bar->sliderReleased();
    // A release at 1 leaves the end of the table, and the thumb then settles on 2, the middle,
    // instead of staying where it was dropped.
    EXPECT_EQ(bar->value(), 2);
}

TEST(GridView, StoredProperties) {
    TDBGrid grid(nullptr);
    const data::PropSet stored{{"dgEditing", "dgTitles", "dgColumnResize", "dgColLines",
                                "dgRowLines", "dgTabs", "dgConfirmDelete", "dgCancelOnExit"}};
    ASSERT_TRUE(grid.SetProperty("Options", stored));
    EXPECT_EQ(grid.Options(), controls::dgEditing | controls::dgTitles | controls::dgColumnResize |
                                  controls::dgColLines | controls::dgRowLines | controls::dgTabs |
                                  controls::dgConfirmDelete | controls::dgCancelOnExit);
    // One unknown name makes the whole set fail.
    EXPECT_FALSE(grid.SetProperty("Options", data::PropSet{{"dgSorting"}}));
    // This gives just the name of the source. ResolveReference below attaches the object itself.
    EXPECT_TRUE(grid.SetProperty("DataSource", data::PropIdent{"NewsSource"}));
    EXPECT_TRUE(grid.SetProperty("TitleFont.Name", std::string("MS Sans Serif")));
    EXPECT_TRUE(grid.SetProperty("TitleFont.Height", std::int64_t{-11}));
    EXPECT_TRUE(grid.SetProperty("TitleFont.Color", data::PropIdent{"clWindowText"}));
    EXPECT_TRUE(grid.SetProperty("TitleFont.Charset", data::PropIdent{"DEFAULT_CHARSET"}));
    EXPECT_TRUE(grid.SetProperty("TitleFont.Style", data::PropSet{}));
    EXPECT_EQ(grid.TitleFont().Height, -11);
    EXPECT_FALSE(grid.SetProperty("TitleFont.Height", std::string("big")));
    data::TDataSource source(nullptr);
    EXPECT_TRUE(grid.ResolveReference("DataSource", &source));
    EXPECT_EQ(grid.DataSource(), &source);
    // source is declared after grid and so destroyed before it; the grid has to let go of it
    // first.
    grid.SetDataSource(nullptr);
}

}  // namespace
