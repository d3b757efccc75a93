// TDBGrid: the rows of a data source, one column per field.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QRect>
#include <QWidget>

#include "data/datasource.h"
#include "forms/controls.h"

class QScrollBar;
class QTimer;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QPainter;

namespace controls {

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;
inline constexpr TDBGridOptions DefaultGridOptions =
    dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
    dgConfirmDelete | dgCancelOnExit;
// Parses "dgEditing" and so on; false for an unknown name.
bool GridOptionFromIdent(const std::string& ident, TDBGridOption& option);

// One column of the grid, made from a visible field.
struct TColumn {
    data::TField* Field = nullptr;
    std::string Title;
    data::TAlignment Alignment = data::taLeftJustify;
    int Width = 64;
    bool ReadOnly = false;
    bool TabStop = false;
};

class TDBGrid;

class TGridDataLink : public data::TDataLink {
public:
    explicit TGridDataLink(TDBGrid* grid) : grid_(grid) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void FocusControl(data::TField* field, bool& handled) override;
    void LayoutChanged() override;
    void RecordChanged(data::TField* field) override;
    void UpdateData() override;

private:
    TDBGrid* grid_;
};

class GridWidget;
class GridCellEditor;

class TDBGrid : public forms::TWinControl {
public:
    explicit TDBGrid(data::TComponent* owner);
    ~TDBGrid() override;
    const char* ClassName() const override { return "TDBGrid"; }
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;
    void Notification(data::TComponent* component, bool removing) override;
    void SetBounds(int left, int top, int width, int height) override;
    void FontChanged() override;

    data::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(data::TDataSource* source);
    TGridDataLink& DataLink() { return link_; }

    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly = false;
    forms::TColor FixedColor = forms::clBtnFace;
    bool DefaultDrawing = true;
    const forms::TFont& TitleFont() const { return titleFont_; }
    void SetTitleFont(const forms::TFont& font);

    // What the grid shows.
    const std::vector<TColumn>& Columns() const { return columns_; }
    int SelectedIndex() const { return col_; }       // the current column
    data::TField* SelectedField() const;
    int CurrentLine() const;                           // the current row's line, 0-based
    int VisibleLines() const { return lines_; }        // data lines that fit completely
    int RowsShown() const;                             // rows drawn (at least 1 line)
    int LeftCol() const { return leftCol_; }
    int TitleHeight() const { return titleHeight_; }   // without the line below
    int RowHeight() const { return rowHeight_; }       // without the line below
    // Cell rectangles in widget coordinates; line -1 is the title line. Empty when hidden.
    QRect CellRect(int col, int line) const;
    QRect DataArea() const;  // inside the frame, without the scroll bars
    QScrollBar* VerticalBar() const { return vbar_; }
    QScrollBar* HorizontalBar() const { return hbar_; }

    // The cell editor and the pending text.
    bool EditorOpen() const;
    QLineEdit* Editor() const;
    bool PendingChanged() const { return pendingChanged_; }

    // Commands that keys, mouse and tests use.
    void ShowEditor(bool caretAtEnd = false);
    void HideEditor();
    // The timer that scrolls a column move along while the mouse is beyond the columns shown.
    QTimer* MoveScrollTimer() const { return dragTimer_; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    friend class TGridDataLink;
    friend class GridWidget;
    friend class GridCellEditor;

    enum class MouseState { Normal, Resizing, Moving };

    // Layout and columns (dbgrids.cpp).
    void MakeColumns();
    int ColumnWidthFor(const data::TField* field, const std::string& title) const;
    void UpdateMetrics();
    void UpdateLayout();
    void FollowCursor(bool rowsChanged);
    bool FullyVisible(int col) const;
    int LastFullyVisibleCol() const;
    int MaxLeftCol() const;
    void ScrollColumnIntoView(int col);
    void SetLeftCol(int col);
    QRect ClientArea() const;  // inside the frame
    void Repaint();
    void RepaintLine(int line);
    int ColumnAt(int x) const;  // -1 when none
    int LineAt(int y) const;    // -1 title, -2 none

    // Drawing (dbgrid_paint.cpp).
    void Paint(QPainter& p, const QRect& clip);
    void PaintTitles(QPainter& p);
    void PaintData(QPainter& p, const QRect& clip);
    void PaintFrame(QPainter& p);
    void PaintDragMarks(QPainter& p);

    // Mouse and wheel (dbgrid_mouse.cpp).
    bool TakeFocus();
    bool HasFocus() const;      // the grid or its editor
    bool GridFocused() const;   // the grid widget itself
    void MousePress(QMouseEvent* e);
    void MouseMove(QMouseEvent* e);
    void MouseRelease(QMouseEvent* e);
    void Wheel(QWheelEvent* e);
    int BorderZoneAt(int x, int y) const;  // the column whose border zone holds (x, y), or -1
    void MoveDragScroll();

    // Scroll bars (dbgrid_scroll.cpp).
    void MakeScrollBars(QWidget* parent);
    void UpdateScrollBars();
    void VerticalAction(int action);
    void VerticalReleased();
    void HorizontalAction(int action);
    void HorizontalReleased();

    // Keys and editing (dbgrid_keys.cpp, dbgrid_editor.cpp).
    void KeyDown(QKeyEvent* e);
    bool NewUnchangedRow() const;
    bool CanAddRows() const;
    void KeyUp();
    void KeyDownArrow();
    void SelectColumnByKey(int col);
    void TabForward(bool forward);
    void EscapeKey();
    void InsertKey();
    void DeleteKey();
    bool StaticChangeAllowed() const;  // the change test without the edit request
    bool ChangeTest();                 // the whole change test; true lets the key through
    bool ValidChar(char32_t ch) const;
    void WritePending();               // writes through the data link (write-back flag set)
    void WritePendingText();           // the write itself
    void LoadEditor();
    void ReloadEditorIfDiffers();
    void PlaceEditor();
    void FocusLeft(QWidget* newFocus, int reason);
    void ReportError(const std::exception& e);

    TGridDataLink link_;
    TDBGridOptions options_ = DefaultGridOptions;
    forms::TFont titleFont_;

    std::vector<TColumn> columns_;
    std::map<std::string, int> draggedWidths_;  // by field name, for the program's run
    int col_ = 0;
    int leftCol_ = 0;
    int lines_ = 1;
    int titleHeight_ = 17;
    int rowHeight_ = 17;
    int zeroWidth_ = 7;
    bool inLayout_ = false;
    int lastLine_ = 0;
    int recordCount_ = 0;  // the table's count, asked once per notice
    void CountRecords();

    GridWidget* widget_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    GridCellEditor* editor_ = nullptr;
    bool editorOpen_ = false;
    bool pendingChanged_ = false;
    bool editorColumnReadOnly_ = false;

    MouseState mouseState_ = MouseState::Normal;
    int dragCol_ = -1;
    int dragStartX_ = 0;
    int dragX_ = 0;
    int moveTarget_ = -1;
    QTimer* dragTimer_ = nullptr;
};

// The grid's own widget: it paints everything itself and hands its events to the grid.
class GridWidget : public QWidget {
public:
    GridWidget(TDBGrid* grid, QWidget* parent);
    void Detach() { grid_ = nullptr; }  // the grid is going away

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TDBGrid* grid_;
};

// The cell editor: a borderless one-line box over the current cell.
class GridCellEditor : public QLineEdit {
public:
    GridCellEditor(TDBGrid* grid, QWidget* parent);
    void Detach() { grid_ = nullptr; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    TDBGrid* grid_;
};

}  // namespace controls
