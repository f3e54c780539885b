// The axes' glyphs from the toolkit: every character of the atlas in the window's font, at
// the device pixel ratio in real device pixels (at 2 the glyphs are drawn anew at twice the
// size, not blown up), the minus sign as wide as the plus, cells apart in the image.
#include "ui/axes_glyphs.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace morlaine::test {
namespace {

// The ink of a glyph's cell: the sum of its coverage values.
int Coverage(const GlyphAtlas &atlas, const GlyphAtlas::Glyph &g) {
    int sum = 0;
    for (int y = 0; y < atlas.CellHeight; ++y)
        for (int x = g.X; x < g.X + g.Width; ++x)
            sum += atlas.Alpha[size_t(y) * size_t(atlas.Width) + size_t(x)];
    return sum;
}

TEST(AxesGlyphs, EveryCharacterInRealDevicePixelsAtEachScale) {
    const QFont font = QApplication::font();
    const GlyphAtlas one = MakeGlyphAtlas(font, 1), two = MakeGlyphAtlas(font, 2);
    EXPECT_NE(one.Serial, two.Serial);
    EXPECT_NE(one.Serial, 0u);
    std::set<uint64_t> serials{one.Serial, two.Serial, MakeGlyphAtlas(font, 1).Serial};
    EXPECT_EQ(serials.size(), 3u); // a new atlas is a new one
    for (const GlyphAtlas *atlas : {&one, &two}) {
        EXPECT_EQ(atlas->Width & (atlas->Width - 1), 0) << atlas->Width;
        EXPECT_EQ(atlas->Height & (atlas->Height - 1), 0) << atlas->Height;
        EXPECT_GE(atlas->Height, atlas->CellHeight);
        EXPECT_EQ(atlas->Alpha.size(), size_t(atlas->Width) * size_t(atlas->Height));
    }
    EXPECT_EQ(two.Scale, 2);
    EXPECT_NEAR(double(two.CellHeight) / one.CellHeight, 2, 0.35);
    for (const char c : GlyphAtlas::Characters) {
        SCOPED_TRACE(std::string(1, c));
        const GlyphAtlas::Glyph *a = one.Find(c), *b = two.Find(c);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_GT(a->Advance, 0);
        EXPECT_NEAR(double(b->Advance) / a->Advance, 2, 0.5);
        const int inkOne = Coverage(one, *a), inkTwo = Coverage(two, *b);
        EXPECT_GT(inkOne, 0);
        // About four times the covered pixels at twice the size.
        EXPECT_NEAR(double(inkTwo) / inkOne, 4, 2);
        // Cells do not overlap: each begins after the one before ends.
        for (const char d : GlyphAtlas::Characters) {
            const GlyphAtlas::Glyph *o = two.Find(d);
            if (d != c && o->X > b->X) {
                EXPECT_GE(o->X, b->X + b->Width);
            }
        }
    }
    // Drawn anew at scale 2, not doubled: some 2 x 2 block of the scale-2 image is not one
    // value (a doubled bitmap has only uniform blocks).
    int mixed = 0;
    for (int y = 0; y + 1 < two.CellHeight; y += 2)
        for (int x = 0; x + 1 < two.Width; x += 2) {
            const auto at = [&](int dx, int dy) {
                return two.Alpha[size_t(y + dy) * size_t(two.Width) + size_t(x + dx)];
            };
            mixed += at(0, 0) != at(1, 0) || at(0, 0) != at(0, 1) || at(0, 0) != at(1, 1);
        }
    EXPECT_GT(mixed, 20);
    // The minus sign reads as one: as wide as the plus, unlike a hyphen.
    EXPECT_EQ(one.Find('-')->Advance, one.Find('+')->Advance);
    EXPECT_EQ(one.TextWidth("-10"),
              one.Find('-')->Advance + one.Find('1')->Advance + one.Find('0')->Advance);
    EXPECT_EQ(one.Find('w'), nullptr);
}

} // namespace
} // namespace morlaine::test
