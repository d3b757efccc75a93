// TSplitter: drags the border between the client area and the control right of it.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "controls/extctrls.h"

namespace controls {

// Ends a running drag when Esc is pressed anywhere; the key still goes on.
class SplitterDragFilter : public QObject {
public:
    // The filter has no QObject parent; the splitter creates it and deletes it.
    explicit SplitterDragFilter(TSplitter* splitter) : splitter_(splitter) {}

protected:
    // Installed on the application, so it sees key presses whichever widget has the focus. If the
    // same Esc reaches several objects, later calls find no drag running and do nothing.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            splitter_->CancelDrag();
        return false;
    }

private:
    TSplitter* splitter_;
};

namespace {

class SplitterWidget : public QWidget {
public:
    SplitterWidget(TSplitter* splitter, QWidget* parent) : QWidget(parent), splitter_(splitter) {
        setCursor(Qt::SplitHCursor);
        setFocusPolicy(Qt::NoFocus);
        // Allowed because paintEvent fills the whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), forms::ToQColor(splitter_->Color()));
    }
    void mousePressEvent(QMouseEvent* e) override { splitter_->MouseDown(e->button(), ParentX(e)); }
    // Qt sends a double-click event in place of the second press, so without this a quick second
    // press could not start a drag.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override { splitter_->MouseMove(e->buttons(), ParentX(e)); }
    void mouseReleaseEvent(QMouseEvent*) override { splitter_->MouseUp(); }

private:
    // Event positions are relative to the widget. Adding the model's Left() gives the parent
    // coordinates that MouseDown and MouseMove expect.
    int ParentX(QMouseEvent* e) const {
        return splitter_->Left() + static_cast<int>(e->position().x());
    }
    TSplitter* splitter_;
};

// The feedback bar: the pixels beneath it, inverted in a checkerboard.
class FeedbackBar : public QWidget {
public:
    explicit FeedbackBar(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }
    void SetPixels(const QImage& pixels) {
        pixels_ = pixels;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, pixels_); }

private:
    QImage pixels_;
};

}  // namespace

// The checkerboard follows source coordinates, not those of the result, so the pattern stays fixed
// to the parent while the bar moves over it. Pixels with an even sx + sy are inverted: (10, 4) is,
// (11, 4) is not. Points outside the source take the button face colour.
QImage CheckerInverted(const QImage& source, const QRect& rect) {
    QImage out(rect.size(), QImage::Format_RGB32);
    const QColor outside = forms::ToQColor(forms::clBtnFace);
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const int sx = rect.x() + x, sy = rect.y() + y;
            QRgb pixel = source.valid(sx, sy) ? source.pixel(sx, sy) : outside.rgb();
            // Flips the three colour bytes only: 0xFFD4D0C8 becomes 0xFF2B2F37.
            if (((sx + sy) & 1) == 0) pixel ^= 0x00FFFFFF;
            out.setPixel(x, y, pixel | 0xFF000000);
        }
    }
    return out;
}

TSplitter::TSplitter(data::TComponent* owner) : forms::TGraphicControl(owner) {
    escFilter_ = new SplitterDragFilter(this);
    SetAlign(forms::alLeft);
    SetBounds(0, 0, 3, 100);
}

TSplitter::~TSplitter() {
    // Must come before the delete, since ending a drag takes the filter off the application and
    // still needs it.
    CancelDrag();
    delete escFilter_;
}

bool TSplitter::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "MinSize")) {
        int n;
        // A value below 1 or of another kind is refused and MinSize keeps its old value.
        if (!IntFrom(value, n) || n < 1) return false;
        MinSize = n;
        return true;
    }
    if (data::SameText(name, "AutoSnap")) return BoolFrom(value, AutoSnap);
    if (data::SameText(name, "Beveled")) return BoolFrom(value, Beveled);
    if (data::SameText(name, "ResizeStyle")) {
        static const struct {
            const char* name;
            TResizeStyle style;
        } styles[] = {{"rsNone", rsNone},
                      {"rsLine", rsLine},
                      {"rsUpdate", rsUpdate},
                      {"rsPattern", rsPattern}};
        std::string ident;
        if (!IdentFrom(value, ident)) return false;
        for (const auto& s : styles) {
            if (data::SameText(ident, s.name)) {
                ResizeStyle = s.style;
                return true;
            }
        }
        return false;
    }
    return forms::TGraphicControl::SetProperty(name, value);
}

QWidget* TSplitter::CreateWidget(QWidget* parentWidget) {
    return new SplitterWidget(this, parentWidget);
}

forms::TControl* TSplitter::FindControl() const {
    if (!Parent()) return nullptr;
    // Probes the first pixel to the right of the splitter, at its top edge. With Left 200 and
    // Width 3 that is x = 203.
    const int x = Left() + Width(), y = Top();
    for (forms::TControl* c : Parent()->Controls()) {
        if (c == this || !c->Visible() || !c->Enabled()) continue;
        // A control of width 0 counts as one pixel wide, so one that was snapped shut can still be
        // found and dragged open.
        const int w = c->Width() > 0 ? c->Width() : 1;
        if (x >= c->Left() && x < c->Left() + w && y >= c->Top() && y < c->Top() + c->Height())
            return c;
    }
    return nullptr;
}

int TSplitter::WidthFor(int x) const {
    // The resized control lies to the right, so moving right narrows it: from width 150, a press
    // at 200 and a move to 180 give 170. The lower limit is tested first and wins if the limits
    // cross.
    const int width = startWidth_ - (x - downX_);
    if (width < minWidth_) return minWidth_;
    if (width > maxWidth_) return maxWidth_;
    return width;
}

void TSplitter::MouseDown(Qt::MouseButton button, int x) {
    // A further press during a drag is ignored, so the starting values stay as they were.
    if (button != Qt::LeftButton || Dragging()) return;
    forms::TControl* control = FindControl();
    if (!control) return;
    resized_ = control;
    downX_ = x;
    startWidth_ = control->Width();
    int sideWidths = 0;
    for (forms::TControl* c : Parent()->Controls())
        if (c->Visible() && (c->Align() == forms::alLeft || c->Align() == forms::alRight))
            sideWidths += c->Width();
    minWidth_ = MinSize;
    // sideWidths already includes the resized control when it is aligned left or right, so its
    // width is added back. With a client width of 600, MinSize 30, a splitter of 3 and a control
    // of 150, the limit is 600 - 30 - 153 + 150 = 567, which leaves 30 for the client area.
    maxWidth_ = Parent()->ClientRect().width() - MinSize - sideWidths + startWidth_;
    newSize_ = WidthFor(x);
    // The picture is taken before the bar is first shown; otherwise the bar would be part of it
    // and be inverted again.
    if (QWidget* w = WidgetIfMade(); w && w->parentWidget())
        snapshot_ = w->parentWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ShowFeedback(newSize_);
    qApp->installEventFilter(escFilter_);
}

void TSplitter::MouseMove(Qt::MouseButtons buttons, int x) {
    if (!Dragging() || !(buttons & Qt::LeftButton)) return;
    const int width = WidthFor(x);
    ShowFeedback(width);
    // The bar stops at MinSize, but with AutoSnap on that position means closed: at MinSize 30 a
    // width of 30 is stored as 0, while 31 stays 31.
    newSize_ = AutoSnap && width <= MinSize ? 0 : width;
}

void TSplitter::MouseUp() {
    if (!Dragging()) return;
    // The control is saved here because EndDrag clears resized_. The right edge stays put: a
    // control at 400 with width 150 ends at 550, so a new width of 170 moves its left edge to 380.
    forms::TControl* control = resized_;
    const int rightEdge = control->Left() + control->Width();
    const int width = newSize_;
    EndDrag();
    control->SetBounds(rightEdge - width, control->Top(), width, control->Height());
    if (Parent()) Parent()->AlignControls();
}

void TSplitter::CancelDrag() {
    if (Dragging()) EndDrag();
}

// Shared end of a finished and a cancelled drag. It leaves the control's bounds alone; only
// MouseUp applies newSize_.
void TSplitter::EndDrag() {
    HideFeedback();
    qApp->removeEventFilter(escFilter_);
    resized_ = nullptr;
    snapshot_ = QImage();
}

QRect TSplitter::FeedbackRect() const {
    if (!Dragging()) return QRect();
    return QRect(barLeft_, Top(), Width(), Height());
}

void TSplitter::ShowFeedback(int width) {
    // Set before the early return, so FeedbackRect is right even when no bar is drawn, as with
    // rsNone.
    barLeft_ = resized_->Left() + resized_->Width() - width - Width();
    QWidget* own = WidgetIfMade();
    if (ResizeStyle == rsNone || !own || !own->parentWidget()) return;
    // Parent coordinates of the model and of the widgets may differ by a scroll offset.
    const QPoint offset = own->pos() - QPoint(Left(), Top());
    const QRect area = FeedbackRect().translated(offset);
    auto* bar = static_cast<FeedbackBar*>(bar_.data());
    if (!bar) {
        bar = new FeedbackBar(own->parentWidget());
        bar_ = bar;
    }
    bar->setGeometry(area);
    // area is in the parent widget's coordinates, the same as the grabbed snapshot_, so it picks
    // the pixels under the bar.
    bar->SetPixels(CheckerInverted(snapshot_, area));
    bar->raise();
    bar->show();
}

// bar_ is a QPointer and turns null once the bar is gone, whether deleted here or by its parent
// widget. A repeated call is therefore harmless, and the next drag makes a new bar.
void TSplitter::HideFeedback() { delete bar_.data(); }

}  // namespace controls
