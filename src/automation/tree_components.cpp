/*
 * Describes one component as JSON for the tree. ComponentEntry writes the name and class, adds
 * position and state for visual controls, and then picks further fields by exact class name: text
 * for labels and editors, cells for grids, buttons for navigators, cursor state for tables.
 * Widgets are read only where they already exist, so keys may be absent for a control not yet
 * shown. Reading a grid moves the data link's active record for a while, and DrawRecordGuard puts
 * field reads back afterwards.
 */
#include "automation/tree_components.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <cstring>

#include "automation/targets.h"
#include "controls/dbctrls.h"
#include "controls/dbgrids.h"
#include "controls/dbnavigator.h"
#include "controls/extctrls.h"
#include "controls/stdctrls.h"
#include "data/datasource.h"
#include "data/dbtables.h"

namespace automation {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Matches the exact name, not descendants. The static_casts in ComponentEntry rest on it: a class
// that answers with one of those names must be that type or derive from it.
bool Is(const data::TComponent* c, const char* className) {
    return std::strcmp(c->ClassName(), className) == 0;
}

// The switch has no default label, so a compiler can warn when a state is added; a value outside
// the four gives "unknown".
const char* StateName(data::TDataSetState state) {
    switch (state) {
        case data::dsInactive: return "dsInactive";
        case data::dsBrowse: return "dsBrowse";
        case data::dsEdit: return "dsEdit";
        case data::dsInsert: return "dsInsert";
    }
    return "unknown";
}

// A missing bar gives an empty object, so "vscroll" and "hscroll" are present in a grid's entry
// either way.
QJsonObject ScrollBarJson(const QScrollBar* bar) {
    if (!bar) return {};
    return QJsonObject{{"min", bar->minimum()},     {"max", bar->maximum()},
                       {"value", bar->value()},     {"pageStep", bar->pageStep()},
                       {"visible", bar->isVisible()}, {"enabled", bar->isEnabled()}};
}

// Points the dataset's field reads at each line shown, as drawing does, and back after.
class DrawRecordGuard {
public:
    explicit DrawRecordGuard(data::TDataSet* ds) : ds_(ds) {}
    // Runs on an exception as well, so a failure halfway through the lines cannot leave later
    // field reads pointing at a drawn line.
    ~DrawRecordGuard() {
        if (ds_) ds_->SetDrawRecord(-1);
    }

private:
    data::TDataSet* ds_;
};

QJsonObject GridJson(controls::TDBGrid* grid) {
    QJsonObject out;
    out["row"] = grid->CurrentLine();
    out["col"] = grid->SelectedIndex();
    out["leftCol"] = grid->LeftCol();
    out["visibleLines"] = grid->VisibleLines();
    QJsonArray titles;
    for (const controls::TColumn& column : grid->Columns()) titles.append(Q(column.Title));
    out["columns"] = titles;
    QJsonArray lines;
    auto& link = grid->DataLink();
    data::TDataSet* ds = link.DataSet();
    if (link.Active() && ds) {
        DrawRecordGuard guard(ds);
        // Bounded by both counts: 3 records in a grid with room for 10 lines give 3 rows, and 50
        // records give 10.
        const int rows = std::min(link.RecordCount(), grid->VisibleLines());
        for (int line = 0; line < rows; ++line) {
            // Has to come before the cells are read, since DisplayText answers for the record
            // chosen here.
            link.SetActiveRecord(line);
            QJsonArray cells;
            for (const controls::TColumn& column : grid->Columns()) {
                QString text;
                // A field that throws, or a column without a field, gives an empty cell. Each line
                // thus keeps one cell per column and lines up with "columns".
                try {
                    if (column.Field) text = Q(column.Field->DisplayText());
                } catch (const std::exception&) {
                    text.clear();
                }
                cells.append(text);
            }
            lines.append(cells);
        }
    }
    out["lines"] = lines;
    out["editorOpen"] = grid->EditorOpen();
    if (grid->EditorOpen() && grid->Editor()) out["editorText"] = grid->Editor()->text();
    out["vscroll"] = ScrollBarJson(grid->VerticalBar());
    out["hscroll"] = ScrollBarJson(grid->HorizontalBar());
    return out;
}

QJsonObject NavigatorJson(controls::TDBNavigator* navigator) {
    // Indexed by TNavigateBtn, so the order must follow that enum. Extra names fail to compile,
    // but a missing one would leave a null pointer that is used as a key below.
    static const char* const names[controls::NavButtonCount] = {
        "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
        "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
    QJsonObject buttons;
    const controls::TButtonSet visible = navigator->VisibleButtons();
    for (int i = 0; i < controls::NavButtonCount; ++i) {
        const auto button = static_cast<controls::TNavigateBtn>(i);
        buttons[names[i]] = QJsonObject{{"enabled", navigator->ButtonEnabled(button)},
                                        {"visible", bool(visible[i])},
                                        {"rect", RectJson(navigator->ButtonRect(button))}};
    }
    return buttons;
}

QJsonObject TableJson(data::TTable* table) {
    QJsonObject out;
    out["state"] = StateName(table->State());
    out["active"] = table->Active();
    out["tableName"] = Q(table->TableName);
    out["databaseName"] = Q(table->DatabaseName);
    // Cursor fields appear only for an open table; a closed one reports just its state and names.
    if (table->Active()) {
        out["bof"] = table->Bof();
        out["eof"] = table->Eof();
        out["modified"] = table->Modified();
        out["recNo"] = table->RecNo();
        // Counting may fail in the database. The error text goes into a key of its own, so the
        // rest of the tree still gets through.
        try {
            out["recordCount"] = table->RecordCount();
        } catch (const std::exception& e) {
            out["recordCountError"] = QString::fromUtf8(e.what());
        }
    }
    return out;
}

void AddControlState(QJsonObject& entry, forms::TControl* control, QWidget* window) {
    // "bounds" is the component's own rectangle, while "geometry" below is measured from the
    // top-left corner of the window.
    entry["bounds"] = RectJson(control->BoundsRect());
    if (control->Parent()) entry["parent"] = Q(control->Parent()->Name());
    QWidget* w = control->WidgetIfMade();
    // Without a widget there is no "geometry" or "focused" key, and the control counts as not
    // visible whatever its own setting says.
    if (!w) {
        entry["visible"] = false;
        entry["enabled"] = control->Enabled();
        return;
    }
    entry["geometry"] = RectJson(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    entry["visible"] = w->isVisible();
    entry["enabled"] = w->isEnabled();
    QWidget* focus = QApplication::focusWidget();
    entry["focused"] = focus && (focus == w || w->isAncestorOf(focus));
}

}  // namespace

QJsonObject ComponentEntry(data::TComponent* c, QWidget* window) {
    QJsonObject entry{{"name", Q(c->Name())}, {"class", QString::fromLatin1(c->ClassName())}};
    // Components that are not controls, such as tables and data sources, skip this step and so
    // carry no position or visibility.
    if (auto* control = dynamic_cast<forms::TControl*>(c)) AddControlState(entry, control, window);
    if (Is(c, "TLabel")) {
        entry["text"] = Q(static_cast<controls::TLabel*>(c)->Caption());
    } else if (Is(c, "TPanel")) {
        entry["text"] = Q(static_cast<controls::TPanel*>(c)->Caption);
    } else if (Is(c, "TDBEdit")) {
        auto* edit = static_cast<controls::TDBEdit*>(c);
        // "text" is missing, rather than empty, until the widget exists; the same goes for the
        // memo below.
        if (edit->WidgetIfMade()) entry["text"] = edit->Editor()->text();
        entry["readOnly"] = edit->ReadOnly();
        entry["dataField"] = Q(edit->DataField());
        entry["modified"] = edit->ChangedMark();
    } else if (Is(c, "TDBMemo")) {
        auto* memo = static_cast<controls::TDBMemo*>(c);
        if (memo->WidgetIfMade()) entry["text"] = memo->Editor()->toPlainText();
        entry["readOnly"] = memo->ReadOnly();
        entry["dataField"] = Q(memo->DataField());
        entry["modified"] = memo->ChangedMark();
    } else if (Is(c, "TDBGrid")) {
        entry["grid"] = GridJson(static_cast<controls::TDBGrid*>(c));
    } else if (Is(c, "TDBNavigator")) {
        entry["buttons"] = NavigatorJson(static_cast<controls::TDBNavigator*>(c));
    } else if (Is(c, "TTable")) {
        entry["table"] = TableJson(static_cast<data::TTable*>(c));
    } else if (Is(c, "TDataSource")) {
        auto* source = static_cast<data::TDataSource*>(c);
        entry["state"] = StateName(source->State());
        entry["dataSet"] = source->DataSet() ? Q(source->DataSet()->Name()) : QString();
    }
    return entry;
}

}  // namespace automation
