// The navigator's button pictures, drawn in code: a black shape on the olive key colour,
// and beside it the same shape embossed in grey and white for the disabled button.
#include <vector>

#include "controls/dbnavigator.h"

namespace controls {

namespace {

// NavGlyph makes pixels of exactly this value transparent, so a colour used to draw a shape has to
// differ from it.
constexpr QRgb KeyColour = qRgb(128, 128, 0);
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb Grey = qRgb(128, 128, 128);
constexpr QRgb White = qRgb(255, 255, 255);

// A one-bit picture stored row by row. Set drops points outside the picture and At answers false
// for them, so callers can look at a neighbour or draw over an edge without a range check.
struct Shape {
    int width, height;
    std::vector<bool> on;
    Shape(int w, int h) : width(w), height(h), on(static_cast<size_t>(w * h), false) {}
    void Set(int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            on[static_cast<size_t>(y * width + x)] = true;
    }
    bool At(int x, int y) const {
        return x >= 0 && x < width && y >= 0 && y < height &&
               on[static_cast<size_t>(y * width + x)];
    }
    // Both corners are included: Fill(3, 1, 4, 11) sets two columns of eleven rows.
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y);
    }
    // Column x moves to width - 1 - x and the row stays, so in a shape 14 wide column 3 becomes
    // column 10.
    Shape Mirrored() const {
        Shape m(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y)) m.Set(width - 1 - x, y);
        return m;
    }
};

// A triangle pointing left with its tip in column tip, growing one row each way per column.
void LeftTriangle(Shape& s, int tip, int base, int centreRow) {
    // With tip 6, base 11 and centreRow 6, column 6 gets row 6 alone and column 11 gets rows 1 to
    // 11.
    for (int x = tip; x <= base; ++x) s.Fill(x, centreRow - (x - tip), x, centreRow + (x - tip));
}

Shape FirstShape() {
    Shape s(14, 13);
    s.Fill(3, 1, 4, 11);
    LeftTriangle(s, 6, 11, 6);
    return s;
}

Shape PriorShape() {
    Shape s(10, 13);
    LeftTriangle(s, 3, 8, 6);
    return s;
}

Shape InsertShape() {
    Shape s(14, 13);
    s.Fill(2, 5, 11, 6);
    s.Fill(6, 1, 7, 10);
    return s;
}

Shape DeleteShape() {
    Shape s(14, 13);
    s.Fill(2, 5, 11, 6);
    return s;
}

Shape EditShape() {
    Shape s(14, 13);
    for (int h = 0; h <= 5; ++h) s.Fill(6 - h, 3 + h, 7 + h, 3 + h);
    return s;
}

Shape PostShape() {
    Shape s(14, 13);
    // Both strokes are three rows thick. The short one ends in column 5 on rows 8 to 10, and the
    // long one carries on from column 6 on rows 7 to 9.
    for (int i = 0; i < 4; ++i) s.Fill(2 + i, 5 + i, 2 + i, 7 + i);  // short stroke down
    for (int i = 0; i < 7; ++i) s.Fill(6 + i, 7 - i, 6 + i, 9 - i);  // long stroke up
    return s;
}

Shape CancelShape() {
    Shape s(14, 13);
    // The two diagonals cross at i = 4, where both fill columns 6 and 7 of row 6.
    for (int i = 0; i < 9; ++i) {
        s.Fill(2 + i, 2 + i, 3 + i, 2 + i);
        s.Fill(10 - i, 2 + i, 11 - i, 2 + i);
    }
    return s;
}

// A ring open on the right below its arrow head, which points down: a clockwise turn.
Shape RefreshShape() {
    static const char* const rows[] = {
        "..............", "....#####.....", "...#######....", "..###...###...", "..##.....##...",
        ".##.....######", ".##......####.", ".##.......##..", ".##...........", "..##.....##...",
        "..###...###...", "...#######....", "....#####.....",
    };
    Shape s(14, 13);
    // The loops read a fixed 13 rows of 14 characters, so the table must keep that size.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 14; ++x)
            if (rows[y][x] == '#') s.Set(x, y);
    return s;
}

Shape ShapeOf(TNavigateBtn button) {
    switch (button) {
        case nbFirst:
            return FirstShape();
        case nbPrior:
            return PriorShape();
        case nbNext:
            return PriorShape().Mirrored();
        case nbLast:
            return FirstShape().Mirrored();
        case nbInsert:
            return InsertShape();
        case nbDelete:
            return DeleteShape();
        case nbEdit:
            return EditShape();
        case nbPost:
            return PostShape();
        case nbCancel:
            return CancelShape();
        case nbRefresh:
            return RefreshShape();
    }
    // A value without a case gives an empty shape, which NavGlyph turns into a fully transparent
    // image.
    return Shape(14, 13);
}

}  // namespace

QImage NavGlyphStrip(TNavigateBtn button) {
    const Shape shape = ShapeOf(button);
    const int w = shape.width, h = shape.height;
    QImage strip(2 * w, h, QImage::Format_RGB32);
    strip.fill(KeyColour);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!shape.At(x, y)) continue;
            strip.setPixel(x, y, Black);
            // The embossed image: a white copy one pixel down-right under a grey one.
            if (x + 1 < w && y + 1 < h && !shape.At(x + 1, y + 1))
                strip.setPixel(w + x + 1, y + 1, White);
        }
    }
    // Grey covers exactly the shape's own pixels. The white step skipped those, so the two never
    // write to the same place.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shape.At(x, y)) strip.setPixel(w + x, y, Grey);
    return strip;
}

QImage NavGlyph(TNavigateBtn button, bool enabled) {
    const QImage strip = NavGlyphStrip(button);
    const int w = strip.width() / 2;
    QImage image =
        strip.copy(enabled ? 0 : w, 0, w, strip.height()).convertToFormat(QImage::Format_ARGB32);
    // The key is read back from the bottom-left corner. This works because every shape leaves
    // column 0 clear; a new shape has to do the same, or its own colour would become transparent.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == key) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

}  // namespace controls
