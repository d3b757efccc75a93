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

bool FormWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && form_) form_->Activated();
    return QWidget::event(e);
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    area_->setGeometry(rect());
    if (form_) form_->WindowResized(e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
}

void FormWindow::moveEvent(QMoveEvent* e) {
    if (form_ && isVisible()) form_->WindowMoved(frameGeometry().x(), frameGeometry().y());
    QWidget::moveEvent(e);
}

void FormWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!form_) return;
    // Adopt the frame that the window system gives, once it gives one.
    QRect outer = frameGeometry(), inner = geometry();
    FrameMargins m{inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    if (m.left > 0 || m.top > 0) form_->FrameKnown(m);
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
