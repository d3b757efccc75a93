#include "forms/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include "forms/forms.h"

namespace forms {

FormWindow::FormWindow(TForm* form) : QWidget(nullptr), form_(form) {
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(false);
    area_->setFocusPolicy(Qt::NoFocus);
    canvas_ = new QWidget;
    canvas_->setAutoFillBackground(true);
    area_->setWidget(canvas_);
    area_->viewport()->setAutoFillBackground(false);
    area_->setGeometry(rect());
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!form_ || !now || now->window() != this) return;
        if (auto* c = dynamic_cast<TWinControl*>(ControlFromWidget(now))) {
            if (c != form_) {
                form_->SetActiveControl(c);
                form_->ScrollInView(c);
            }
        }
    });
}

void FormWindow::AdoptFrame() {
    // The frame of the normal state; a maximised window's frame may be another one.
    if (!form_ || !isVisible() || windowState() != Qt::WindowNoState) return;
    // The window system frames a window only after it is shown; the frame may show up late.
    QRect outer = frameGeometry(), inner = geometry();
    FrameMargins m{inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    if (m.left > 0 || m.top > 0) form_->FrameKnown(m);
}

bool FormWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && form_) {
        AdoptFrame();
        form_->Activated();
    }
    return QWidget::event(e);
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    area_->setGeometry(rect());
    // The window's size now: a resize event that was held back while the window was being
    // shown may carry an older one.
    if (form_) form_->WindowResized(width(), height());
    QWidget::resizeEvent(e);
}

void FormWindow::moveEvent(QMoveEvent* e) {
    if (form_ && isVisible()) form_->WindowMoved(frameGeometry().x(), frameGeometry().y());
    AdoptFrame();
    QWidget::moveEvent(e);
}

void FormWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    AdoptFrame();
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The form decides: the main window terminates the application and stays as it is.
    e->ignore();
    if (form_) form_->Close();
}

bool FormWindow::focusNextPrevChild(bool next) {
    if (!form_) return QWidget::focusNextPrevChild(next);
    auto* current = dynamic_cast<TWinControl*>(ControlFromWidget(QApplication::focusWidget()));
    form_->SelectNext(current ? current : form_->ActiveControl(), next);
    return true;
}

}  // namespace forms
