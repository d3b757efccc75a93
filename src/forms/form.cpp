/*
 * Keeps a window's outer bounds, frame and client size in step, decides on scroll bars from the
 * extents of its controls, and mirrors the result into a Qt window once one has been made.
 * SetBounds derives the client size, realigns the controls when it changed and pushes the state
 * out through SyncWidget; WindowResized and WindowMoved bring changes back from Qt. The syncing_
 * flag separates the two directions, so that a push is not read back as a change by the user.
 * Stored properties and screen scaling work on the same state.
 */
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "forms/form_window.h"
#include "forms/forms.h"
#include "forms/property_values.h"

namespace forms {

TForm::TForm(data::TComponent* owner) : TWinControl(owner) {
    SetColor(clBtnFace);
    // The qualified call bypasses TForm::SetBounds, so no alignment or widget update runs on a
    // form still under construction.
    TControl::SetBounds(0, 0, 0, 0);
}

TForm::~TForm() {
    // Set first because AlignControls checks IsDestroying, and the deletions below must not start
    // a new layout.
    SetDestroyingMark();
    if (window_) {
        window_->hide();
        window_->Detach();
    }
    // Cleared before the controls are deleted, so it cannot point to a freed one.
    activeControl_ = nullptr;
    // The children, the last first, each container freeing its own the same way.
    while (!Controls().empty()) {
        // The list is read afresh each round. The loop relies on a deleted control leaving
        // Controls().
        TControl* last = Controls().back();
        NotifyFreeing(last);
        delete last;
    }
    // Then whatever else the window owns, the last first.
    while (!Components().empty()) {
        data::TComponent* last = Components().back();
        // Taken out of the list first, so the remaining components are told of the removal and the
        // leaving one is not. Notification must not change Components(), which is being walked
        // here.
        last->RemoveFromOwner();
        for (data::TComponent* other : Components()) other->Notification(last, true);
        NotifyFreeing(last);
        delete last;
    }
}

// ---- size, frame, scrolling ----

void TForm::SetBounds(int left, int top, int width, int height) {
    // The window's widget is placed by SyncWidget: its geometry is the client area.
    StoreBounds(left, top, width, height);
    // With side frames of 8 each, a width of 100 leaves 84 for the client area; a width of 10
    // gives 0, not a negative size.
    int cw = std::max(0, width - frame_.left - frame_.right);
    int ch = std::max(0, height - frame_.top - frame_.bottom);
    // A mere move skips the layout and only reaches SyncWidget.
    if (cw != clientWidth_ || ch != clientHeight_) {
        clientWidth_ = cw;
        clientHeight_ = ch;
        AlignControls();
    }
    SyncWidget();
}

void TForm::SetClientSize(int width, int height) {
    SetBounds(Left(), Top(), width + frame_.left + frame_.right,
              height + frame_.top + frame_.bottom);
}

void TForm::SetFrame(const FrameMargins& frame) {
    frame_ = frame;
    // The client size is never computed below 0, so -1 always counts as a change in SetBounds and
    // forces a layout.
    clientWidth_ = -1;  // force the client size to be worked out again
    SetBounds(Left(), Top(), Width(), Height());
}

int TForm::HorzScrollRange() const {
    // Left-aligned and free controls count by their right edge. Right-aligned ones count by width
    // only, since their position follows the window: an edge at 200 plus a right-aligned 50 makes
    // 250. Other alignments add nothing.
    int range = 0, margin = 0;
    for (TControl* c : Controls()) {
        if (!c->Visible()) continue;
        if (c->Align() == alLeft || c->Align() == alNone) range = std::max(range, c->Left() + c->Width());
        else if (c->Align() == alRight) margin += c->Width();
    }
    return range + margin;
}

int TForm::VertScrollRange() const {
    // The same rule by height: bottom edges of top-aligned and free controls, plus the heights of
    // bottom-aligned ones.
    int range = 0, margin = 0;
    for (TControl* c : Controls()) {
        if (!c->Visible()) continue;
        if (c->Align() == alTop || c->Align() == alNone) range = std::max(range, c->Top() + c->Height());
        else if (c->Align() == alBottom) margin += c->Height();
    }
    return range + margin;
}

static int ScrollBarExtent() {
    // The fixed value lets the layout be computed without an application object.
    return qApp ? qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}

QRect TForm::AlignArea() const {
    int viewW = clientWidth_ - (vBar_ ? ScrollBarExtent() : 0);
    int viewH = clientHeight_ - (hBar_ ? ScrollBarExtent() : 0);
    // Never smaller than the scroll range, so controls in a small window keep their places and are
    // scrolled to instead of squeezed.
    return QRect(0, 0, std::max(viewW, HorzScrollRange()), std::max(viewH, VertScrollRange()));
}

void TForm::AlignControls() {
    // Layout is held back while a description is read; InitInheritedComponent calls RealignAll at
    // its end.
    if (IsLoading() || IsDestroying()) return;
    // The bars come first because AlignArea subtracts their extent.
    UpdateScrollBars();
    TWinControl::AlignControls();
    // The ranges follow the new places; one more round when a bar came or went.
    bool h = hBar_, v = vBar_;
    // There is at most one more round, so a bar that flips with each layout cannot cause an
    // endless loop.
    UpdateScrollBars();
    if (h != hBar_ || v != vBar_) TWinControl::AlignControls();
    if (window_) {
        QRect area = AlignArea();
        window_->Canvas()->resize(area.size());
    }
}

void TForm::UpdateScrollBars() {
    const int extent = ScrollBarExtent();
    int hr = HorzScrollRange(), vr = VertScrollRange();
    bool h = clientWidth_ < hr, v = clientHeight_ < vr;
    // One bar takes room from the other direction. With a client area of 300 by 200, an extent of
    // 16 and content of 310 by 190, the horizontal bar leaves a height of 184, which is below 190,
    // so the vertical bar is needed too.
    if (h && !v) v = clientHeight_ - extent < vr;
    if (v && !h) h = clientWidth_ - extent < hr;
    hBar_ = h;
    vBar_ = v;
    if (window_) {
        window_->ScrollArea()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
        window_->ScrollArea()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
    }
}

void TForm::ScrollInView(TControl* control) {
    if (!window_ || !control || !control->WidgetIfMade()) return;
    window_->ScrollArea()->ensureWidgetVisible(control->WidgetIfMade(), 0, 0);
}

void TForm::WindowResized(int clientWidth, int clientHeight) {
    if (syncing_) return;
    if (clientWidth == clientWidth_ && clientHeight == clientHeight_) return;
    // StoreBounds is used instead of SetBounds, which would push the size just reported back to
    // Qt.
    StoreBounds(Left(), Top(), clientWidth + frame_.left + frame_.right,
                clientHeight + frame_.top + frame_.bottom);
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    AlignControls();
}

void TForm::WindowMoved(int left, int top) {
    if (syncing_) return;
    StoreBounds(left, top, Width(), Height());
}

void TForm::FrameKnown(const FrameMargins& frame) {
    // Stops the cycle in which SetFrame resizes the window and the same frame is reported again.
    if (frame == frame_) return;
    SetFrame(frame);
}

// ---- the Qt window ----

QWidget* TForm::CreateWidget(QWidget*) {
    window_ = new FormWindow(this);
    return window_;
}

QWidget* TForm::ClientWidget() {
    // Called for its effect: it makes the widget when there is none, and CreateWidget then sets
    // window_.
    Widget();
    return window_->Canvas();
}

void TForm::SyncWidget() {
    if (!window_) return;
    // The move and resize below can raise events at once; WindowResized and WindowMoved ignore
    // them while this is set.
    syncing_ = true;
    window_->setWindowTitle(QString::fromStdString(Caption));
    window_->setFont(ToQFont(Font()));
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, ToQColor(Color()));
    pal.setColor(QPalette::WindowText, ToQColor(Font().Color));
    window_->setPalette(pal);
    window_->Canvas()->setPalette(pal);
    // A maximised or minimised window keeps the geometry it was given; the stored bounds apply to
    // the normal state.
    if (window_->windowState() == Qt::WindowNoState) {
        window_->move(Left(), Top());
        window_->resize(std::max(1, clientWidth_), std::max(1, clientHeight_));
    }
    window_->Canvas()->resize(AlignArea().size());
    UpdateScrollBars();
    syncing_ = false;
}

void TForm::Show() {
    QWidget* w = Widget();
    SyncWidget();
    RealignAll();
    ApplyWindowState();
    if (WindowState == wsMaximized) w->showMaximized();
    else if (WindowState == wsMinimized) w->showMinimized();
    else w->show();
    SetVisible(true);
}

void TForm::ApplyWindowState() {}

void TForm::Hide() {
    if (window_) window_->hide();
}

void TForm::Close() {
    // Closing the main form ends the program instead of just hiding the window.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    Hide();
}

// ---- focus ----

void TForm::SetActiveControl(TWinControl* control) { activeControl_ = control; }

void TForm::ControlGone(TControl* control) {
    if (activeControl_ == control) activeControl_ = nullptr;
}

TWinControl* TForm::FirstFocusable() {
    for (TWinControl* c : TabList())
        if (c->CanFocus()) return c;
    return nullptr;
}

void TForm::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> list = TabList();
    if (list.empty()) return;
    const int n = static_cast<int>(list.size());
    int at = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
    // A control not in the list starts just outside it, so the first step lands on the first entry
    // going forward and on the last going backward.
    if (at == n) at = forward ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        // The added n keeps the index from going negative: with n = 3, one step back from 0 gives
        // 2. The last of the n steps returns to the current control.
        int i = ((at + (forward ? step : -step)) % n + n) % n;
        if (list[i]->CanFocus()) {
            list[i]->SetFocus();
            return;
        }
    }
}

void TForm::Activated() {
    TWinControl* target = activeControl_;
    // A remembered control that can no longer take the focus gives way to the first in tab order
    // that can.
    if (!target || !target->CanFocus()) target = FirstFocusable();
    if (target) target->SetFocus();
}

// ---- stored settings ----

bool TForm::SetProperty(const std::string& name, const data::PropValue& value) {
    using namespace propvalues;
    int i = 0;
    bool b = false;
    std::string s;
    // A known name with a value of the wrong type is not accepted here and falls through to the
    // base class.
    if (name == "Caption" && AsString(value, s)) {
        Caption = s;
        SyncWidget();
        return true;
    }
    if (name == "PixelsPerInch" && AsInt(value, i)) return PixelsPerInch = i, true;
    if (name == "TextHeight" && AsInt(value, i)) return TextHeight = i, true;
    if (name == "Scaled" && AsBool(value, b)) return Scaled = b, true;
    if (name == "OldCreateOrder" && AsBool(value, b)) return OldCreateOrder = b, true;
    // The other dimension is kept, so width and height can arrive in either order.
    if (name == "ClientWidth" && AsInt(value, i)) return SetClientSize(i, clientHeight_), true;
    if (name == "ClientHeight" && AsInt(value, i)) return SetClientSize(clientWidth_, i), true;
    if (name == "WindowState" && AsIdent(value, s)) {
        // An unknown state returns false, which the form reader turns into a read error.
        if (s == "wsNormal") WindowState = wsNormal;
        else if (s == "wsMinimized") WindowState = wsMinimized;
        else if (s == "wsMaximized") WindowState = wsMaximized;
        else return false;
        return true;
    }
    // Visible is the window's own business: shown by the application, not by reading.
    if (name == "Visible" && AsBool(value, b)) return true;
    return TWinControl::SetProperty(name, value);
}

// ---- scaling ----

void TForm::ScaleForScreen(int screenPpi) { ScaleForScreen(screenPpi, MeasureTextHeight); }

void TForm::ScaleForScreen(int screenPpi, const std::function<int(const TFont&)>& measure) {
    if (!Scaled) return;
    struct PpiScope {
        int saved;
        explicit PpiScope(int ppi) : saved(ScreenPixelsPerInch()) { SetScreenPixelsPerInch(ppi); }
        // Restores the global value on every way out, including an exception from measure.
        ~PpiScope() { SetScreenPixelsPerInch(saved); }
    } scope(screenPpi);

    if (screenPpi != PixelsPerInch) {
        TFont defaultAtScreen;
        defaultAtScreen.Height = -MulDiv(8, screenPpi, 72);
        // A font already at the default height for this screen is not scaled again. At 144 ppi
        // that height is -16; another font of -12 designed at 96 becomes -18.
        if (!(Font() == defaultAtScreen)) {
            TFont f = Font();
            f.Height = MulDiv(f.Height, screenPpi, PixelsPerInch);
            SetFont(f);
        }
    }
    // Measured after the font change, so the ratio m to d reflects the font really used: 16
    // against a stored 13 scales the children by 16/13. A stored height of 0 skips this step.
    const int m = measure(Font());
    const int d = TextHeight;
    if (m != d && d > 0) {
        std::vector<TControl*> children = Controls();
        for (TControl* c : children) c->ChangeScale(m, d);
    }
    // With the new values recorded, a second call for the same screen and font changes nothing.
    PixelsPerInch = screenPpi;
    TextHeight = m;
}

}  // namespace forms
