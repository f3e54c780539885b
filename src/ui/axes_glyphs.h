// The glyphs of the axes' numbers, rendered by the toolkit in a font at a device pixel
// ratio: real device pixels (at a ratio of 2 every glyph has twice the pixels a side).
#pragma once

#include "plot/glyph_atlas.h"

class QFont;

namespace morlaine {

// An atlas of GlyphAtlas::Characters in font, at ratio device pixels per toolkit unit, with
// a Serial no atlas made before has had.
GlyphAtlas MakeGlyphAtlas(const QFont &font, double ratio);

} // namespace morlaine
