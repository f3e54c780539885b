/*
 * Measures the atlas characters first, giving each a cell in a single row, then paints them all in
 * white on a transparent image of that size. Only the alpha of that image is kept, one byte a
 * pixel, row after row from the top. Both passes use the same pixel font and the stored cell
 * positions, so measuring and painting must stay in step.
 */
#include "ui/axes_glyphs.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace morlaine {

namespace {

// Doubles from 1, so 100 gives 128, 128 stays 128, and zero or less gives 1.
int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// What each atlas character is drawn as: '-' as the minus sign, which reads as one.
QChar Shown(char c) {
    return c == '-' ? QChar(0x2212) : QChar::fromLatin1(c);
}

} // namespace

GlyphAtlas MakeGlyphAtlas(const QFont &font, double ratio) {
    static std::atomic<uint64_t> serials{0};
    // Written as a negation so that a NaN ratio is caught too.
    if (!(ratio > 0))
        ratio = 1;
    // The font's size as the window shows it, in device pixels.
    QFont pixelFont(font);
    // QFontInfo gives a pixel size even for a font set in points; setPixelSize needs at least 1.
    pixelFont.setPixelSize(
        std::max(1, static_cast<int>(std::lround(QFontInfo(font).pixelSize() * ratio))));
    pixelFont.setHintingPreference(QFont::PreferFullHinting);
    const QImage measure(1, 1, QImage::Format_ARGB32_Premultiplied); // one device pixel a unit
    const QFontMetricsF metrics(pixelFont, &measure);
    const int pad = static_cast<int>(std::ceil(ratio));
    const int cellHeight = static_cast<int>(std::ceil(metrics.height())) + 2 * pad;
    const int baseline = pad + static_cast<int>(std::ceil(metrics.ascent()));

    GlyphAtlas atlas;
    atlas.Scale = ratio;
    atlas.CellHeight = cellHeight;
    int x = 0;
    for (const char c : GlyphAtlas::Characters) {
        GlyphAtlas::Glyph &g = atlas.Glyphs[static_cast<unsigned char>(c)];
        const QRectF bounds = metrics.boundingRect(Shown(c));
        // Ink reaching left of the origin moves the origin right: with pad 1 and a left bound of
        // -1.2, left is 3.
        const int left = pad + static_cast<int>(std::ceil(std::max(0.0, -bounds.left())));
        g.Present = true;
        g.Advance = static_cast<int>(std::lround(metrics.horizontalAdvance(Shown(c))));
        g.Left = left;
        g.Width =
            left + static_cast<int>(std::ceil(std::max<qreal>(bounds.right(), g.Advance))) + pad;
        g.X = x;
        x += g.Width + 1; // a clear column between cells
    }
    atlas.Width = PowerOfTwoAtLeast(x);
    atlas.Height = PowerOfTwoAtLeast(cellHeight);

    QImage image(atlas.Width, atlas.Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter's block ends before the pixels are read, so painting is finished by then.
        QPainter painter(&image);
        painter.setFont(pixelFont);
        painter.setPen(Qt::white);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        for (const char c : GlyphAtlas::Characters) {
            const GlyphAtlas::Glyph &g = atlas.Glyphs[static_cast<unsigned char>(c)];
            painter.drawText(QPointF(g.X + g.Left, baseline), QString(Shown(c)));
        }
    }
    atlas.Alpha.resize(static_cast<size_t>(atlas.Width) * static_cast<size_t>(atlas.Height));
    for (int row = 0; row < atlas.Height; ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int col = 0; col < atlas.Width; ++col)
            atlas.Alpha[static_cast<size_t>(row) * static_cast<size_t>(atlas.Width) +
                        static_cast<size_t>(col)] = static_cast<uint8_t>(qAlpha(line[col]));
    }
    // fetch_add returns the old count, so the first atlas gets 1.
    atlas.Serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
    return atlas;
}

} // namespace morlaine
