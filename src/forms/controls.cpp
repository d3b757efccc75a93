/*
 * Keeps each control's place, font, colour and state in plain fields and mirrors them into a Qt
 * widget that is made late, on the first Widget call or when the parent gets its own. Setters
 * change the field first and touch the widget if there is one, so controls can be set up fully
 * before anything is on screen. Changes of size, alignment or visibility lead to the parent's
 * AlignControls, which places its aligned children through SetBounds. Fonts flow the other way,
 * from a container down to the children that follow it. Destroying a container frees its children
 * before its own widget.
 */
#include "forms/controls.h"

#include <QVariant>
#include <algorithm>
#include <cstdlib>

#include "forms/forms.h"
#include "forms/property_values.h"

namespace forms {
namespace {
constexpr const char* kControlProperty = "quorverControl";
}

int MulDiv(int a, int m, int d) {
    // A zero divisor gives -1 instead of a crash. The product is taken in 64 bits, so large
    // factors don't overflow before the division.
    if (d == 0) return -1;
    long long num = static_cast<long long>(a) * m;
    // Division truncates toward zero, so the remainder decides the rounding: 5 * 1 / 2 gives q 2,
    // r 1, and 2 * 1 >= 2 moves q to 3; -5 * 1 / 2 gives q -2, r -1 and ends at -3.
    long long q = num / d, r = num % d;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(d)))
        q += ((num < 0) != (d < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

TControl* ControlFromWidget(QWidget* w) {
    // Climbs from inner widgets, such as a scrolled canvas, to the nearest one marked by Widget().
    // A mark cleared by the destructor is invalid and is passed over.
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kControlProperty);
        if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
    }
    return nullptr;
}

TForm* GetParentForm(TControl* control) {
    while (control && control->Parent()) control = control->Parent();
    return dynamic_cast<TForm*>(control);
}

// ---- TControl ----

TControl::TControl(data::TComponent* owner) : data::TComponent(owner) {}

TControl::~TControl() {
    if (auto* form = dynamic_cast<TForm*>(GetParentForm(this)); form && form != this)
        form->ControlGone(this);
    if (parent_) parent_->RemoveControl(this);
    if (widget_) {
        // The mark goes first, so ControlFromWidget can't return this half-destroyed control while
        // hiding and deleting the widget set off events; blocked signals keep its slots quiet too.
        widget_->setProperty(kControlProperty, QVariant());
        widget_->blockSignals(true);
        widget_->hide();
        delete widget_;
        widget_ = nullptr;
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) {
        parent_->InsertControl(this);
        // The parent's font is taken before the widget is attached, so a widget made now starts
        // with it. ApplyFont follows after attaching, so that self-sizing and the children's fonts
        // work with the control in its new place.
        if (parentFont_) font_ = parent_->Font();
        if (parent_->WidgetIfMade()) AttachWidget(parent_->ClientWidget());
        if (parentFont_) ApplyFont();
    } else if (widget_) {
        // The widget is kept, hidden and without a parent; AttachWidget puts it back when the
        // control gets a new parent.
        widget_->hide();
        widget_->setParent(nullptr);
    }
}

void TControl::AttachWidget(QWidget* parentWidget) {
    if (!widget_) {
        Widget();
        return;
    }
    // setParent hides a widget in Qt, so SyncWidget must follow to restore visibility along with
    // the geometry.
    if (widget_->parentWidget() != parentWidget) widget_->setParent(parentWidget);
    SyncWidget();
}

QWidget* TControl::Widget() {
    if (!widget_) {
        QWidget* parentWidget =
            parent_ && parent_->WidgetIfMade() ? parent_->ClientWidget() : nullptr;
        widget_ = CreateWidget(parentWidget);
        // widget_ is already set at this point, so the calls to Widget() made by SyncWidget or
        // ClientWidget return at once instead of making a second widget.
        widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
        SyncWidget();
        if (auto* self = dynamic_cast<TWinControl*>(this)) {
            QWidget* client = self->ClientWidget();
            // Children that were added before this container had a widget get theirs now, and
            // through their own Widget() call the whole subtree follows.
            for (TControl* child : self->Controls()) child->AttachWidget(client);
        }
    }
    return widget_;
}

QWidget* TControl::CreateWidget(QWidget* parentWidget) { return new QWidget(parentWidget); }

void TControl::SyncWidget() {
    if (!widget_) return;
    widget_->setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
    widget_->setFont(ToQFont(font_));
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Window, ToQColor(color_));
    pal.setColor(QPalette::WindowText, ToQColor(font_.Color));
    widget_->setPalette(pal);
    widget_->setEnabled(enabled_);
    // A widget without a parent is a window of its own in Qt, so showing it here would pop it up
    // on the desktop.
    if (widget_->parentWidget()) widget_->setVisible(visible_);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Negative sizes stay in the fields, where the scaling and alignment sums use them, but the
    // widget gets at least 0.
    if (widget_) widget_->setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
    // An aligned control can't keep a place of its own: the parent lays out again and may override
    // these bounds. When the parent itself is placing the control, aligning_ turns this call away.
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

void TControl::StoreBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool on) {
    if (on == visible_) return;
    visible_ = on;
    if (widget_ && widget_->parentWidget()) widget_->setVisible(on);
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

void TControl::SetEnabled(bool on) {
    enabled_ = on;
    if (widget_) widget_->setEnabled(on);
}

void TControl::SetFont(const TFont& font) {
    // Cleared even when the font is equal, so a later change of the parent's font no longer
    // reaches this control.
    parentFont_ = false;
    if (font == font_) return;
    font_ = font;
    ApplyFont();
}

void TControl::SetParentFont(bool on) {
    parentFont_ = on;
    if (on && parent_ && !(parent_->Font() == font_)) {
        font_ = parent_->Font();
        ApplyFont();
    }
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    font_ = parent_->Font();
    ApplyFont();
}

void TControl::ApplyFont() {
    if (widget_) {
        widget_->setFont(ToQFont(font_));
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::WindowText, ToQColor(font_.Color));
        widget_->setPalette(pal);
    }
    FontChanged();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* child : self->Controls()) child->ParentFontChanged();
}

void TControl::FontChanged() {}

void TControl::SetColor(TColor color) {
    parentColor_ = false;
    color_ = color;
    SyncWidget();
}

void TControl::SetParentColor(bool on) {
    parentColor_ = on;
    if (on && parent_) {
        color_ = parent_->Color();
        SyncWidget();
    }
}

void TControl::SetCursor(const std::string& cursor) {
    cursor_ = cursor;
    if (widget_ && cursor == "crHSplit") widget_->setCursor(Qt::SplitHCursor);
    if (widget_ && cursor == "crVSplit") widget_->setCursor(Qt::SplitVCursor);
}

void TControl::SetTabOrder(int order) { tabOrder_ = order; }

void TControl::ChangeScale(int m, int d) {
    int newLeft = MulDiv(left_, m, d);
    int newTop = MulDiv(top_, m, d);
    // Scales both edges and takes the difference, so controls that touched still touch. Left 3,
    // width 5 at 3/2: the left edge 4.5 becomes 5, the right edge 8 becomes 12, the width 7;
    // scaling the width alone would give 8.
    int newWidth = MulDiv(left_ + width_, m, d) - newLeft;
    int newHeight = MulDiv(top_ + height_, m, d) - newTop;
    // A font that follows the parent is left out, since it arrives through ParentFontChanged once
    // the parent is scaled.
    if (!parentFont_) {
        const int ppi = ScreenPixelsPerInch();
        TFont f = font_;
        // Goes through whole points, so the result is a whole point size. Height -11 at 96 pixels
        // per inch is 8.25, so 8 points; 3/2 makes 12, and the height becomes -16, where scaling
        // the pixels directly would give -17.
        int size = MulDiv(-f.Height, 72, ppi);
        size = MulDiv(size, m, d);
        f.Height = -MulDiv(size, ppi, 72);
        font_ = f;
        ApplyFont();
    }
    SetBounds(newLeft, newTop, newWidth, newHeight);
    // Self-sizing controls end with the size their own rule gives.
    FontChanged();
}

bool TControl::SetProperty(const std::string& name, const data::PropValue& value) {
    using namespace propvalues;
    // A value of the wrong kind falls through the tests like an unknown name, and the result is
    // false with nothing changed.
    int i = 0;
    bool b = false;
    std::string s;
    if (name == "Left" && AsInt(value, i)) return SetBounds(i, top_, width_, height_), true;
    if (name == "Top" && AsInt(value, i)) return SetBounds(left_, i, width_, height_), true;
    if (name == "Width" && AsInt(value, i)) return SetBounds(left_, top_, i, height_), true;
    if (name == "Height" && AsInt(value, i)) return SetBounds(left_, top_, width_, i), true;
    if (name == "Align" && AsIdent(value, s)) {
        // The names must stay in the order of TAlign, because the index is cast to it.
        static const char* names[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight",
                                      "alClient"};
        for (int k = 0; k < 6; ++k)
            if (s == names[k]) return SetAlign(static_cast<TAlign>(k)), true;
        return false;
    }
    if (name == "Visible" && AsBool(value, b)) return SetVisible(b), true;
    if (name == "Enabled" && AsBool(value, b)) return SetEnabled(b), true;
    if (name == "Color") {
        TColor c;
        if (!AsColor(value, c)) return false;
        return SetColor(c), true;
    }
    if (name == "ParentColor" && AsBool(value, b)) return SetParentColor(b), true;
    if (name == "ParentFont" && AsBool(value, b)) return SetParentFont(b), true;
    if (name.rfind("Font.", 0) == 0) {
        // Changes one part of the current font and sets the whole. SetFont turns ParentFont off,
        // so storing any font part unlinks the control from its parent's font.
        TFont f = font_;
        if (!SetFontProperty(f, name.substr(5), value)) return false;
        SetFont(f);
        return true;
    }
    if (name == "TabOrder" && AsInt(value, i)) return SetTabOrder(i), true;
    if (name == "TabStop" && AsBool(value, b)) return SetTabStop(b), true;
    if (name == "Cursor" && AsIdent(value, s)) return SetCursor(s), true;
    return false;
}

// ---- TWinControl ----

TWinControl::TWinControl(data::TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children go first, the last first, each container before its own widget.
    while (!controls_.empty()) {
        // The loop ends because ~TControl calls RemoveControl on its parent, which shortens
        // controls_; a child whose parent_ were not this container would keep it running.
        TControl* last = controls_.back();
        NotifyFreeing(last);
        delete last;
    }
}

void TWinControl::InsertControl(TControl* control) {
    if (std::find(controls_.begin(), controls_.end(), control) != controls_.end()) return;
    if (control->IsWindowed()) {
        controls_.push_back(control);
    } else {
        // With no windowed control in the list this is the end, so non-windowed ones keep their
        // insertion order.
        auto firstWindowed = std::find_if(controls_.begin(), controls_.end(),
                                          [](TControl* c) { return c->IsWindowed(); });
        controls_.insert(firstWindowed, control);
    }
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Compared before the base call overwrites the old size. A pure move needs no new layout, as
    // children are placed relative to this control.
    bool resized = width != Width() || height != Height();
    TControl::SetBounds(left, top, width, height);
    if (resized) AlignControls();
}

void TWinControl::AlignControls() {
    // Placing a child calls back here through its SetBounds, and aligning_ stops that recursion.
    // While loading nothing is placed, so a layout has to be asked for afterwards.
    if (aligning_ || IsLoading() || IsDestroying()) return;
    aligning_ = true;
    QRect area = AlignArea();
    int left = area.left(), top = area.top();
    // Built from the width, because QRect::right() is one less than left + width.
    int right = area.left() + area.width(), bottom = area.top() + area.height();

    // Within a pass, a control goes before the first one already ordered that it lies
    // above (left of, ...) by its own edge.
    auto before = [](TAlign a, TControl* c, TControl* other) {
        // Ties differ: at the top and left, a control with an equal edge goes after those already
        // ordered; at the bottom and right, >= puts it before them, so it ends nearer the border.
        switch (a) {
        case alTop: return c->Top() < other->Top();
        case alBottom: return c->Top() + c->Height() >= other->Top() + other->Height();
        case alLeft: return c->Left() < other->Left();
        case alRight: return c->Left() + c->Width() >= other->Left() + other->Width();
        default: return false;
        }
    };
    // Each pass takes its strips from what the earlier ones left. In a 200 x 100 area, an alTop
    // child of height 20 gets 0,0 200 x 20, an alLeft child of width 50 gets 0,20 50 x 80, and an
    // alClient child the remaining 50,20 150 x 80.
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> order;
        for (TControl* c : controls_) {
            if (!c->Visible() || c->Align() != pass) continue;
            auto at = std::find_if(order.begin(), order.end(),
                                   [&](TControl* o) { return before(pass, c, o); });
            order.insert(at, c);
        }
        // Placing starts after the order is complete, since moving a control changes the edges
        // that the order compares.
        for (TControl* c : order) {
            int w = c->Width(), h = c->Height();
            switch (pass) {
            case alTop:
                c->SetBounds(left, top, right - left, h);
                top += h;
                break;
            case alBottom:
                c->SetBounds(left, bottom - h, right - left, h);
                bottom -= h;
                break;
            case alLeft:
                c->SetBounds(left, top, w, bottom - top);
                left += w;
                break;
            case alRight:
                c->SetBounds(right - w, top, w, bottom - top);
                right -= w;
                break;
            case alClient: {
                // When the strips have used up more than the area, the client child keeps its own
                // size in that direction. It doesn't reduce the rest, so several client children
                // lie on top of each other.
                int cw = right - left >= 0 ? right - left : w;
                int ch = bottom - top >= 0 ? bottom - top : h;
                c->SetBounds(left, top, cw, ch);
                break;
            }
            default: break;
            }
        }
    }
    aligning_ = false;
}

void TWinControl::RealignAll() {
    // Containers go before their contents, whose areas depend on the size set here.
    AlignControls();
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->RealignAll();
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const {
    QWidget* w = WidgetIfMade();
    return w && w->hasFocus();
}

void TWinControl::SetFocus() {
    TForm* form = GetParentForm(this);
    // The form records the choice even if the widget is missing or hidden; keyboard focus itself
    // moves only to a visible widget.
    if (form && form != this) form->SetActiveControl(this);
    if (QWidget* w = WidgetIfMade()) {
        if (w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    }
}

std::vector<TWinControl*> TWinControl::TabOrderList() {
    std::vector<TWinControl*> windowed;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) windowed.push_back(w);
    // TabOrder first; controls without one keep their creation order after those with one.
    std::stable_sort(windowed.begin(), windowed.end(), [](TWinControl* a, TWinControl* b) {
        // A negative order counts as 1 << 30: orders 2, -1, 0 sort as 0, 2, -1.
        auto key = [](TWinControl* c) { return c->TabOrder() < 0 ? 1 << 30 : c->TabOrder(); };
        return key(a) < key(b);
    });
    std::vector<TWinControl*> out;
    for (TWinControl* w : windowed) {
        out.push_back(w);
        auto below = w->TabOrderList();
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

std::vector<TWinControl*> TWinControl::TabList() {
    std::vector<TWinControl*> out;
    for (TWinControl* w : TabOrderList())
        if (w->TabStop()) out.push_back(w);
    return out;
}

void TWinControl::ChangeScale(int m, int d) {
    // A copy, so the loop stays valid if scaling a child changes controls_.
    std::vector<TControl*> children = controls_;
    for (TControl* c : children) c->ChangeScale(m, d);
    // Comes after the children, so the layout set off by the new size works with their scaled
    // sizes.
    TControl::ChangeScale(m, d);
}

}  // namespace forms
