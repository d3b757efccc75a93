// Placing aligned children, scroll ranges, the scaling step and the tab order, on a window
// shaped like the main window but built from plain controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QResizeEvent>
#include <QTest>

#include "forms/forms.h"

namespace {

// A container with a one-pixel bevel, as the raised panels have.
class TBevelBox : public forms::TWinControl {
public:
    TBevelBox(data::TComponent* owner, int bevel) : TWinControl(owner), bevel_(bevel) {}
    // Children are laid out inside the bevel. With a bevel of 1, a panel 295 pixels wide leaves
    // them 293 pixels starting at 1, while a bevel of 0 leaves the whole client area.
    QRect AlignArea() const override { return ClientRect().adjusted(bevel_, bevel_, -bevel_, -bevel_); }

private:
    int bevel_;
};

// The form is passed as owner to each control made here, so the raw pointers are good only as long
// as the form lives.
struct Window {
    std::unique_ptr<forms::TForm> form = std::make_unique<forms::TForm>(nullptr);
    forms::TControl* splitter;
    TBevelBox *panel1, *panel2, *panel3, *panel4;
    forms::TWinControl *grid, *navigator, *edit1, *memo1, *edit2;

    // Places one child under its parent. The trailing arguments go on to the constructor of T,
    // which is how the bevel width reaches TBevelBox.
    template <class T, class... A>
    T* Make(forms::TWinControl* parent, QRect r, forms::TAlign align, int tabOrder, A... a) {
        T* c = new T(form.get(), a...);
        c->SetParent(parent);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        c->SetAlign(align);
        // A negative value means that no order is given, as for the splitter. This is a plain if,
        // so SetTabOrder must compile for T even where it is not called.
        if (tabOrder >= 0) c->SetTabOrder(tabOrder);
        return c;
    }

    Window() {
        using namespace forms;
        // The loading mark is set before any size or alignment is given, and Loaded is called once
        // the tree is complete, the same sequence as for a window read from its description.
        form->SetLoadingMark(true);
        form->SetBounds(280, 111, 730, 605);
        // The stored rectangles already fit the client area of 722 by 578: 295 + 8 + 419 = 722
        // across and 41 + 537 = 578 down. Aligning at the stored size should therefore move
        // nothing.
        splitter = Make<TControl>(form.get(), {295, 41, 8, 537}, alRight, -1);
        panel1 = Make<TBevelBox>(form.get(), {0, 0, 722, 41}, alTop, 0, 1);
        panel2 = Make<TBevelBox>(form.get(), {0, 41, 295, 537}, alClient, 1, 1);
        // What panel2 has left inside its bevel and below panel4: 295 - 2 = 293 wide and 537 - 2 -
        // 41 = 494 high, starting at 1 + 41 = 42.
        grid = Make<TWinControl>(panel2, {1, 42, 293, 494}, alClient, 0);
        panel4 = Make<TBevelBox>(panel2, {1, 1, 293, 41}, alTop, 1, 0);
        navigator = Make<TWinControl>(panel4, {8, 8, 280, 25}, alNone, 0);
        panel3 = Make<TBevelBox>(form.get(), {303, 41, 419, 537}, alRight, 2, 1);
        edit1 = Make<TWinControl>(panel3, {96, 24, 297, 21}, alNone, 0);
        memo1 = Make<TWinControl>(panel3, {24, 64, 369, 121}, alNone, 1);
        // Lies to the left of edit1 but comes last in the tab order, so a list sorted by position
        // would fail the focus tests.
        edit2 = Make<TWinControl>(panel3, {24, 24, 65, 21}, alNone, 2);
        // Panels and the navigator get no tab stop, which lets the focus tests tell TabOrderList
        // from the shorter TabList.
        for (TWinControl* c : {grid, edit1, memo1, edit2}) c->SetTabStop(true);
        // Giving edit1 a font of its own stops it from following the window's font, so the scaling
        // test can check both kinds of control.
        TFont bold = edit1->Font();
        bold.Bold = true;
        edit1->SetFont(bold);
        form->Loaded();
    }
};

}  // namespace

TEST(Layout, AlignedChildrenFollowTheClientSize) {
    // Here p is the width of panel3. The cases include an empty panel3 and, with 437 by 100, a
    // window where panel2 keeps 437 - 419 - 8 = 10 pixels and the grid inside it has no width.
    struct Case {
        int w, h, p;
    } cases[] = {{722, 578, 419}, {822, 678, 419}, {722, 578, 0}, {1000, 300, 100}, {437, 100, 419}};
    for (auto [w, h, p] : cases) {
        Window win;
        // The left edge moves so that the right edge stays at 722: p = 100 gives a left of 622.
        // Panel3 thus stays to the right of the splitter, the order the expected rectangles have.
        win.panel3->SetBounds(win.panel3->Left() + win.panel3->Width() - p, win.panel3->Top(), p,
                              win.panel3->Height());
        win.form->SetClientSize(w, h);
        win.form->RealignAll();
        SCOPED_TRACE(testing::Message() << w << "x" << h << " p=" << p);
        EXPECT_EQ(win.panel1->BoundsRect(), QRect(0, 0, w, 41));
        EXPECT_EQ(win.panel2->BoundsRect(), QRect(0, 41, w - p - 8, h - 41));
        EXPECT_EQ(win.splitter->BoundsRect(), QRect(w - p - 8, 41, 8, h - 41));
        EXPECT_EQ(win.panel3->BoundsRect(), QRect(w - p, 41, p, h - 41));
        EXPECT_EQ(win.panel4->BoundsRect(), QRect(1, 1, w - p - 10, 41));
        // The height loses 41 for panel1, 2 for the bevel of panel2 and 41 for panel4, which makes
        // 84.
        EXPECT_EQ(win.grid->BoundsRect(), QRect(1, 42, w - p - 10, h - 84));
        EXPECT_EQ(win.navigator->BoundsRect(), QRect(8, 8, 280, 25));
        // The narrowest case, 437, is still wider than the 427 pixels taken by the splitter and
        // panel3.
        EXPECT_FALSE(win.form->HorzScrollBarVisible());
    }
}

TEST(Layout, ResizeByTheWindowSystemKeepsItsSizeAndPlacesTheChildren) {
    Window win;
    win.form->Show();
    QWidget* window = win.form->Widget();
    // Once shown, the window may have a different frame from the stored one, so the outer size is
    // checked against the margins it reports.
    const forms::FrameMargins frame = win.form->Frame();
    // As a drag of the frame or maximising would: the window system gives a new client size.
    window->resize(822, 678);
    // The window system may apply a resize later, so the test waits for the form to take it over
    // before checking anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.form->ClientWidth() == 822; }));
    QCoreApplication::processEvents();
    // A resize event held back while the window was shown may come late with an older size.
    QResizeEvent late(QSize(722, 578), QSize());
    // sendEvent delivers at once, so the checks below see its effect. They hold only if the form
    // goes by the widget's real size and not by the size inside the event.
    QCoreApplication::sendEvent(window, &late);
    EXPECT_EQ(window->size(), QSize(822, 678));
    EXPECT_EQ(win.form->ClientHeight(), 678);
    EXPECT_EQ(win.form->Width(), 822 + frame.left + frame.right);
    EXPECT_EQ(win.form->Height(), 678 + frame.top + frame.bottom);
    EXPECT_EQ(win.panel2->BoundsRect(), QRect(0, 41, 822 - 419 - 8, 678 - 41));
    EXPECT_EQ(win.panel3->BoundsRect(), QRect(822 - 419, 41, 419, 678 - 41));
    EXPECT_EQ(win.grid->BoundsRect(), QRect(1, 42, 822 - 419 - 10, 678 - 84));
    win.form->Hide();
}

TEST(Layout, StoredOuterSizeGivesTheStoredClientArea) {
    Window win;
    // The outer size of 730 by 605 includes a stored frame of 8 pixels across and 27 down.
    EXPECT_EQ(win.form->ClientWidth(), 722);
    EXPECT_EQ(win.form->ClientHeight(), 578);
    EXPECT_EQ(win.form->Width(), 730);
    EXPECT_EQ(win.form->Height(), 605);
}

TEST(Layout, NarrowWindowScrollsAndLeavesTheGridNoWidth) {
    Window win;
    win.form->SetClientSize(300, 400);
    // The range is what the edge-aligned children need: 8 + 419 = 427 across and 41 for panel1
    // down. Panel2 fills what remains and adds nothing. As 427 exceeds 300 but 41 is below 400,
    // just the horizontal bar shows.
    EXPECT_EQ(win.form->HorzScrollRange(), 427);
    EXPECT_EQ(win.form->VertScrollRange(), 41);
    EXPECT_TRUE(win.form->HorzScrollBarVisible());
    EXPECT_FALSE(win.form->VertScrollBarVisible());
    EXPECT_EQ(win.panel2->Width(), 0);
    // Children are laid out over the scroll range, not the visible 300 pixels. QRect::right() is
    // the last pixel inside, hence the + 1.
    EXPECT_EQ(win.panel3->BoundsRect().right() + 1, 427);
}

TEST(Scaling, ScalesByMeasuredTextHeight) {
    // Window fonts follow ppi / 96: 11 * 120 / 96 = 13.75 gives 14. Bounds follow m / 13 edge by
    // edge: at m = 16 panel4 runs from 1 to 42, which become 1 and 52, so its height is 51 and not
    // 50. The bold font agrees with scaling a rounded point size: at 120 ppi 11 pixels are 7
    // points, 7 * 16 / 13 gives 9, and 9 points are 15 pixels.
    struct Case {
        int ppi, m;
        int fontHeight, panel1H, splitterW, panel3W, panel4H;
        QRect navigator;
        int boldHeight;
    } cases[] = {
        {96, 13, -11, 41, 8, 419, 41, QRect(8, 8, 280, 25), -11},
        {100, 13, -11, 41, 8, 419, 41, QRect(8, 8, 280, 25), -11},
        {120, 16, -14, 50, 10, 516, 51, QRect(10, 10, 344, 31), -15},
        {144, 20, -17, 63, 12, 645, 63, QRect(12, 12, 431, 39), -18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppi);
        Window win;
        int measuredHeight = 0;
        win.form->ScaleForScreen(c.ppi, [&](const forms::TFont& f) {
            // Keeps the height of the font handed over for measuring, to prove that the window's
            // font is converted to the new ppi before its text is measured.
            measuredHeight = f.Height;
            return c.m;
        });
        win.form->RealignAll();
        EXPECT_EQ(measuredHeight, c.fontHeight);
        EXPECT_EQ(win.form->Font().Height, c.fontHeight);
        EXPECT_EQ(win.memo1->Font().Height, c.fontHeight);  // follows the window's font
        EXPECT_EQ(win.panel1->Height(), c.panel1H);
        EXPECT_EQ(win.splitter->Width(), c.splitterW);
        EXPECT_EQ(win.panel3->Width(), c.panel3W);
        EXPECT_EQ(win.panel4->Height(), c.panel4H);
        EXPECT_EQ(win.navigator->BoundsRect(), c.navigator);
        EXPECT_EQ(win.edit1->Font().Height, c.boldHeight);
        EXPECT_TRUE(win.edit1->Font().Bold);
        // Scaling changes the children but leaves the outer size of the window as stored.
        EXPECT_EQ(win.form->Width(), 730);
        EXPECT_EQ(win.form->Height(), 605);
    }
}

TEST(Focus, TabOrderIsDepthFirstAndWraps) {
    Window win;
    // A container comes before its children, and siblings follow their tab order: the grid has 0
    // and panel4 has 1 inside panel2.
    std::vector<forms::TWinControl*> expected = {win.panel1, win.panel2, win.grid, win.panel4,
                                                 win.navigator, win.panel3, win.edit1,
                                                 win.memo1, win.edit2};
    EXPECT_EQ(win.form->TabOrderList(), expected);
    EXPECT_EQ(win.form->TabList(),
              (std::vector<forms::TWinControl*>{win.grid, win.edit1, win.memo1, win.edit2}));
    EXPECT_EQ(win.form->FirstFocusable(), win.grid);

    // Edit2 is the last tab stop, so going forward wraps to the grid, and going back from the grid
    // wraps to edit2.
    win.form->SelectNext(win.edit2, true);
    EXPECT_EQ(win.form->ActiveControl(), win.grid);
    win.form->SelectNext(win.grid, false);
    EXPECT_EQ(win.form->ActiveControl(), win.edit2);
    // A control in a hidden container cannot take the focus and is skipped.
    win.panel2->SetVisible(false);
    EXPECT_EQ(win.form->FirstFocusable(), win.edit1);
    win.form->SelectNext(win.edit2, true);
    EXPECT_EQ(win.form->ActiveControl(), win.edit1);
}

TEST(Focus, FirstActivationFocusesTheFirstTabStopThenGivesFocusBack) {
    Window win;
    win.form->Show();
    // Activation is called directly, so these checks need no activation event from the window
    // system.
    win.form->Activated();
    EXPECT_EQ(win.form->ActiveControl(), win.grid);
    win.memo1->SetFocus();
    win.form->Activated();
    // A later activation must keep the control focused last and not start again at the first tab
    // stop.
    EXPECT_EQ(win.form->ActiveControl(), win.memo1);

    // Tab that the focused control does not take itself goes round the window's tab stops.
    win.edit2->SetFocus();
    QTest::keyClick(win.edit2->Widget(), Qt::Key_Tab);
    EXPECT_EQ(win.form->ActiveControl(), win.grid);
    QTest::keyClick(win.grid->Widget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(win.form->ActiveControl(), win.edit2);
    win.form->Hide();
}
