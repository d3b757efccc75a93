// TLabel: sizing to its caption, and its drawing.
#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/stdctrls.h"

namespace {

using controls::TLabel;

// Expected widths are measured, not written as numbers, since they depend on the installed fonts.
int TextWidth(const forms::TFont& font, const char* text) {
    return QFontMetrics(forms::ToQFont(font)).horizontalAdvance(QString::fromUtf8(text));
}

TEST(Label, AutoSizeTakesTheTextSizeAfterLoadingKeepingTheLeftEdge) {
    forms::TWinControl host(nullptr);
    auto* label = new TLabel(&host);
    label->SetParent(&host);
    // While the mark is set, the stored 99 by 40 stays as it is, even when the caption arrives.
    label->SetLoadingMark(true);
    ASSERT_TRUE(label->SetProperty("Left", std::int64_t{24}));
    ASSERT_TRUE(label->SetProperty("Top", std::int64_t{8}));
    ASSERT_TRUE(label->SetProperty("Width", std::int64_t{99}));
    ASSERT_TRUE(label->SetProperty("Height", std::int64_t{40}));
    ASSERT_TRUE(label->SetProperty("Caption", std::string("Overskrift:")));
    EXPECT_EQ(label->Width(), 99);  // nothing is sized while loading
    // The end of loading triggers the sizing: the width becomes that of the text and the height
    // 13, while left 24 and top 8 stay.
    label->Loaded();
    EXPECT_EQ(label->BoundsRect(), QRect(24, 8, TextWidth(label->Font(), "Overskrift:"), 13));
}

TEST(Label, FollowsCaptionAndFontChanges) {
    TLabel label(nullptr);
    label.SetBounds(10, 20, 5, 5);
    label.SetCaption("Dato:");
    EXPECT_EQ(label.BoundsRect(), QRect(10, 20, TextWidth(label.Font(), "Dato:"), 13));
    label.SetCaption("Mer tekst:");
    EXPECT_EQ(label.Width(), TextWidth(label.Font(), "Mer tekst:"));

    forms::TFont big = label.Font();
    big.Height = -14;
    big.Bold = true;
    label.SetFont(big);
    // The new font alone has to cause a new measurement, as the caption is unchanged.
    EXPECT_EQ(label.Width(), TextWidth(big, "Mer tekst:"));
    EXPECT_EQ(label.Height(), QFontMetrics(forms::ToQFont(big)).height());
    EXPECT_EQ(label.Left(), 10);

    label.AutoSize = false;
    label.SetCaption("Bildelink:");
    // With AutoSize off the width is still that of the previous caption.
    EXPECT_EQ(label.Width(), TextWidth(big, "Mer tekst:"));
}

TEST(Label, FillsWithItsColourDrawsTheCaptionAndTakesNoFocus) {
    forms::TWinControl host(nullptr);
    host.SetBounds(0, 0, 100, 40);
    auto* label = new TLabel(&host);
    label->SetParent(&host);
    label->SetBounds(4, 4, 10, 10);
    label->SetCaption("Status:");
    QWidget* w = label->Widget();
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->geometry(), label->BoundsRect());

    QImage image(w->size(), QImage::Format_RGB32);
    // Magenta is used by nothing in the label, so a pixel that keeps it was not painted.
    image.fill(Qt::magenta);
    w->render(&image);
    const QRgb face = forms::ToQColor(forms::clBtnFace).rgb();
    const QRgb text = forms::ToQColor(forms::clWindowText).rgb();
    int facePixels = 0, textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Each comparison adds 0 or 1. Smoothed edges of the letters match neither colour,
            // which is why the limits below are loose.
            facePixels += p == face;
            textPixels += p == text;
            ASSERT_NE(p, QColor(Qt::magenta).rgb()) << x << "," << y;
        }
    EXPECT_GT(facePixels, image.width() * image.height() / 2);
    EXPECT_GT(textPixels, 0);
}

TEST(Label, AccelMarksAreNotMeasured) {
    TLabel label(nullptr);
    label.SetCaption("A&&B");
    // The doubled mark stands for one visible &, so the width is that of three characters, not
    // four.
    EXPECT_EQ(label.Width(), TextWidth(label.Font(), "A&B"));
}

}  // namespace
