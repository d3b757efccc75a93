// The record grid offscreen on news tables of 1,000 and 1,000,000 rows: painting a screenful
// and scrolling by one line, each beside the same at the other size.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <map>

#include "bench_common.h"
#include "controls/dbgrids.h"
#include "table_setup.h"

namespace bench {
namespace {

constexpr int kSpan = 64;  // lines scrolled between two repositionings

// Counts the paint events of a widget and the share of its area they cover.
class PaintMeter : public QObject {
public:
    long events = 0;
    double area = 0;  // painted pixels over the widget's pixels
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            double pixels = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += double(r.width()) * r.height();
            ++events;
            area += pixels / (double(w->width()) * w->height());
        }
        return false;
    }
};

// The grid in a window of its own, about as large as the main window's grid.
struct GridWindow {
    std::unique_ptr<OpenTable> table;
    std::unique_ptr<forms::TWinControl> host;
    controls::TDBGrid* grid = nullptr;

    explicit GridWindow(const std::string& alias) {
        table = MakeTable(alias, true, false);
        host = std::make_unique<forms::TWinControl>(nullptr);
        host->SetBounds(0, 0, 820, 560);
        grid = new controls::TDBGrid(host.get());
        grid->SetParent(host.get());
        grid->SetBounds(0, 0, 800, 540);
        grid->SetDataSource(table->source);
        host->Widget()->show();
        QApplication::processEvents();
    }
    ~GridWindow() {
        host.reset();  // the grid goes with its host, before the table
        table.reset();
    }
};

std::map<std::string, std::unique_ptr<GridWindow>> g_windows;

GridWindow* Window(benchmark::State& state, const std::string& alias) {
    auto& w = g_windows[alias];
    if (!w) {
        try {
            w = std::make_unique<GridWindow>(alias);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            w.reset();
        }
    }
    return w.get();
}

// Puts the current row on the grid's last line, at permille of the table.
void PlaceAtBottom(GridWindow& w, std::int64_t rows, int permille) {
    data::TTable& table = *w.table->table;
    if (table.IsSequenced())
        table.MoveToRecNo(int(rows * permille / 1000));
    else {
        table.Last();
        table.MoveBy(-int(rows - rows * permille / 1000));
    }
    table.MoveBy(w.grid->VisibleLines());
    QApplication::processEvents();
}

// The whole grid drawn into an image, as a full repaint of the window draws it.
void Paint(benchmark::State& state, const std::string& alias, std::int64_t rows) {
    GridWindow* w = Window(state, alias);
    if (!w) return;
    PlaceAtBottom(*w, rows, 900);
    QWidget* widget = w->grid->Widget();
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        widget->render(&painter);
    }
    state.counters["lines"] = w->grid->VisibleLines();
    state.counters["rows_held"] = w->table->table->HeldCount();
}

// One data line drawn (what the scroll of one line must draw afresh).
void PaintLine(benchmark::State& state, const std::string& alias, std::int64_t rows) {
    GridWindow* w = Window(state, alias);
    if (!w) return;
    PlaceAtBottom(*w, rows, 900);
    QWidget* widget = w->grid->Widget();
    const int last = w->grid->VisibleLines() - 1;
    const QRect line = w->grid->CellRect(0, last).united(
        w->grid->CellRect(int(w->grid->Columns().size()) - 1, last));
    const QRegion region(QRect(0, line.top(), widget->width(), line.height()));
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        widget->render(&painter, QPoint(), region);
    }
}

// One line down at the bottom line: the table reads one row, the grid scrolls its picture
// and paints the new line when the event loop comes round.
void ScrollLine(benchmark::State& state, const std::string& alias, std::int64_t rows) {
    GridWindow* w = Window(state, alias);
    if (!w) return;
    PaintMeter meter;
    w->grid->Widget()->installEventFilter(&meter);
    std::chrono::steady_clock::duration moveTime{}, eventTime{};
    // A table that does not number its rows is placed by walking: again only at its end.
    const bool numbered = w->table->table->IsSequenced();
    bool placed = false;
    int left = 0;
    for (auto _ : state) {
        if (!placed || (numbered && left == 0) || w->table->table->Eof()) {
            placed = true;
            state.PauseTiming();
            w->grid->Widget()->removeEventFilter(&meter);
            PlaceAtBottom(*w, rows, 900);
            w->grid->Widget()->installEventFilter(&meter);
            left = kSpan;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        try {
            w->table->table->MoveBy(1);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        QApplication::processEvents();
        moveTime += t1 - t0;
        eventTime += std::chrono::steady_clock::now() - t1;
        --left;
    }
    w->grid->Widget()->removeEventFilter(&meter);
    state.counters["rows_held"] = w->table->table->HeldCount();
    // How much of the grid one line's scroll repaints (1 = the whole grid).
    const double steps = double(state.iterations());
    state.counters["paints"] = steps ? meter.events / steps : 0;
    state.counters["painted_share"] = steps ? meter.area / steps : 0;
    // Where the time goes: the move with the grid's reaction, and the painting afterwards.
    state.counters["move_us"] = steps ? std::chrono::duration<double, std::micro>(moveTime).count() / steps : 0;
    state.counters["paint_us"] = steps ? std::chrono::duration<double, std::micro>(eventTime).count() / steps : 0;
}

// Opening the table under a shown grid, up to the first picture.
void Open(benchmark::State& state, const std::string& alias) {
    GridWindow* w = Window(state, alias);
    if (!w) return;
    data::TTable& table = *w->table->table;
    for (auto _ : state) {
        state.PauseTiming();
        table.Close();
        QApplication::processEvents();
        state.ResumeTiming();
        try {
            table.Open();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        w->grid->Widget()->repaint();
    }
}

void RegisterDriver(const std::string& group,
                    const std::function<std::string(std::int64_t)>& alias) {
    for (std::int64_t rows : kSizes) {
        const std::string a = alias(rows), suffix = "/" + std::to_string(rows);
        benchmark::RegisterBenchmark((group + "/paint" + suffix).c_str(),
                                     [a, rows](benchmark::State& st) { Paint(st, a, rows); });
        benchmark::RegisterBenchmark((group + "/paint-line" + suffix).c_str(),
                                     [a, rows](benchmark::State& st) { PaintLine(st, a, rows); });
        benchmark::RegisterBenchmark((group + "/scroll-line" + suffix).c_str(),
                                     [a, rows](benchmark::State& st) { ScrollLine(st, a, rows); });
        benchmark::RegisterBenchmark((group + "/open" + suffix).c_str(),
                                     [a](benchmark::State& st) { Open(st, a); });
    }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    WriteEngineConfig();
    RegisterDriver("grid.native", NativeAlias);
    PgServer server;
    if (TestServer(server)) {
        bool ready = true;
        for (std::int64_t rows : kSizes) ready = ready && EnsurePgTable(server, rows);
        if (ready) RegisterDriver("grid.pg", PgAlias);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_windows.clear();
    data::FinalizeSessions();
    return 0;
}
