// A glyph atlas without a toolkit, for the renderer's tests and the frame benchmark: every
// character a cell of the given size whose middle is solidly covered, one pixel of margin
// each side, cells one column apart. What the axes overlay draws from it costs what it costs
// with real glyphs of that size, and where each glyph lands can be read off the pixels.
#pragma once

#include "plot/glyph_atlas.h"

#include <cstddef>

namespace morlaine::test {

inline GlyphAtlas BlockGlyphs(int cellWidth, int cellHeight, int advance) {
    GlyphAtlas atlas;
    atlas.CellHeight = cellHeight;
    atlas.Scale = 1;
    atlas.Serial = 1u << 30; // apart from the toolkit's atlases, which count from 1
    int width = 0;
    for (size_t k = 0; k < GlyphAtlas::Characters.size(); ++k)
        width += cellWidth + 1;
    atlas.Width = 1;
    while (atlas.Width < width)
        atlas.Width *= 2;
    atlas.Height = 1;
    while (atlas.Height < cellHeight)
        atlas.Height *= 2;
    atlas.Alpha.assign(size_t(atlas.Width) * size_t(atlas.Height), 0);
    int x = 0;
    for (const char c : GlyphAtlas::Characters) {
        atlas.Glyphs[static_cast<unsigned char>(c)] = {true, x, cellWidth, advance, 0};
        for (int row = 1; row + 1 < cellHeight; ++row)
            for (int col = 1; col + 1 < cellWidth; ++col)
                atlas.Alpha[size_t(row) * size_t(atlas.Width) + size_t(x + col)] = 255;
        x += cellWidth + 1;
    }
    return atlas;
}

} // namespace morlaine::test
