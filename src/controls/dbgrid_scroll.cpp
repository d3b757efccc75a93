// The grid's scroll bars: the vertical one stands for the table, the horizontal one scrolls
// by whole columns.
#include <QScrollBar>
#include <QSignalBlocker>

#include "controls/dbgrids.h"
#include "data/dataset.h"

namespace controls {

namespace {
// Ties two scroll bars to the grid in both directions. Actions and releases of a bar move the
// record or the leftmost column, and UpdateScrollBars then sets the thumb from where the grid
// really is, even if the move failed. A dragged thumb changes nothing until it is let go. The
// vertical bar counts records when the dataset is sequenced and otherwise has five rough
// positions; the horizontal bar spreads the possible left columns over 0 to 127.
constexpr int kHorizontalSpread = 127;
}

void TDBGrid::MakeScrollBars(QWidget* parent) {
    vbar_ = new QScrollBar(Qt::Vertical, parent);
    hbar_ = new QScrollBar(Qt::Horizontal, parent);
    for (QScrollBar* bar : {vbar_, hbar_}) {
        // Without focus of their own, the bars do not take it from the editor when clicked.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setTracking(false);
        bar->hide();
        bar->installEventFilter(parent);
    }
    // The parent is the context object, so the connections end with it. The lambdas hold this, so
    // the grid has to exist for as long as the bars can send signals.
    QObject::connect(vbar_, &QAbstractSlider::actionTriggered, parent,
                     [this](int action) { VerticalAction(action); });
    QObject::connect(vbar_, &QAbstractSlider::sliderReleased, parent,
                     [this] { VerticalReleased(); });
    QObject::connect(hbar_, &QAbstractSlider::actionTriggered, parent,
                     [this](int action) { HorizontalAction(action); });
    QObject::connect(hbar_, &QAbstractSlider::sliderReleased, parent,
                     [this] { HorizontalReleased(); });
}

// Skips hidden bars and does not move a thumb the user is holding.
void TDBGrid::UpdateScrollBars() {
    if (!vbar_ || !hbar_) return;
    auto ds = link_.DataSet();
    if (link_.Active() && ds && !vbar_->isHidden()) {
        // Keeps the bar from sending signals while it is being set from the table.
        const QSignalBlocker block(vbar_);
        try {
            if (ds->IsSequenced()) {
                const int count = recordCount_;
                // An empty table still gets the valid range 1 to 1.
                vbar_->setRange(1, std::max(1, count));
                vbar_->setPageStep(lines_);
                vbar_->setSingleStep(1);
                // While a row is being inserted the thumb stays where it was.
                if (ds->State() != data::dsInsert && !vbar_->isSliderDown())
                    vbar_->setValue(ds->RecNo());
            } else {
                // Without record numbers only three states are shown: 0 at the start, 4 at the end
                // and 2 anywhere between.
                vbar_->setRange(0, 4);
                vbar_->setPageStep(0);
                vbar_->setSingleStep(1);
                if (!vbar_->isSliderDown())
                    vbar_->setValue(ds->Bof() ? 0 : ds->Eof() ? 4 : 2);
            }
        } catch (const std::exception&) {
            // A count the engine cannot give leaves the bar as it was.
        }
    }
    if (!hbar_->isHidden()) {
        const QSignalBlocker block(hbar_);
        const int maxLeft = MaxLeftCol();
        hbar_->setRange(0, kHorizontalSpread);
        hbar_->setPageStep(0);
        if (!hbar_->isSliderDown())
            hbar_->setValue(maxLeft > 0 ? leftCol_ * kHorizontalSpread / maxLeft : 0);
    }
}

void TDBGrid::VerticalAction(int action) {
    auto ds = link_.DataSet();
    if (!link_.Active() || !ds) return;
    try {
        const int line = CurrentLine();
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            link_.MoveBy(-(line + 1));
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            link_.MoveBy(link_.RecordCount() - line);
            break;
        case QAbstractSlider::SliderPageStepSub:
            link_.MoveBy(-lines_);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            link_.MoveBy(lines_);
            break;
        case QAbstractSlider::SliderToMinimum:
            ds->First();
            break;
        case QAbstractSlider::SliderToMaximum:
            ds->Last();
            break;
        case QAbstractSlider::SliderMove:
            // A drag waits for the release; "scroll here" from the bar's menu acts at once.
            if (!vbar_->isSliderDown()) VerticalReleased();
            return;
        default:
            break;
        }
        HideEditor();
    } catch (const std::exception& e) {
        ReportError(e);
    }
    // Qt has already shifted the slider position for the action; this puts it where the current
    // record is.
    UpdateScrollBars();
}

void TDBGrid::VerticalReleased() {
    auto ds = link_.DataSet();
    if (!link_.Active() || !ds) return;
    // The slider position is read, not the value, because Qt has not yet passed the new position
    // on to the value.
    const int pos = vbar_->sliderPosition();
    try {
        if (ds->IsSequenced()) {
            const int count = ds->RecordCount();
            if (pos <= 1) ds->First();
            else if (pos >= count) ds->Last();
            else ds->MoveToRecNo(pos);
        } else {
            // Position 2 is the resting place and moves nothing; 1 and 3 move by a page, after
            // which the update below sets the thumb again.
            switch (pos) {
            case 0: ds->First(); break;
            case 1: link_.MoveBy(-lines_); break;
            case 3: link_.MoveBy(lines_); break;
            case 4: ds->Last(); break;
            default: break;
            }
        }
        HideEditor();
    } catch (const std::exception& e) {
        ReportError(e);
    }
    UpdateScrollBars();
}

void TDBGrid::HorizontalAction(int action) {
    // A page is the number of fully visible columns: with leftCol_ 2 and column 5 the last one, it
    // is 4. At least 1, so a column wider than the grid can still be paged past.
    const int visible = std::max(1, LastFullyVisibleCol() - leftCol_ + 1);
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: SetLeftCol(leftCol_ - 1); break;
    case QAbstractSlider::SliderSingleStepAdd: SetLeftCol(leftCol_ + 1); break;
    case QAbstractSlider::SliderPageStepSub: SetLeftCol(leftCol_ - visible); break;
    case QAbstractSlider::SliderPageStepAdd: SetLeftCol(leftCol_ + visible); break;
    case QAbstractSlider::SliderToMinimum: SetLeftCol(0); break;
    case QAbstractSlider::SliderToMaximum: SetLeftCol(MaxLeftCol()); break;
    case QAbstractSlider::SliderMove:
        if (!hbar_->isSliderDown()) HorizontalReleased();
        return;
    default: break;
    }
    UpdateScrollBars();
}

void TDBGrid::HorizontalReleased() {
    const int maxLeft = MaxLeftCol();
    const int pos = hbar_->sliderPosition();
    // Adding half the spread rounds to the nearest column. With a highest left column of 4, column
    // 1 puts the thumb at 31, and (124 + 63) / 127 gives 1 again; plain division would give 0.
    SetLeftCol((pos * maxLeft + kHorizontalSpread / 2) / kHorizontalSpread);
    UpdateScrollBars();
}

}  // namespace controls
