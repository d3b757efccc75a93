// TDBNavigator: layout, enabling, clicks and the auto-repeat of its buttons.
#include "controls/dbnavigator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "controls/confirm.h"
#include "controls/extctrls.h"

namespace controls {

// One picture button of the bar. It never takes the focus and shows no hint.
class NavButton : public QWidget {
public:
    // Both glyphs are built here once, so painting only picks one. The navigator is kept as a
    // plain pointer and asked for the enabled state at paint time, so the button must not outlive
    // it.
    NavButton(TDBNavigator* navigator, TNavigateBtn kind, QWidget* parent)
        : QWidget(parent),
          navigator_(navigator),
          kind_(kind),
          normal_(NavGlyph(kind, true)),
          disabled_(NavGlyph(kind, false)) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    bool ShownPressed() const { return down_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool enabled = navigator_->ButtonEnabled(kind_);
        const QImage& glyph = enabled ? normal_ : disabled_;
        QPoint at((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
        if (!navigator_->Flat && !down_) Edge(painter, true);
        // A pressed button looks sunken and its glyph moves one pixel right and down. A flat
        // button otherwise stays bare until the pointer is over it, and a press begun on another
        // widget does not raise it, since a mouse button is then held without pressed_ being set.
        if (enabled && down_) {
            Edge(painter, false);
            at += QPoint(1, 1);
        } else if (enabled && navigator_->Flat && hover_ &&
                   (pressed_ || QApplication::mouseButtons() == Qt::NoButton)) {
            Edge(painter, true);
        }
        painter.drawImage(at, glyph);
    }

    void mousePressEvent(QMouseEvent* e) override {
        // A disabled button ignores the press altogether: pressed_ stays false, so the later
        // release cannot count as a click.
        if (!navigator_->ButtonEnabled(kind_)) return;
        if (e->button() == Qt::LeftButton) {
            pressed_ = down_ = true;
            update();
        }
        // Sent for every mouse button, but only the left one sets down_, and RepeatTick steps only
        // while ShownPressed() is true.
        navigator_->ButtonPressed(kind_);
    }
    // The second press of a double click is a press of its own.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

    void mouseMoveEvent(QMouseEvent* e) override {
        // Qt keeps sending moves to the pressed widget even when the pointer is outside it, so
        // down_ can drop and come back during one hold while pressed_ stays set.
        if (!pressed_) return;
        const bool over = rect().contains(e->position().toPoint());
        if (over != down_) {
            down_ = over;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        bool click = false;
        if (e->button() == Qt::LeftButton) {
            // A click needs the press and the release on this button, and the button still
            // enabled, as the rules may have changed during the hold. This must be worked out
            // before pressed_ is cleared below.
            click = pressed_ && rect().contains(e->position().toPoint()) &&
                    navigator_->ButtonEnabled(kind_);
            pressed_ = down_ = false;
            update();
        }
        // Reported even when there is no click, because the navigator has to stop its repeat timer
        // in either case.
        navigator_->ButtonReleased(kind_, click);
    }

    void enterEvent(QEnterEvent*) override {
        hover_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = false;
        update();
    }

private:
    // A one-pixel raised or sunken edge around the whole button.
    void Edge(QPainter& painter, bool raised) {
        const QColor light = forms::ToQColor(forms::clBtnHighlight);
        const QColor dark = forms::ToQColor(forms::clBtnShadow);
        const QRect r = rect();
        // The first two lines stop one pixel short, which leaves the top-right and bottom-left
        // corners to the second colour.
        painter.setPen(raised ? light : dark);
        painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        painter.setPen(raised ? dark : light);
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }

    TDBNavigator* navigator_;
    TNavigateBtn kind_;
    QImage normal_, disabled_;
    bool hover_ = false;
    bool pressed_ = false;  // the left button went down on this button and is still held
    bool down_ = false;     // pressed and the pointer over it
};

namespace {

// The bar behind the buttons. Its opaque-paint attribute tells Qt not to erase the background, so
// paintEvent has to fill the whole rectangle, including any strip the buttons leave at the right.
class NavigatorWidget : public QWidget {
public:
    NavigatorWidget(TDBNavigator* navigator, QWidget* parent)
        : QWidget(parent), navigator_(navigator) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), forms::ToQColor(navigator_->Color()));
    }

private:
    TDBNavigator* navigator_;
};

// Starting a QTimer that already runs restarts it with the new interval, which is how RepeatTick
// changes from the first long pause to the short one. The connection ends with timer_, so the
// captured pointer is not used after destruction.
class QtRepeatTimer : public NavRepeatTimer {
public:
    QtRepeatTimer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (OnTick) OnTick();
        });
    }
    void Start(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// Indexed by TNavigateBtn, so the order must match the enum. SetProperty turns the index of a
// matching name straight into a bit of the set.
const char* const ButtonNames[NavButtonCount] = {"nbFirst",  "nbPrior",  "nbNext", "nbLast",
                                                 "nbInsert", "nbDelete", "nbEdit", "nbPost",
                                                 "nbCancel", "nbRefresh"};

}  // namespace

std::unique_ptr<NavRepeatTimer> MakeQtRepeatTimer() { return std::make_unique<QtRepeatTimer>(); }

void TNavDataLink::ActiveChanged() { navigator_->ActiveChanged(); }
void TNavDataLink::DataSetChanged() { navigator_->DataChanged(); }
// A move changes Bof and Eof but not the editing rules, so the shorter pass is enough; the
// distance does not matter.
void TNavDataLink::DataSetScrolled(int) { navigator_->DataChanged(); }
void TNavDataLink::LayoutChanged() { navigator_->DataChanged(); }
void TNavDataLink::EditingChanged() { navigator_->EditingChanged(); }

TDBNavigator::TDBNavigator(data::TComponent* owner) : forms::TWinControl(owner), link_(this) {
    // The set must be filled before SetBounds, which divides the width by the number of visible
    // buttons. With all ten, 240 gives 24 pixels each. No widgets exist yet, so LayoutButtons
    // skips every entry.
    visible_.set();
    SetRepeatTimer(MakeQtRepeatTimer());
    SetBounds(0, 0, 240, 25);
}

TDBNavigator::~TDBNavigator() {
    // The timer goes first so that no tick reaches a navigator being torn down. The link is
    // detached while buttons_ is still valid, because an enabling pass would update those widgets.
    // Deleting a button also removes it from its parent widget, so the bar will not delete it
    // again.
    repeat_.reset();
    link_.SetDataSource(nullptr);
    for (NavButton*& b : buttons_) {
        delete b;
        b = nullptr;
    }
}

// Takes ownership of the timer and ends any repeat in progress. Null is accepted and turns
// auto-repeat off, as ButtonPressed then does nothing.
void TDBNavigator::SetRepeatTimer(std::unique_ptr<NavRepeatTimer> timer) {
    if (repeat_) repeat_->Stop();
    repeat_ = std::move(timer);
    repeating_ = -1;
    if (repeat_) repeat_->OnTick = [this] { RepeatTick(); };
}

void TDBNavigator::SetDataSource(data::TDataSource* source) {
    link_.SetDataSource(source);
    ActiveChanged();
}

void TDBNavigator::SetVisibleButtons(TButtonSet buttons) {
    visible_ = buttons;
    // The same size is applied again because the minimum and the rounding depend on the count:
    // going from ten buttons to seven cuts an unaligned width of 240 to 238, 34 each.
    SetBounds(Left(), Top(), Width(), Height());
}

void TDBNavigator::SetFlat(bool on) {
    Flat = on;
    for (NavButton* b : buttons_)
        if (b) b->update();
}

bool TDBNavigator::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "DataSource")) {
        return std::holds_alternative<data::PropIdent>(value);  // joined in ResolveReference
    }
    if (data::SameText(name, "Flat")) {
        bool on;
        if (!BoolFrom(value, on)) return false;
        SetFlat(on);
        return true;
    }
    if (data::SameText(name, "ConfirmDelete")) return BoolFrom(value, ConfirmDelete);
    if (data::SameText(name, "VisibleButtons")) {
        const auto* set = std::get_if<data::PropSet>(&value);
        if (!set) return false;
        TButtonSet buttons;
        for (const std::string& item : set->items) {
            int found = -1;
            for (int i = 0; i < NavButtonCount; ++i)
                if (data::SameText(item, ButtonNames[i])) found = i;
            // One unknown name refuses the whole set and leaves the visible buttons as they were.
            // A repeated name sets the same bit again, and an empty set hides all buttons.
            if (found < 0) return false;
            buttons.set(static_cast<size_t>(found));
        }
        SetVisibleButtons(buttons);
        return true;
    }
    return forms::TWinControl::SetProperty(name, value);
}

bool TDBNavigator::ResolveReference(const std::string& name, data::TComponent* target) {
    if (!data::SameText(name, "DataSource"))
        return forms::TWinControl::ResolveReference(name, target);
    auto* source = dynamic_cast<data::TDataSource*>(target);
    // A null target is allowed and clears the source; a component of another type is refused
    // without touching the current one.
    if (target && !source) return false;
    SetDataSource(source);
    return true;
}

void TDBNavigator::Notification(data::TComponent* component, bool removing) {
    forms::TWinControl::Notification(component, removing);
    // Drops the link when its source is being removed, so no pointer to it is kept.
    if (removing && component && component == DataSource()) SetDataSource(nullptr);
}

void TDBNavigator::Loaded() {
    forms::TWinControl::Loaded();
    // The width rule depends on both the alignment and the visible set, so it is applied again
    // once loading is done.
    SetBounds(Left(), Top(), Width(), Height());
    ActiveChanged();
}

void TDBNavigator::SetBounds(int left, int top, int width, int height) {
    // Counts as one button when none is visible, to avoid dividing by zero. With ten buttons a
    // width of 150 grows to 200, and an unaligned 255 is cut to 250. An aligned bar keeps 255, and
    // its buttons are 25 wide with 5 pixels left over.
    const int n = visible_.count() > 0 ? static_cast<int>(visible_.count()) : 1;
    if (width < 20 * n) width = 20 * n;
    if (height < 18) height = 18;
    if (Align() == forms::alNone) width = width / n * n;
    forms::TWinControl::SetBounds(left, top, width, height);
    LayoutButtons();
}

QRect TDBNavigator::ButtonRect(TNavigateBtn button) const {
    if (!visible_.test(button)) return QRect();
    // The button itself is visible, so n is at least 1. Its place is the number of visible buttons
    // before it: with nbFirst, nbNext and nbPost in a width of 60, nbPost starts at 40.
    const int n = static_cast<int>(visible_.count());
    const int w = Width() / n;
    int place = 0;
    for (int i = 0; i < button; ++i)
        if (visible_.test(static_cast<size_t>(i))) ++place;
    return QRect(place * w, 0, w, Height());
}

QWidget* TDBNavigator::ButtonWidget(TNavigateBtn button) const { return buttons_[button]; }

void TDBNavigator::LayoutButtons() {
    for (int i = 0; i < NavButtonCount; ++i) {
        NavButton* b = buttons_[static_cast<size_t>(i)];
        if (!b) continue;
        const QRect r = ButtonRect(static_cast<TNavigateBtn>(i));
        b->setGeometry(r);
        b->setVisible(!r.isEmpty());
    }
}

QWidget* TDBNavigator::CreateWidget(QWidget* parentWidget) {
    auto* bar = new NavigatorWidget(this, parentWidget);
    for (int i = 0; i < NavButtonCount; ++i)
        buttons_[static_cast<size_t>(i)] = new NavButton(this, static_cast<TNavigateBtn>(i), bar);
    LayoutButtons();
    return bar;
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const { return enabled_[button]; }

// Works out the state from the data set alone; enabled_ holds the last result. Bof and Eof both
// true means there is no row to delete. nbInsert stays enabled during editing, unlike nbEdit.
bool TDBNavigator::Rule(TNavigateBtn button) const {
    data::TDataSet* table = link_.DataSet();
    if (!link_.Active() || !table || !table->Active()) return false;
    const bool modifiable = table->CanModify();
    const bool editing = table->State() == data::dsEdit || table->State() == data::dsInsert;
    switch (button) {
        case nbFirst:
        case nbPrior:
            return !table->Bof();
        case nbNext:
        case nbLast:
            return !table->Eof();
        case nbInsert:
        case nbRefresh:
            return modifiable;
        case nbDelete:
            return modifiable && !(table->Bof() && table->Eof());
        case nbEdit:
            return modifiable && !editing;
        case nbPost:
        case nbCancel:
            return modifiable && editing;
    }
    return false;
}

void TDBNavigator::SetButtonEnabled(TNavigateBtn button, bool on) {
    // Repaints only on a real change, so scrolling through the middle rows does not redraw the
    // bar.
    if (enabled_[button] == on) return;
    enabled_[button] = on;
    if (NavButton* b = buttons_[button]) b->update();
}

void TDBNavigator::ApplyRules(std::initializer_list<TNavigateBtn> buttons) {
    for (TNavigateBtn b : buttons) SetButtonEnabled(b, Rule(b));
}

void TDBNavigator::ActiveChanged() {
    ApplyRules({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                nbRefresh});
}

// This list and the one in EditingChanged split the buttons by what their rules read. A rule that
// starts to depend on something else must also join the matching list, or its button goes stale.
void TDBNavigator::DataChanged() { ApplyRules({nbFirst, nbPrior, nbNext, nbLast, nbDelete}); }

void TDBNavigator::EditingChanged() { ApplyRules({nbInsert, nbEdit, nbPost, nbCancel, nbRefresh}); }

void TDBNavigator::BtnClick(TNavigateBtn button) {
    data::TDataSet* table = link_.DataSet();
    // Checks only that the data set is active, not ButtonEnabled, so a direct caller can ask for
    // an action whose button is disabled.
    if (!DataSource() || !table || !table->Active()) return;
    switch (button) {
        case nbFirst:
            table->First();
            break;
        case nbPrior:
            table->Prior();
            break;
        case nbNext:
            table->Next();
            break;
        case nbLast:
            table->Last();
            break;
        case nbInsert:
            table->Insert();
            break;
        case nbDelete:
            // The qualified name is needed because the ConfirmDelete member hides the function. A
            // refusal leaves the row alone.
            if (ConfirmDelete && !controls::ConfirmDelete()) return;
            table->Delete();
            break;
        case nbEdit:
            table->Edit();
            break;
        case nbPost:
            table->Post();
            break;
        case nbCancel:
            table->Cancel();
            break;
        case nbRefresh:
            table->Refresh();
            break;
    }
}

void TDBNavigator::ButtonPressed(TNavigateBtn button) {
    if ((button != nbPrior && button != nbNext) || !repeat_) return;
    repeating_ = button;
    repeat_->Start(InitRepeatPause);
}

void TDBNavigator::ButtonReleased(TNavigateBtn button, bool click) {
    // The timer stops before the click runs, so no tick can arrive during it. The release is a
    // step of its own: holding nbNext for about 650 ms steps at 400, 500 and 600, then once more
    // on release.
    if (repeating_ >= 0 && repeat_) repeat_->Stop();
    repeating_ = -1;
    if (click) BtnClick(button);
}

void TDBNavigator::RepeatTick() {
    if (repeating_ < 0 || !repeat_) return;
    const auto button = static_cast<TNavigateBtn>(repeating_);
    // Rearmed before the checks, so a pointer that leaves the button only pauses the stepping, and
    // it resumes on return. At the last row nbNext becomes disabled and the ticks pass without
    // effect.
    repeat_->Start(RepeatPause);
    NavButton* b = buttons_[button];
    if (!b || !b->ShownPressed() || !ButtonEnabled(button)) return;
    try {
        BtnClick(button);
    } catch (...) {
        // A failed step ends the repeat, otherwise the same error could come back every 100 ms
        // while the button is held.
        repeat_->Stop();
        repeating_ = -1;
        throw;
    }
}

}  // namespace controls
