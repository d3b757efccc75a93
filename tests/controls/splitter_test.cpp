// TSplitter: dragging the border of a right-hand panel with real mouse events.
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/extctrls.h"

namespace {

using controls::TPanel;
using controls::TSplitter;

// A 722-pixel-wide parent with a client panel, the splitter and a 419-pixel right panel.
struct SplitWindow {
    SplitWindow() {
        window.SetBounds(0, 0, 722, 537);
        splitter = new TSplitter(&window);
        splitter->SetParent(&window);
        splitter->SetAlign(forms::alRight);
        splitter->SetBounds(295, 0, 8, 537);
        left = new TPanel(&window);
        left->SetParent(&window);
        left->SetAlign(forms::alClient);
        left->SetBounds(0, 0, 295, 537);
        right = new TPanel(&window);
        right->SetParent(&window);
        right->SetAlign(forms::alRight);
        right->SetBounds(303, 0, 419, 537);
        window.AlignControls();
        window.Widget()->show();
        bar = splitter->Widget();
    }

    void Press(Qt::MouseButton b, int x = 4) { QTest::mousePress(bar, b, {}, QPoint(x, 100)); }
    void Move(int x) { QTest::mouseMove(bar, QPoint(x, 100)); }
    void Release(Qt::MouseButton b, int x) { QTest::mouseRelease(bar, b, {}, QPoint(x, 100)); }
    void Drag(int dx) {
        Press(Qt::LeftButton);
        Move(4 + dx);
        Release(Qt::LeftButton, 4 + dx);
    }
    // The layout for a right panel width p.
    void ExpectPlaced(int p) {
        EXPECT_EQ(right->BoundsRect(), QRect(722 - p, 0, p, 537));
        EXPECT_EQ(splitter->BoundsRect(), QRect(722 - p - 8, 0, 8, 537));
        EXPECT_EQ(left->Width(), 722 - p - 8);
    }

    forms::TWinControl window{nullptr};
    TSplitter* splitter = nullptr;
    TPanel* left = nullptr;
    TPanel* right = nullptr;
    QWidget* bar = nullptr;
};

class SplitterDragTest : public ::testing::Test, public SplitWindow {};

TEST(SplitterDrag, ReleaseAppliesWidthWithLimitsAndSnap) {
    struct Case {
        int dx, width;
    };
    const Case cases[] = {
        {-100, 519},   // the stored window: Panel2 keeps 195
        {388, 31},     // just above the minimum
        {389, 0},      // at the minimum: snaps closed
        {2000, 0},     // far right
        {-2000, 684},  // far left: the client panel keeps 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        SplitWindow w;
        w.Drag(c.dx);
        EXPECT_FALSE(w.splitter->Dragging());
        w.ExpectPlaced(c.width);
    }
}

TEST_F(SplitterDragTest, ClosedPanelStillFoundAndPressReleaseOpensIt) {
    Drag(2000);
    ExpectPlaced(0);
    Press(Qt::LeftButton);
    EXPECT_EQ(splitter->ResizedControl(), right);
    Release(Qt::LeftButton, 4);
    ExpectPlaced(30);
    // A drag left from the closed panel opens it too.
    Drag(2000);
    Drag(-50);
    ExpectPlaced(50);
}

TEST_F(SplitterDragTest, FeedbackBarOnlyDuringDragAndWindowUnchangedAfter) {
    const QImage before = window.Widget()->grab().toImage();
    Press(Qt::LeftButton);
    Move(4 + 2000);
    // The bar stays where a 30-pixel panel would put the splitter; nothing is resized yet.
    EXPECT_EQ(splitter->FeedbackRect(), QRect(722 - 30 - 8, 0, 8, 537));
    EXPECT_EQ(right->Width(), 419);
    EXPECT_EQ(splitter->Left(), 295);
    Move(4 - 100);
    const QRect r = splitter->FeedbackRect();
    EXPECT_EQ(r, QRect(195, 0, 8, 537));
    const QImage during = window.Widget()->grab().toImage();
    for (int y = 10; y < 12; ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb was = before.pixel(x, y) & 0xFFFFFF, now = during.pixel(x, y) & 0xFFFFFF;
            EXPECT_EQ(now, (x + y) % 2 == 0 ? (was ^ 0xFFFFFF) : was) << x << "," << y;
        }
    }
    QTest::keyClick(window.Widget(), Qt::Key_Escape);
    EXPECT_FALSE(splitter->Dragging());
    Release(Qt::LeftButton, 4 - 100);
    ExpectPlaced(419);
    EXPECT_EQ(window.Widget()->grab().toImage(), before);
}

TEST_F(SplitterDragTest, RightButtonAloneDoesNothingButEndsALeftDrag) {
    Press(Qt::RightButton);
    EXPECT_FALSE(splitter->Dragging());
    Move(4 - 100);
    Release(Qt::RightButton, 4 - 100);
    ExpectPlaced(419);

    Press(Qt::LeftButton);
    Move(4 - 100);
    Press(Qt::RightButton, 4 - 100);
    Release(Qt::RightButton, 4 - 100);
    ExpectPlaced(519);
    Move(4 - 150);
    Release(Qt::LeftButton, 4 - 150);
    ExpectPlaced(519);
}

TEST_F(SplitterDragTest, SplitCursorAndNoFocus) {
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
}

}  // namespace
