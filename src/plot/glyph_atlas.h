// The glyphs of the axes' numbers as plain data: one image of coverage values holding a cell
// per character, and the metrics text layout needs. The window side renders it once per font
// and scale with the toolkit; the renderer draws from it without knowing the toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morlaine {

struct GlyphAtlas {
    // The characters an atlas holds: what tick labels and axis names are written with.
    // '-' stands for the minus sign (drawn as U+2212).
    static constexpr std::string_view Characters = "0123456789.-+exyz";

    struct Glyph {
        bool Present = false;
        int X = 0;       // the cell's left column in the image; the cell is Width x CellHeight
        int Width = 0;   // cell width, device pixels
        int Advance = 0; // pen advance, device pixels
        int Left = 0;    // the pen's place in the cell, from its left column
    };

    // The image: Width x Height coverage values (0 clear .. 255 full), row 0 at the top.
    // Both sizes are powers of two, so that any OpenGL takes it as a texture.
    int Width = 0, Height = 0;
    std::vector<uint8_t> Alpha;
    int CellHeight = 0; // every cell's height, from row 0
    std::array<Glyph, 128> Glyphs{};
    double Scale = 1;    // device pixels per toolkit unit the atlas was made for
    uint64_t Serial = 0; // different for every atlas made (0: none)

    const Glyph *Find(char c) const {
        const auto u = static_cast<unsigned char>(c);
        return u < Glyphs.size() && Glyphs[u].Present ? &Glyphs[u] : nullptr;
    }
    // The width of a text set glyph after glyph, device pixels; characters missing count 0.
    int TextWidth(std::string_view text) const {
        int width = 0;
        for (const char c : text)
            if (const Glyph *g = Find(c))
                width += g->Advance;
        return width;
    }
    bool Empty() const { return Serial == 0 || Alpha.empty(); }
};

} // namespace morlaine
