// TPanel: the area its aligned children get, and the bevels it draws.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/extctrls.h"

namespace {

using controls::TPanel;

// Both helpers force the alpha byte to 0xFF, so a theme colour and a grabbed pixel are compared by
// red, green and blue alone, whatever alpha the image format carries.
QRgb Rgb(forms::TColor c) { return forms::ToQColor(c).rgb() | 0xFF000000; }
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

TEST(Panel, AlignAreaShrinksByBevelsAndBorder) {
    struct Case {
        controls::TBevelCut outer, inner;
        int bevelWidth, borderWidth;
        QRect expected;
    };
    // The inset on each side is BorderWidth plus BevelWidth for each cut other than bvNone. In the
    // third row that is 2 + 2 + 3 = 7, which leaves 100 - 14 = 86 by 50 - 14 = 36. bvSpace takes
    // room like a visible bevel.
    const Case cases[] = {
        {controls::bvRaised, controls::bvNone, 1, 0, QRect(1, 1, 98, 48)},
        {controls::bvNone, controls::bvNone, 1, 0, QRect(0, 0, 100, 50)},
        {controls::bvRaised, controls::bvLowered, 2, 3, QRect(7, 7, 86, 36)},
        {controls::bvNone, controls::bvSpace, 1, 2, QRect(3, 3, 94, 44)},
    };
    for (const Case& c : cases) {
        TPanel panel(nullptr);
        panel.BevelOuter = c.outer;
        panel.BevelInner = c.inner;
        panel.BevelWidth = c.bevelWidth;
        panel.BorderWidth = c.borderWidth;
        panel.SetBounds(0, 0, 100, 50);
        EXPECT_EQ(panel.AlignArea(), c.expected) << c.outer << " " << c.inner;
    }
}

TEST(Panel, AlignedChildrenStayInsideTheBevel) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 100, 50);
    auto* top = new TPanel(&panel);
    top->SetParent(&panel);
    top->SetAlign(forms::alTop);
    // Only the height of 10 survives alignment; the width is replaced by that of the align area.
    top->SetBounds(0, 0, 10, 10);
    auto* client = new TPanel(&panel);
    client->SetParent(&panel);
    client->SetAlign(forms::alClient);
    panel.AlignControls();
    // With the default one-pixel outer bevel the area is 98 by 48 at (1, 1). The top child takes
    // 10 rows, so the client starts at 11 and keeps 38.
    EXPECT_EQ(top->BoundsRect(), QRect(1, 1, 98, 10));
    EXPECT_EQ(client->BoundsRect(), QRect(1, 11, 98, 38));

    // Setting the property must realign the children by itself, as AlignControls is not called
    // again.
    ASSERT_TRUE(panel.SetProperty("BevelOuter", data::PropIdent{"bvNone"}));
    EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 100, 10));
}

TEST(Panel, StoredPropertiesAreCheckedForKind) {
    TPanel panel(nullptr);
    EXPECT_TRUE(panel.SetProperty("BevelWidth", std::int64_t{2}));
    EXPECT_EQ(panel.BevelWidth, 2);
    EXPECT_TRUE(panel.SetProperty("BevelInner", data::PropIdent{"bvLowered"}));
    EXPECT_EQ(panel.BevelInner, controls::bvLowered);
    EXPECT_FALSE(panel.SetProperty("BevelInner", data::PropIdent{"bvSideways"}));
    EXPECT_FALSE(panel.SetProperty("BorderWidth", std::string("3")));
    EXPECT_FALSE(panel.SetProperty("BevelWidth", std::int64_t{-1}));
}

TEST(Panel, RaisedBevelIsOnePixelFrameAroundFace) {
    TPanel panel(nullptr);
    panel.SetName("Panel1");  // a name never becomes a caption
    panel.SetBounds(0, 0, 40, 20);
    const QImage image = panel.Widget()->grab().toImage();
    const QRgb light = Rgb(forms::clBtnHighlight), dark = Rgb(forms::clBtnShadow),
               face = Rgb(forms::clBtnFace);
    // The corners (39, 0) and (0, 19), where light and dark edges meet, are left unchecked.
    EXPECT_EQ(At(image, 0, 0), light);
    EXPECT_EQ(At(image, 20, 0), light);
    EXPECT_EQ(At(image, 0, 10), light);
    EXPECT_EQ(At(image, 39, 10), dark);
    EXPECT_EQ(At(image, 20, 19), dark);
    EXPECT_EQ(At(image, 39, 19), dark);
    // Requiring the face colour at each inner pixel also proves that the name was not drawn as
    // text.
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 39; ++x) ASSERT_EQ(At(image, x, y), face) << x << "," << y;

    panel.SetProperty("BevelOuter", data::PropIdent{"bvNone"});
    const QImage flat = panel.Widget()->grab().toImage();
    EXPECT_EQ(At(flat, 0, 0), face);
    EXPECT_EQ(At(flat, 39, 19), face);
}

TEST(Panel, StoredCaptionIsDrawn) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 60, 30);
    ASSERT_TRUE(panel.SetProperty("Caption", std::string("Hei")));
    const QImage image = panel.Widget()->grab().toImage();
    // The loops skip the outermost pixels, because the bevel there would count as ink. The low
    // threshold keeps the test independent of the font.
    int inked = 0;
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 59; ++x) inked += At(image, x, y) != Rgb(forms::clBtnFace);
    EXPECT_GT(inked, 5);
}

}  // namespace
