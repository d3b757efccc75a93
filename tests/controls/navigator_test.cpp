// TDBNavigator: size rules, pictures, look, enabling, clicks and auto-repeat.
#include <set>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/dbctrls.h"
#include "controls/dbnavigator.h"
#include "support/modal_answer.h"
#include "support/table_fixture.h"

namespace {

using controls::TDBNavigator;
using controls::TNavigateBtn;
using namespace controls;  // the nb... button names

// From left to right as on the bar. The tests rely on this order: the index gives a button's
// place, and the digits of the enabling strings follow it.
constexpr TNavigateBtn AllButtons[] = {nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                       nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};

QRgb Rgb(forms::TColor c) { return forms::ToQColor(c).rgb() | 0xFF000000; }
// Sets the alpha byte, so that pixels compare equal to Rgb() whatever the format of the image.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

// A parent holding the bar at its stored place, shown offscreen.
struct BarWindow {
    // The bar of 280 by 25 gives each of the ten buttons 28 by 25 pixels, which the pixel checks
    // further down count on. Without a source the bar is attached to no table.
    explicit BarWindow(data::TDataSource* source = nullptr) {
        window.SetBounds(0, 0, 300, 41);
        bar = new TDBNavigator(&window);
        bar->SetParent(&window);
        bar->SetBounds(8, 8, 280, 25);
        bar->Flat = true;
        if (source) bar->SetDataSource(source);
        window.Widget()->show();
    }
    QWidget* Button(TNavigateBtn b) const { return bar->ButtonWidget(b); }
    void Click(TNavigateBtn b) const { QTest::mouseClick(Button(b), Qt::LeftButton); }
    // Draws the button alone, so its pixels run from (0, 0) to (27, 24) at the stored size.
    QImage Picture(TNavigateBtn b) const { return Button(b)->grab().toImage(); }

    forms::TWinControl window{nullptr};
    TDBNavigator* bar = nullptr;
};

TEST(NavigatorSize, MinimumAndWholeMultipleOfTheButtons) {
    struct Case {
        int width, height, expectWidth, expectHeight;
    };
    // The width is cut to ten equal buttons: 344 gives 34 each, so 340, and 289 gives 28 each, so
    // 280. The last case falls below the minimum of 20 by 18 for a button and grows to 200 by 18.
    const Case cases[] = {
        {280, 25, 280, 25}, {344, 31, 340, 31}, {289, 25, 280, 25}, {100, 10, 200, 18}};
    for (const Case& c : cases) {
        BarWindow w;
        w.bar->SetBounds(8, 8, c.width, c.height);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(w.bar->Width(), c.expectWidth);
        EXPECT_EQ(w.bar->Height(), c.expectHeight);
        const int bw = c.expectWidth / 10;
        for (int i = 0; i < 10; ++i) {
            const QRect expected(i * bw, 0, bw, c.expectHeight);
            // The rectangle the bar reports and the real place of the widget are checked apart,
            // since one could change without the other.
            EXPECT_EQ(w.bar->ButtonRect(AllButtons[i]), expected) << i;
            EXPECT_EQ(w.Button(AllButtons[i])->geometry(), expected) << i;
        }
    }
}

TEST(NavigatorSize, ScalingStepThenWidthRule) {
    BarWindow w;
    // Scaling by 16/13 comes first: 8 becomes 10, 25 becomes 31 and 280 becomes about 344. The
    // width rule then cuts that to 10 * 34 = 340, and the last button starts at 9 * 34 = 306.
    w.bar->ChangeScale(16, 13);
    EXPECT_EQ(w.bar->BoundsRect(), QRect(10, 10, 340, 31));
    EXPECT_EQ(w.Button(nbRefresh)->geometry(), QRect(306, 0, 34, 31));
}

TEST(NavigatorSize, HiddenButtonsGiveTheirPlaceToTheOthers) {
    BarWindow w;
    ASSERT_TRUE(w.bar->SetProperty("VisibleButtons",
                                   data::PropSet{{"nbFirst", "nbPrior", "nbNext", "nbLast"}}));
    // The rule counts the visible buttons: 102 / 4 gives 25 each, so the bar is 100 wide and the
    // fourth button starts at 75. The minimum for ten buttons no longer applies.
    w.bar->SetBounds(0, 0, 102, 25);
    EXPECT_EQ(w.bar->Width(), 100);
    EXPECT_EQ(w.Button(nbLast)->geometry(), QRect(75, 0, 25, 25));
    EXPECT_FALSE(w.Button(nbInsert)->isVisible());
    // A hidden button gets an empty rectangle, so it can't be hit.
    EXPECT_TRUE(w.bar->ButtonRect(nbInsert).isEmpty());
    // One unknown name makes the call fail.
    EXPECT_FALSE(w.bar->SetProperty("VisibleButtons", data::PropSet{{"nbSideways"}}));
}

TEST(NavigatorGlyphs, TwoImagesOnOliveWithTransparentKey) {
    const QRgb olive = qRgb(128, 128, 0), black = qRgb(0, 0, 0);
    std::set<std::vector<uchar>> distinct;
    for (TNavigateBtn b : AllButtons) {
        SCOPED_TRACE(b);
        // The strip holds the normal image on the left and the disabled one on the right, both w
        // wide, on an olive ground.
        const QImage strip = NavGlyphStrip(b);
        const int w = (b == nbPrior || b == nbNext) ? 10 : 14;
        ASSERT_EQ(strip.size(), QSize(2 * w, 13));
        // The bottom left pixel must be background, as the checks on NavGlyph below expect this
        // same pixel to be transparent.
        EXPECT_EQ(At(strip, 0, 12), olive);
        int blacks = 0, greys = 0, whites = 0, others = 0;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 2 * w; ++x) {
                const QRgb p = At(strip, x, y);
                if (p == olive) continue;
                // The left half may hold black alone. The right half holds grey for the shape and
                // white for its highlight; another colour in either half counts as an error.
                if (x < w)
                    (p == black ? blacks : others)++;
                else if (p == qRgb(128, 128, 128))
                    greys++;
                else if (p == qRgb(255, 255, 255))
                    whites++;
                else
                    others++;
            }
        }
        EXPECT_GT(blacks, 5);
        EXPECT_EQ(greys, blacks);  // the disabled image is the same shape
        EXPECT_GT(whites, 0);
        EXPECT_EQ(others, 0);

        const QImage normal = NavGlyph(b, true);
        EXPECT_EQ(qAlpha(normal.pixel(0, 12)), 0);
        const QImage disabled = NavGlyph(b, false);
        EXPECT_EQ(qAlpha(disabled.pixel(0, 12)), 0);
        // At four bytes per pixel the rows have no padding, so the bytes compared are picture data
        // alone.
        const QImage bits = normal.convertToFormat(QImage::Format_ARGB32);
        distinct.insert(
            std::vector<uchar>(bits.constBits(), bits.constBits() + bits.sizeInBytes()));
    }
    // A set drops equal entries, so ten entries mean that no two buttons share a picture.
    EXPECT_EQ(distinct.size(), 10u);
}

// The enabling table: (table state, the ten buttons).
TEST(NavigatorEnabling, ButtonsFollowTheTableState) {
    // An empty act leaves the table as it is after opening. readOnly is set while the table is
    // closed.
    struct Case {
        const char* state;
        int rows;
        bool readOnly, open;
        std::function<void(data::TTable*)> act;
        const char* expected;  // nbFirst .. nbRefresh
    };
    // The digits stand for First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh.
    // In "0011111001" the table is at its beginning: First and Prior are off, and so are Post and
    // Cancel, as nothing is being edited. Next() on three rows goes to the middle one and clears
    // the at-beginning flag without setting the other, which gives "no flag".
    const Case cases[] = {
        {"closed", 3, false, false, nullptr, "0000000000"},
        {"no flag", 3, false, true, [](data::TTable* t) { t->Next(); }, "1111111001"},
        {"at-beginning", 3, false, true, nullptr, "0011111001"},
        {"at-end", 3, false, true, [](data::TTable* t) { t->Last(); }, "1100111001"},
        {"empty", 0, false, true, nullptr, "0000101001"},
        {"edit", 3, false, true,
         [](data::TTable* t) {
             t->Next();
             t->Edit();
         },
         "1111110111"},
        {"insert", 3, false, true,
         [](data::TTable* t) {
             t->Next();
             t->Insert();
         },
         "1111110111"},
        {"insert, empty", 0, false, true, [](data::TTable* t) { t->Insert(); }, "0000100111"},
        {"not modifiable", 3, true, true, [](data::TTable* t) { t->Next(); }, "1111000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        testsupport::TableFixture fixture(c.rows);
        data::TTable* table = fixture.MakeTable(nullptr, false);
        table->ReadOnly = c.readOnly;
        // The bar is attached before the table opens, so it has to follow the later changes of
        // state and not just read the state once.
        BarWindow w(fixture.Source());
        if (c.open) table->Open();
        if (c.act) c.act(table);
        std::string got;
        for (TNavigateBtn b : AllButtons) got += w.bar->ButtonEnabled(b) ? '1' : '0';
        EXPECT_EQ(got, c.expected);
        // Closing must turn the ten buttons off from each of the states above, also during an edit
        // or insert.
        table->Close();
        EXPECT_EQ(std::string(10, '0'), [&] {
            std::string s;
            for (TNavigateBtn b : AllButtons) s += w.bar->ButtonEnabled(b) ? '1' : '0';
            return s;
        }());
    }
}

TEST(NavigatorEnabling, FlagsAtTheEndsOfAOneRowTable) {
    testsupport::TableFixture fixture(1);
    data::TTable* table = fixture.MakeTable();
    BarWindow w(fixture.Source());
    // Next is on although there is no second row: the button follows the at-end flag, which is not
    // set until a move fails.
    EXPECT_TRUE(w.bar->ButtonEnabled(nbNext));
    w.Click(nbNext);  // moves nothing, sets the at-end flag
    EXPECT_FALSE(w.bar->ButtonEnabled(nbNext));
    EXPECT_FALSE(w.bar->ButtonEnabled(nbLast));
    // The failed move has also cleared the at-beginning flag, so First and Prior come on.
    EXPECT_TRUE(w.bar->ButtonEnabled(nbFirst));
    EXPECT_TRUE(w.bar->ButtonEnabled(nbPrior));
    w.Click(nbRefresh);  // the re-reading clears both flags
    for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast}) EXPECT_TRUE(w.bar->ButtonEnabled(b));
    EXPECT_EQ(table->RecNo(), 1);
}

TEST(NavigatorLook, FlatEdgesFollowPointerPressAndEnabling) {
    testsupport::TableFixture fixture(3);
    fixture.MakeTable();
    BarWindow w(fixture.Source());
    const QRgb face = Rgb(forms::clBtnFace), light = Rgb(forms::clBtnHighlight),
               dark = Rgb(forms::clBtnShadow);

    QImage idle = w.Picture(nbNext);
    EXPECT_EQ(At(idle, 0, 0), face);
    // (27, 24) is the bottom right corner. A flat button at rest has no edge, so both corners show
    // the face colour.
    EXPECT_EQ(At(idle, 27, 24), face);

    QTest::mousePress(w.Button(nbLast), Qt::LeftButton);
    QImage pressed = w.Picture(nbLast);
    EXPECT_EQ(At(pressed, 0, 0), dark);
    EXPECT_EQ(At(pressed, 27, 24), light);
    // The picture moved one pixel right and down.
    const QImage released = [&] {
        QTest::mouseMove(w.Button(nbLast), QPoint(-20, 5));  // off the button: shown unpressed
        return w.Picture(nbLast);
    }();
    EXPECT_EQ(At(released, 0, 0), face);
    // Both copies are 25 by 22 and lie inside the one-pixel edge. Taking one from (1, 1) and the
    // other from (2, 2) makes them equal exactly when the picture has moved by one pixel each way.
    EXPECT_EQ(released.copy(1, 1, 25, 22), pressed.copy(2, 2, 25, 22));
    QTest::mouseRelease(w.Button(nbLast), Qt::LeftButton, {}, QPoint(-20, 5));
    EXPECT_EQ(fixture.Table()->RecNo(), 1);  // a release elsewhere does not click

    // The event is sent by hand, as no real pointer enters the button. The raised edge is light at
    // the top left, the reverse of the pressed one.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w.Button(nbNext), &enter);
    QImage hover = w.Picture(nbNext);
    EXPECT_EQ(At(hover, 0, 0), light);
    EXPECT_EQ(At(hover, 27, 24), dark);

    // Disabled (nbPrior at the first row): no edge under the pointer or pressed.
    QApplication::sendEvent(w.Button(nbPrior), &enter);
    QTest::mousePress(w.Button(nbPrior), Qt::LeftButton);
    QImage disabled = w.Picture(nbPrior);
    EXPECT_EQ(At(disabled, 0, 0), face);
    EXPECT_EQ(At(disabled, 27, 24), face);
    QTest::mouseRelease(w.Button(nbPrior), Qt::LeftButton);
}

TEST(NavigatorClick, ButtonsCallTheTableAndKeepTheFocus) {
    testsupport::TableFixture fixture(3);
    data::TTable* table = fixture.MakeTable();
    BarWindow w(fixture.Source());
    auto* edit = new QLineEdit(w.window.Widget());
    edit->show();
    w.window.Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.Widget()));
    // The edit box holds the focus through the clicks below, and the check at the end makes sure
    // that none of them took it.
    edit->setFocus();

    w.Click(nbNext);
    EXPECT_EQ(table->RecNo(), 2);
    w.Click(nbLast);
    EXPECT_EQ(table->RecNo(), 3);
    w.Click(nbFirst);
    EXPECT_EQ(table->RecNo(), 1);
    w.Click(nbEdit);
    EXPECT_EQ(table->State(), data::dsEdit);
    w.Click(nbCancel);
    EXPECT_EQ(table->State(), data::dsBrowse);
    w.Click(nbInsert);
    EXPECT_EQ(table->State(), data::dsInsert);
    w.Click(nbCancel);
    EXPECT_EQ(table->RecNo(), 1);
    // A double click (press, release, second press, release) is two clicks.
    w.Click(nbNext);
    QTest::mouseDClick(w.Button(nbNext), Qt::LeftButton);
    QTest::mouseRelease(w.Button(nbNext), Qt::LeftButton);
    EXPECT_EQ(table->RecNo(), 3);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    for (TNavigateBtn b : AllButtons) {
        EXPECT_EQ(w.Button(b)->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(w.Button(b)->toolTip().isEmpty());
    }
}

TEST(NavigatorClick, DeleteAsksFirstAndOnlyOkDeletes) {
    testsupport::TableFixture fixture(3);
    data::TTable* table = fixture.MakeTable();
    BarWindow w(fixture.Source());
    // Has to be set up before the click, because the box is modal and the click doesn't return
    // until it is answered.
    auto seen = testsupport::PressOnNextModal("Cancel");
    w.Click(nbDelete);
    EXPECT_TRUE(seen->answered);
    EXPECT_EQ(seen->text, "Delete record?");
    EXPECT_EQ(fixture.Query("SELECT COUNT(*) FROM quorv"), "3");

    testsupport::PressOnNextModal("OK");
    w.Click(nbDelete);
    EXPECT_EQ(fixture.Query("SELECT COUNT(*) FROM quorv"), "2");
    EXPECT_EQ(fixture.Query("SELECT COUNT(*) FROM quorv WHERE id = 1"), "0");

    // While a new row is being inserted, OK drops that row instead.
    w.Click(nbInsert);
    testsupport::PressOnNextModal("OK");
    w.Click(nbDelete);
    EXPECT_EQ(table->State(), data::dsBrowse);
    // The count stays at 2: the new row was never stored, and no stored row may go in its place.
    EXPECT_EQ(fixture.Query("SELECT COUNT(*) FROM quorv"), "2");

    // No answer is set up here, so a box that opened would keep the click from returning.
    w.bar->ConfirmDelete = false;  // no box at all
    w.Click(nbDelete);
    EXPECT_EQ(fixture.Query("SELECT COUNT(*) FROM quorv"), "1");
    EXPECT_EQ(table->State(), data::dsBrowse);
}

TEST(NavigatorClick, PostWritesTextStillTypedInTheFocusedEditor) {
    testsupport::TableFixture fixture(3);
    fixture.MakeTable();
    BarWindow w(fixture.Source());
    auto* edit = new controls::TDBEdit(&w.window);
    edit->SetParent(&w.window);
    edit->SetBounds(0, 40, 120, 21);
    edit->SetDataSource(fixture.Source());
    edit->SetDataField("overskrift");
    w.window.Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.Widget()));
    // When the control passes its focus on to an inner widget, the keys have to go to that one.
    QWidget* box = edit->Widget()->focusProxy() ? edit->Widget()->focusProxy() : edit->Widget();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, " ny");
    // Typing has begun the edit, and that turns Post on.
    EXPECT_TRUE(w.bar->ButtonEnabled(nbPost));
    // The bar takes no focus, so the edit box is not left and doesn't hand over its text that way.
    // The click has to fetch the text before it posts, or " ny" would be lost.
    w.Click(nbPost);
    EXPECT_EQ(fixture.Query("SELECT overskrift FROM quorv WHERE id = 1"), "Overskrift 1 ny");
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_FALSE(w.bar->ButtonEnabled(nbPost));
    EXPECT_TRUE(w.bar->ButtonEnabled(nbEdit));
}

// A repeat timer whose ticks the test fires.
struct ManualTimer : controls::NavRepeatTimer {
    std::vector<int> starts;
    bool running = false;
    void Start(int ms) override {
        starts.push_back(ms);
        running = true;
    }
    void Stop() override { running = false; }
    // A stopped timer does nothing here, so extra calls are harmless once the steps have ended.
    void Fire() {
        if (running && OnTick) OnTick();
    }
};

struct RepeatBar : BarWindow {
    explicit RepeatBar(data::TDataSource* source) : BarWindow(source) {
        auto owned = std::make_unique<ManualTimer>();
        // The bar takes over the timer in the next line, so the plain pointer is kept first. It is
        // valid while the bar holds that timer.
        timer = owned.get();
        bar->SetRepeatTimer(std::move(owned));
    }
    ManualTimer* timer;
};

TEST(NavigatorRepeat, HeldNextStepsPausesOffTheButtonAndStopsAtTheEnd) {
    testsupport::TableFixture fixture(6);
    data::TTable* table = fixture.MakeTable();
    RepeatBar w(fixture.Source());
    QWidget* next = w.Button(nbNext);

    QTest::mousePress(next, Qt::LeftButton);
    // The press alone moves nothing. It starts the first delay of 400, and each step then starts a
    // delay of 100.
    EXPECT_EQ(w.timer->starts, std::vector<int>({400}));
    EXPECT_EQ(table->RecNo(), 1);
    w.timer->Fire();
    EXPECT_EQ(table->RecNo(), 2);
    w.timer->Fire();
    EXPECT_EQ(table->RecNo(), 3);
    EXPECT_EQ(w.timer->starts, std::vector<int>({400, 100, 100}));
    // Off the button the ticks go on but move nothing. The timer isn't stopped, so the steps
    // resume when the pointer returns.
    QTest::mouseMove(next, QPoint(-10, 5));
    w.timer->Fire();
    EXPECT_EQ(table->RecNo(), 3);  // paused
    QTest::mouseMove(next, QPoint(5, 5));
    w.timer->Fire();
    EXPECT_EQ(table->RecNo(), 4);
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(5, 5));
    // Ticks brought the table to row 4; the release over the button counts as a click and adds the
    // fifth.
    EXPECT_EQ(table->RecNo(), 5);  // the release clicks too
    EXPECT_FALSE(w.timer->running);

    // Held at the end: the button turns off and the steps end.
    QTest::mousePress(next, Qt::LeftButton);
    // The first tick goes from row 5 to row 6. The next finds no further row and sets the at-end
    // flag, which turns the button off, so the ticks left and the release change nothing.
    for (int i = 0; i < 4; ++i) w.timer->Fire();
    EXPECT_EQ(table->RecNo(), 6);
    EXPECT_FALSE(w.bar->ButtonEnabled(nbNext));
    QTest::mouseRelease(next, Qt::LeftButton);
    EXPECT_EQ(table->RecNo(), 6);

    // nbLast does not repeat.
    w.timer->starts.clear();
    w.Click(nbFirst);
    QTest::mousePress(w.Button(nbLast), Qt::LeftButton);
    // Pressing starts no timer; the move comes with the release.
    EXPECT_TRUE(w.timer->starts.empty());
    QTest::mouseRelease(w.Button(nbLast), Qt::LeftButton);
    EXPECT_EQ(table->RecNo(), 6);
}

TEST(NavigatorRepeat, FailedStepStopsTheTimerBeforeTheErrorGoesOn) {
    // The table is made without rows and with a status that may not be null, so that a cleared
    // status can't be stored.
    testsupport::TableFixture fixture(
        0,
        "CREATE TABLE quorv (id INTEGER PRIMARY KEY, overskrift VARCHAR(40), "
        "status INTEGER NOT NULL)");
    fixture.Exec("INSERT INTO quorv VALUES (1, 'a', 1), (2, 'b', 1), (3, 'c', 1)");
    data::TTable* table = fixture.MakeTable();
    RepeatBar w(fixture.Source());
    table->Edit();
    table->FieldByName("status").Clear();  // the leave-row post is refused

    QTest::mousePress(w.Button(nbNext), Qt::LeftButton);
    // The step has to leave the edited row, which posts it, and the refused post throws through
    // the tick. The timer must already be stopped by then, or the next tick would meet the same
    // error again.
    EXPECT_ANY_THROW(w.timer->Fire());
    EXPECT_FALSE(w.timer->running);
    // The row stays in edit, so the value can still be corrected or cancelled.
    EXPECT_EQ(table->State(), data::dsEdit);
    table->Cancel();
    // Let go beside the button, so that the release doesn't click and move the table.
    QTest::mouseRelease(w.Button(nbNext), Qt::LeftButton, {}, QPoint(-10, 5));
}

TEST(NavigatorLook, Screenshot) {
    testsupport::TableFixture fixture(3);
    fixture.MakeTable();
    BarWindow w(fixture.Source());
    const QString dir = qEnvironmentVariable("QUORVER_SHOT_DIR");
    // Without a target directory the test counts as skipped, not as passed.
    if (dir.isEmpty()) GTEST_SKIP() << "QUORVER_SHOT_DIR not set";
    // Twice the size of the bar, 280 by 25, to make the pixels easier to see.
    w.bar->Widget()->grab().scaled(560, 50).save(dir + "/navigator.png");
}

}  // namespace
