// TDBGrid: properties, columns, layout and following the data link's notices.
#include "controls/dbgrids.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "data/dataset.h"
#include "forms/errors.h"
#include "forms/forms.h"

namespace controls {

namespace {

// Pairs a published option name with its bit, so that GridOptionFromIdent can turn text into
// flags.
struct OptionName {
    const char* name;
    TDBGridOption option;
};
// A name absent from this table makes SetProperty refuse the whole Options set, so a new enum
// value needs an entry here too.
constexpr OptionName kOptionNames[] = {
    {"dgEditing", dgEditing},
    {"dgAlwaysShowEditor", dgAlwaysShowEditor},
    {"dgTitles", dgTitles},
    {"dgIndicator", dgIndicator},
    {"dgColumnResize", dgColumnResize},
    {"dgColLines", dgColLines},
    {"dgRowLines", dgRowLines},
    {"dgTabs", dgTabs},
    {"dgRowSelect", dgRowSelect},
    {"dgAlwaysShowSelection", dgAlwaysShowSelection},
    {"dgConfirmDelete", dgConfirmDelete},
    {"dgCancelOnExit", dgCancelOnExit},
    {"dgMultiSelect", dgMultiSelect},
};

// Taken off on both sides by ClientArea: a grid 100 pixels wide keeps 96 for its contents.
constexpr int kFrame = 2;  // the sunken 3-D frame

// Succeeds only when the key is known and the value has a type that key accepts. It writes
// straight into the given font and may fail halfway through a Style set, so callers pass a copy.
bool SetFontProperty(forms::TFont& font, const std::string& key, const data::PropValue& value) {
    if (data::SameText(key, "Name")) {
        if (auto s = std::get_if<std::string>(&value)) return font.Name = *s, true;
    } else if (data::SameText(key, "Height")) {
        if (auto i = std::get_if<std::int64_t>(&value)) return font.Height = int(*i), true;
    } else if (data::SameText(key, "Charset")) {
        if (auto i = std::get_if<std::int64_t>(&value)) return font.Charset = int(*i), true;
        // An identifier is not looked up: whatever its name, the charset becomes 1.
        if (std::get_if<data::PropIdent>(&value)) return font.Charset = 1, true;
    } else if (data::SameText(key, "Color")) {
        if (auto id = std::get_if<data::PropIdent>(&value))
            return forms::ColorFromIdent(id->name, font.Color);
        if (auto i = std::get_if<std::int64_t>(&value)) return font.Color = forms::TColor(*i), true;
    } else if (data::SameText(key, "Style")) {
        if (auto set = std::get_if<data::PropSet>(&value)) {
            // The set replaces the old style rather than adding to it, so all four flags are
            // cleared first: fsBold alone on an italic font gives bold without italic.
            font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
            for (const auto& item : set->items) {
                if (data::SameText(item, "fsBold")) font.Bold = true;
                else if (data::SameText(item, "fsItalic")) font.Italic = true;
                else if (data::SameText(item, "fsUnderline")) font.Underline = true;
                else if (data::SameText(item, "fsStrikeOut")) font.StrikeOut = true;
                else return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace

// Writes option only on a match. SetProperty passes an uninitialised variable, so the result must
// be tested before the option is used.
bool GridOptionFromIdent(const std::string& ident, TDBGridOption& option) {
    for (const auto& entry : kOptionNames) {
        if (data::SameText(ident, entry.name)) {
            option = entry.option;
            return true;
        }
    }
    return false;
}

// The data link's reactions hand over to the grid.
void TGridDataLink::ActiveChanged() {
    // The editor closes while the columns still exist; with an inactive link MakeColumns leaves
    // the list empty.
    if (!Active()) grid_->HideEditor();
    grid_->MakeColumns();
    grid_->FollowCursor(true);
}
void TGridDataLink::DataSetChanged() {
    // The pending mark goes first, so that the steps below no longer count the typed text as
    // waiting to be written.
    grid_->pendingChanged_ = false;
    grid_->FollowCursor(true);
    grid_->ReloadEditorIfDiffers();
}
void TGridDataLink::DataSetScrolled(int distance) {
    grid_->pendingChanged_ = false;
    // Moving pixels pays only if some rows stay in view. Distance 0, a jump of lines_ or more, or
    // a grid without a widget takes the full layout below.
    if (distance != 0 && grid_->widget_ && std::abs(distance) < grid_->lines_) {
        const int pitch = grid_->rowHeight_ + ((grid_->options_ & dgRowLines) ? 1 : 0);
        QRect rows = grid_->DataArea();
        rows.setTop(rows.top() + grid_->TitleHeight() + ((grid_->options_ & dgRowLines) ? 1 : 0));
        // setTop changed the height as well, so it is set anew to the whole lines only; a leftover
        // strip under the last line does not move.
        rows.setHeight(pitch * grid_->lines_);
        // A positive distance moves the picture up: distance 2 with a pitch of 19 shifts it by -38
        // pixels. Qt repaints the strip this uncovers.
        grid_->widget_->scroll(0, -distance * pitch, rows);
        grid_->RepaintLine(grid_->lastLine_ - distance);
        grid_->RepaintLine(grid_->CurrentLine());
        // Row height and columns are unchanged, so the light path is enough; the full one would
        // repaint everything and waste the scroll.
        grid_->FollowCursor(false);
    } else {
        grid_->FollowCursor(true);
    }
    grid_->ReloadEditorIfDiffers();
}
void TGridDataLink::EditingChanged() { grid_->Repaint(); }
// Leaves handled alone when the field has no column here or the focus is refused, which tells the
// caller that this grid did not take the request.
void TGridDataLink::FocusControl(data::TField* field, bool& handled) {
    if (handled || !field) return;
    auto& g = *grid_;
    int target = -1;
    for (int i = 0; i < int(g.columns_.size()); ++i)
        if (g.columns_[i].Field == field) target = i;
    if (target < 0) return;
    try {
        // The typed text belongs to the column being left, so it is written before col_ changes; a
        // failed write is reported and the column stays.
        g.WritePending();
    } catch (const std::exception& e) {
        g.ReportError(e);
        return;
    }
    if (g.col_ != target) {
        g.HideEditor();
        g.col_ = target;
        g.ScrollColumnIntoView(target);
        g.Repaint();
    }
    if (g.TakeFocus()) {
        handled = true;
        g.ShowEditor();
    }
}
void TGridDataLink::LayoutChanged() {
    grid_->MakeColumns();
    grid_->FollowCursor(true);
}
// A null field stands for the whole row. For a single field only that column's strip is repainted.
void TGridDataLink::RecordChanged(data::TField* field) {
    auto& g = *grid_;
    // Only a report about the current column's field (or the whole row) drops the typed text:
    // another control writing its own field must not lose what was typed here.
    if (!field || field == g.SelectedField()) g.pendingChanged_ = false;
    if (field) {
        for (int i = 0; i < int(g.columns_.size()); ++i)
            if (g.columns_[i].Field == field && g.widget_) {
                // Joining the first and last line's cells gives the whole column strip; a column
                // scrolled out on the left yields an empty rectangle.
                QRect r = g.CellRect(i, 0).united(g.CellRect(i, g.lines_ - 1));
                g.widget_->update(r);
            }
    } else {
        g.RepaintLine(g.CurrentLine());
    }
    if (!field || field == g.SelectedField()) g.ReloadEditorIfDiffers();
}
// Calls the write itself, not WritePending, which goes through the data link.
void TGridDataLink::UpdateData() { grid_->WritePendingText(); }

TDBGrid::TDBGrid(data::TComponent* owner) : forms::TWinControl(owner), link_(this) {
    SetTabStop(true);
    SetColor(forms::clWindow);
    titleFont_ = Font();
}

TDBGrid::~TDBGrid() {
    // The widgets outlive this object by a moment (the base frees them): cut them off first.
    if (dragTimer_) dragTimer_->stop();
    // The timer's lambda holds this grid's pointer, so its connection must be gone before the grid
    // is.
    if (dragTimer_) QObject::disconnect(dragTimer_, nullptr, nullptr, nullptr);
    if (vbar_) QObject::disconnect(vbar_, nullptr, nullptr, nullptr);
    if (hbar_) QObject::disconnect(hbar_, nullptr, nullptr, nullptr);
    if (editor_) editor_->Detach();
    if (widget_) widget_->Detach();
    link_.SetDataSource(nullptr);
}

// The bars and the timer get widget_ as parent, so it is made first. The layout comes last because
// it places the bars and asks the widget's style for their thickness.
QWidget* TDBGrid::CreateWidget(QWidget* parentWidget) {
    widget_ = new GridWidget(this, parentWidget);
    MakeScrollBars(widget_);
    dragTimer_ = new QTimer(widget_);
    dragTimer_->setInterval(60);
    QObject::connect(dragTimer_, &QTimer::timeout, widget_, [this] { MoveDragScroll(); });
    UpdateLayout();
    return widget_;
}

bool TDBGrid::SetProperty(const std::string& name, const data::PropValue& value) {
    // Only the kind of value is checked here; the link itself is made in ResolveReference, which
    // receives the component.
    if (data::SameText(name, "DataSource")) return std::holds_alternative<data::PropIdent>(value);
    if (data::SameText(name, "Options")) {
        auto set = std::get_if<data::PropSet>(&value);
        if (!set) return false;
        // Collected in a local, so an unknown name leaves the current options untouched. Names not
        // listed end up off: dgEditing and dgTitles give 1 | 4 = 5.
        TDBGridOptions options = 0;
        for (const auto& item : set->items) {
            TDBGridOption option;
            if (!GridOptionFromIdent(item, option)) return false;
            options |= option;
        }
        SetOptions(options);
        return true;
    }
    // The prefix has 10 characters and at least one must follow: "TitleFont.Height" passes
    // "Height" on.
    if (name.size() > 10 && data::SameText(name.substr(0, 10), "TitleFont.")) {
        // Works on a copy, so a refused value changes nothing and an accepted one causes a single
        // layout.
        forms::TFont font = titleFont_;
        if (!SetFontProperty(font, name.substr(10), value)) return false;
        SetTitleFont(font);
        return true;
    }
    if (data::SameText(name, "ReadOnly")) {
        if (auto b = std::get_if<bool>(&value)) return ReadOnly = *b, true;
        return false;
    }
    if (data::SameText(name, "DefaultDrawing")) {
        if (auto b = std::get_if<bool>(&value)) return DefaultDrawing = *b, true;
        return false;
    }
    if (data::SameText(name, "FixedColor")) {
        if (auto id = std::get_if<data::PropIdent>(&value))
            return forms::ColorFromIdent(id->name, FixedColor);
        return false;
    }
    return forms::TWinControl::SetProperty(name, value);
}

bool TDBGrid::ResolveReference(const std::string& name, data::TComponent* target) {
    if (data::SameText(name, "DataSource")) {
        auto source = dynamic_cast<data::TDataSource*>(target);
        // A null target is accepted and unbinds the grid; only a component of another type is
        // refused.
        if (!source && target) return false;
        SetDataSource(source);
        return true;
    }
    return forms::TWinControl::ResolveReference(name, target);
}

void TDBGrid::Notification(data::TComponent* component, bool removing) {
    forms::TWinControl::Notification(component, removing);
    // Drops the source when it is removed, so that the link keeps no pointer to it.
    if (removing && component && component == link_.DataSource()) SetDataSource(nullptr);
}

void TDBGrid::SetDataSource(data::TDataSource* source) {
    link_.SetDataSource(source);
    // Columns come before the layout, which adds up their widths to decide on the horizontal bar.
    MakeColumns();
    UpdateLayout();
}

void TDBGrid::SetOptions(TDBGridOptions options) {
    options_ = options;
    UpdateLayout();
}

void TDBGrid::SetTitleFont(const forms::TFont& font) {
    titleFont_ = font;
    UpdateLayout();
}

void TDBGrid::SetBounds(int left, int top, int width, int height) {
    forms::TWinControl::SetBounds(left, top, width, height);
    UpdateLayout();
}

void TDBGrid::FontChanged() {
    forms::TWinControl::FontChanged();
    // While ParentFont() holds, the title font is replaced here, including one given through
    // SetTitleFont.
    if (ParentFont()) titleFont_ = Font();
    UpdateLayout();
}

data::TField* TDBGrid::SelectedField() const {
    // The range test also covers a grid without columns, where col_ is 0.
    if (col_ < 0 || col_ >= int(columns_.size())) return nullptr;
    return columns_[col_].Field;
}

int TDBGrid::CurrentLine() const {
    auto ds = link_.DataSet();
    if (!link_.Active() || !ds) return 0;
    return std::max(0, ds->CurrentIndex() - link_.FirstRecord());
}

int TDBGrid::RowsShown() const {
    int rows = link_.Active() ? link_.RecordCount() : 0;
    // Without records one line still counts as shown. std::clamp needs lines_ to be at least 1,
    // which UpdateLayout ensures.
    return std::clamp(rows, 1, lines_);
}

// The wider of data and title wins. With zeroWidth_ 7 and a display width of 10 the data needs 74;
// a title 90 pixels wide makes it 94, but only with dgTitles.
int TDBGrid::ColumnWidthFor(const data::TField* field, const std::string& title) const {
    if (!field) return 64;
    int w = zeroWidth_ * field->DisplayWidth() + 4;
    if (options_ & dgTitles) {
        QFontMetrics tm(forms::ToQFont(titleFont_));
        int tw = tm.horizontalAdvance(QString::fromStdString(title)) + 4;
        if (tw > w) w = tw;
    }
    return w;
}

void TDBGrid::MakeColumns() {
    // Remembered by field, not by index, so the user stays on the same column when others appear
    // or vanish. The pointer is only compared afterwards.
    data::TField* current = SelectedField();
    columns_.clear();
    auto ds = link_.DataSet();
    if (ds && link_.Active()) {
        // ColumnWidthFor uses zeroWidth_, so the metrics must be fresh before widths are computed.
        UpdateMetrics();
        const auto& fields = ds->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            data::TField* f = fields[i];
            if (!f->Visible) continue;
            TColumn c;
            c.Field = f;
            c.Title = f->DisplayName();
            c.Alignment = f->Alignment;
            c.ReadOnly = f->ReadOnly;
            // Dragged widths are kept by field name and so survive the rebuild of the list.
            auto dragged = draggedWidths_.find(f->FieldName);
            c.Width = dragged != draggedWidths_.end() ? dragged->second
                                                       : ColumnWidthFor(f, c.Title);
            c.TabStop = !c.ReadOnly && f->FieldKind != data::fkCalculated;
            columns_.push_back(c);
        }
    }
    int newCol = 0;
    for (int i = 0; i < int(columns_.size()); ++i)
        if (columns_[i].Field == current) newCol = i;
    // Falls back to column 0 when the old field is gone, and stays 0 for an empty list.
    col_ = std::min(newCol, std::max(0, int(columns_.size()) - 1));
    leftCol_ = std::min(leftCol_, std::max(0, int(columns_.size()) - 1));
}

void TDBGrid::UpdateMetrics() {
    QFontMetrics fm(forms::ToQFont(Font()));
    QFontMetrics tm(forms::ToQFont(titleFont_));
    zeroWidth_ = fm.horizontalAdvance(QLatin1Char('0'));
    // A font 14 pixels high gives 14 + 3 + 1 = 18 with row lines. The line drawn below the row is
    // extra, so rows then repeat every 19 pixels.
    rowHeight_ = fm.height() + 3 + ((options_ & dgRowLines) ? 1 : 0);
    titleHeight_ = (options_ & dgTitles) ? tm.height() + 4 : 0;
}

QRect TDBGrid::ClientArea() const {
    const int w = Width();
    const int h = Height();
    return QRect(kFrame, kFrame, std::max(0, w - 2 * kFrame), std::max(0, h - 2 * kFrame));
}

QRect TDBGrid::DataArea() const {
    QRect r = ClientArea();
    // isHidden tells the bar's own setting; isVisible would also be false while the parent is not
    // yet shown.
    if (vbar_ && !vbar_->isHidden()) r.setRight(r.right() - vbar_->width());
    if (hbar_ && !hbar_->isHidden()) r.setBottom(r.bottom() - hbar_->height());
    return r;
}

void TDBGrid::UpdateLayout() {
    // SetBufferCount below may send notices that lead back here through FollowCursor; the flag
    // stops that recursion.
    if (inLayout_) return;
    inLayout_ = true;
    UpdateMetrics();
    for (auto& c : columns_) {
        if (c.Field && !draggedWidths_.count(c.Field->FieldName))
            c.Width = ColumnWidthFor(c.Field, c.Title);
    }
    const int extent = widget_ ? widget_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    const QRect client = ClientArea();
    auto ds = link_.DataSet();
    CountRecords();
    bool vbar = false;
    // A sequenced set needs two records before there is anything to scroll; one without a known
    // sequence gets the bar whenever it is active.
    if (link_.Active() && ds) vbar = ds->IsSequenced() ? recordCount_ >= 2 : true;
    const int colLine = (options_ & dgColLines) ? 1 : 0;
    int total = 0;
    for (const auto& c : columns_) total += c.Width + colLine;
    if (columns_.empty()) total = 64 + colLine;
    // The vertical bar is settled before the horizontal one and does not depend on it, so one pass
    // is enough. With a client width of 300 and an extent of 16, columns totalling 290 exceed 284
    // and need the horizontal bar.
    const int dataWidth = client.width() - (vbar ? extent : 0);
    const bool hbar = total > dataWidth;
    const int dataHeight = client.height() - (hbar ? extent : 0);
    const int rowLine = (options_ & dgRowLines) ? 1 : 0;
    const int titlePitch = (options_ & dgTitles) ? titleHeight_ + rowLine : 0;
    // Only complete lines count: (200 - 19) / 19 gives 9. At least one remains however small the
    // grid is.
    lines_ = std::max(1, (dataHeight - titlePitch) / (rowHeight_ + rowLine));
    if (vbar_) {
        // QRect::right() is the last pixel inside, hence the + 1: with right 97 and extent 16 the
        // bar covers 82 to 97.
        vbar_->setGeometry(client.right() - extent + 1, client.top(), extent,
                           dataHeight);
        vbar_->setVisible(vbar);
    }
    if (hbar_) {
        hbar_->setGeometry(client.left(), client.bottom() - extent + 1,
                           client.width() - (vbar ? extent : 0), extent);
        hbar_->setVisible(hbar);
    }
    if (link_.BufferCount() != lines_) {
        try {
            link_.SetBufferCount(lines_);
        } catch (const std::exception& e) {
            // Cleared before the report: left set, it would make every later layout return at
            // once.
            inLayout_ = false;
            ReportError(e);
            return;
        }
    }
    // Follows the bars' setVisible calls, since MaxLeftCol measures DataArea, which depends on
    // them.
    leftCol_ = std::min(leftCol_, MaxLeftCol());
    inLayout_ = false;
    UpdateScrollBars();
    PlaceEditor();
    Repaint();
    lastLine_ = CurrentLine();
}

// Zero means an empty set, an unsequenced one or a count that failed; the error is swallowed
// because this runs during layout.
void TDBGrid::CountRecords() {
    auto ds = link_.DataSet();
    recordCount_ = 0;
    if (!link_.Active() || !ds || !ds->IsSequenced()) return;
    try {
        recordCount_ = ds->RecordCount();
    } catch (const std::exception&) {
        recordCount_ = 0;
    }
}

void TDBGrid::FollowCursor(bool rowsChanged) {
    const int line = CurrentLine();
    // The editor belongs to the old row, so it closes before anything is laid out for the new one.
    if (line != lastLine_ && editorOpen_) HideEditor();
    if (rowsChanged) {
        UpdateLayout();
    } else {
        CountRecords();
        UpdateScrollBars();
    }
    if (line != lastLine_) {
        RepaintLine(lastLine_);
        RepaintLine(line);
    }
    lastLine_ = line;
    PlaceEditor();
}

// Adds columns from the right while they fit. Three of 100 with column lines in a width of 250:
// two take 202, a third would need 303, so the answer is 1. A last column too wide to fit still
// yields its own index.
int TDBGrid::MaxLeftCol() const {
    const int colLine = (options_ & dgColLines) ? 1 : 0;
    const int width = DataArea().width();
    int used = 0;
    int left = int(columns_.size());
    while (left > 0 && used + columns_[left - 1].Width + colLine <= width) {
        used += columns_[left - 1].Width + colLine;
        --left;
    }
    return std::min(left, std::max(0, int(columns_.size()) - 1));
}

bool TDBGrid::FullyVisible(int col) const {
    if (col < leftCol_ || col >= int(columns_.size())) return false;
    QRect cell = CellRect(col, -1);
    return !cell.isEmpty() && cell.right() <= DataArea().right() &&
           CellRect(col, -1).width() == columns_[col].Width;
}

// Gives leftCol_ when no column fits whole.
int TDBGrid::LastFullyVisibleCol() const {
    int last = leftCol_;
    for (int c = leftCol_; c < int(columns_.size()); ++c)
        if (FullyVisible(c)) last = c;
    return last;
}

void TDBGrid::SetLeftCol(int col) {
    col = std::clamp(col, 0, MaxLeftCol());
    if (col == leftCol_) return;
    leftCol_ = col;
    UpdateScrollBars();
    PlaceEditor();
    Repaint();
}

// A column on the left is reached in one jump; to the right the view moves step by step and stops
// at the column itself or at MaxLeftCol, so the loop ends even for a column wider than the view.
void TDBGrid::ScrollColumnIntoView(int col) {
    if (col < 0 || col >= int(columns_.size())) return;
    if (col < leftCol_) {
        SetLeftCol(col);
        return;
    }
    while (!FullyVisible(col) && leftCol_ < col && leftCol_ < MaxLeftCol()) SetLeftCol(leftCol_ + 1);
}

QRect TDBGrid::CellRect(int col, int line) const {
    // Without columns, column 0 is still allowed and gets the 64 pixels that UpdateLayout also
    // assumes.
    if (col < leftCol_ || col >= std::max<int>(1, columns_.size())) return QRect();
    const QRect area = DataArea();
    const int colLine = (options_ & dgColLines) ? 1 : 0;
    const int rowLine = (options_ & dgRowLines) ? 1 : 0;
    int x = area.left();
    for (int c = leftCol_; c < col; ++c) x += columns_[c].Width + colLine;
    const int w = columns_.empty() ? 64 : columns_[col].Width;
    int y = area.top();
    int h = titleHeight_;
    if (line >= 0) {
        y += ((options_ & dgTitles) ? titleHeight_ + rowLine : 0) + line * (rowHeight_ + rowLine);
        h = rowHeight_;
    } else if (!(options_ & dgTitles)) {
        return QRect();
    }
    // Clipping makes a cell outside the area empty and narrows one that is partly covered.
    return QRect(x, y, w, h).intersected(area);
}

int TDBGrid::ColumnAt(int x) const {
    const QRect area = DataArea();
    if (x < area.left() || x > area.right()) return -1;
    const int colLine = (options_ & dgColLines) ? 1 : 0;
    int left = area.left();
    for (int c = leftCol_; c < int(columns_.size()); ++c) {
        // The dividing line counts as part of the column on its left.
        int right = left + columns_[c].Width + colLine;
        if (x < right) return c;
        left = right;
    }
    return -1;
}

int TDBGrid::LineAt(int y) const {
    const QRect area = DataArea();
    if (y < area.top() || y > area.bottom()) return -2;
    const int rowLine = (options_ & dgRowLines) ? 1 : 0;
    int top = area.top();
    if (options_ & dgTitles) {
        top += titleHeight_ + rowLine;
        if (y < top) return -1;
    }
    int line = (y - top) / (rowHeight_ + rowLine);
    return line < RowsShown() ? line : -2;
}

void TDBGrid::Repaint() {
    if (widget_) widget_->update();
}

void TDBGrid::RepaintLine(int line) {
    if (!widget_ || line < 0 || line >= lines_) return;
    // The first shown column supplies only the vertical position; the rectangle is then widened to
    // the whole data area.
    QRect r = CellRect(leftCol_, line);
    if (r.isEmpty()) return;
    r.setLeft(DataArea().left());
    r.setRight(DataArea().right());
    // One more pixel above and below takes in the neighbouring row lines.
    widget_->update(r.adjusted(0, -1, 0, 1));
}

void TDBGrid::ReportError(const std::exception& e) {
    // The program's own exceptions are passed on as they are; others are wrapped so that their
    // text can use the same box.
    if (auto de = dynamic_cast<const data::Exception*>(&e)) {
        if (forms::Application) forms::Application->ShowException(*de);
        else forms::ShowErrorBox(*de);
    } else {
        forms::ShowErrorBox(data::Exception(e.what()));
    }
}

}  // namespace controls
