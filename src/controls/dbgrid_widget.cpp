// The grid's widget: hands Qt's events to the grid, never lets an exception reach Qt.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include "controls/dbgrids.h"

namespace controls {

GridWidget::GridWidget(TDBGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setFocusPolicy(Qt::TabFocus);  // a press takes the focus through the grid's own rule
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool GridWidget::event(QEvent* e) {
    if (!grid_) return QWidget::event(e);
    // With dgTabs the grid moves between its cells on Tab instead of leaving.
    if (e->type() == QEvent::KeyPress) {
        auto k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            (grid_->Options() & dgTabs)) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void GridWidget::paintEvent(QPaintEvent* e) {
    if (!grid_) return;
    QPainter p(this);
    try {
        grid_->Paint(p, e->rect());
    } catch (const std::exception&) {
        // A field that cannot give its text leaves its cell as drawn so far.
    }
}

void GridWidget::resizeEvent(QResizeEvent*) {
    if (grid_) grid_->UpdateLayout();
}

void GridWidget::mousePressEvent(QMouseEvent* e) {
    if (grid_) grid_->MousePress(e);
}
void GridWidget::mouseDoubleClickEvent(QMouseEvent*) {}  // nothing beyond its first press
void GridWidget::mouseMoveEvent(QMouseEvent* e) {
    if (grid_) grid_->MouseMove(e);
}
void GridWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (grid_) grid_->MouseRelease(e);
}
void GridWidget::wheelEvent(QWheelEvent* e) {
    if (grid_) grid_->Wheel(e);
}

void GridWidget::keyPressEvent(QKeyEvent* e) {
    if (!grid_) return;
    // While the editor is open it has the keys, also those that reach the grid first.
    if (grid_->editorOpen_ && grid_->editor_ && grid_->editor_->isVisible()) {
        QCoreApplication::sendEvent(grid_->editor_, e);
        return;
    }
    grid_->KeyDown(e);
}

void GridWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (!grid_) return;
    if (grid_->editorOpen_ && grid_->editor_) grid_->editor_->setFocus(e->reason());
    grid_->RepaintLine(grid_->CurrentLine());
}

void GridWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (!grid_) return;
    grid_->RepaintLine(grid_->CurrentLine());
    grid_->FocusLeft(QApplication::focusWidget(), e->reason());
}

// The scroll bars take the grid's focus first, as a press does.
bool GridWidget::eventFilter(QObject* watched, QEvent* e) {
    if (!grid_) return QWidget::eventFilter(watched, e);
    if ((watched == grid_->vbar_ || watched == grid_->hbar_) &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        if (!grid_->TakeFocus()) return true;
        try {
            grid_->WritePending();
        } catch (const std::exception& ex) {
            grid_->ReportError(ex);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace controls
