// The top-level Qt window of a TForm: a scroll area over the canvas that holds the
// children's widgets. It reports size changes, activation, closing and Tab to the form.
#pragma once

#include <QScrollArea>
#include <QWidget>

namespace forms {

class TForm;

class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form);
    QWidget* Canvas() const { return canvas_; }
    QScrollArea* ScrollArea() const { return area_; }
    void Detach() { form_ = nullptr; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Hands the frame that the window system put around the window to the form.
    void AdoptFrame();
    TForm* form_;
    QScrollArea* area_;
    QWidget* canvas_;
};

}  // namespace forms
