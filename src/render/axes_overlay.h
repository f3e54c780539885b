// The axes box drawn over a frame: the box's edges as lines of the scene (hidden where the
// surface is in front of them), then the tick marks and the numbers over the scene in device
// pixels, from a glyph atlas the window side made (plot/glyph_atlas.h). OpenGL 1.1 only.
//
// One overlay per OpenGL context, used on that context only. The ticks are computed again
// only when the ranges change; a frame's layout goes into memory the overlay holds, so a
// frame allocates nothing. Every piece of OpenGL state a frame changes is restored, the
// projection matrix and the current colour included.
#pragma once

#include "plot/axes.h"
#include "plot/glyph_atlas.h"
#include "plot/plot_state.h"

#include <cstdint>

namespace morlaine {

// The colours of the box's lines and of the numbers: light greys that read on the black
// background whatever the surface shows.
inline constexpr float AxesLineGrey[3] = {0.72f, 0.72f, 0.72f};
inline constexpr float AxesTextGrey[3] = {0.9f, 0.9f, 0.9f};

class AxesOverlay {
public:
    AxesOverlay() = default;
    AxesOverlay(const AxesOverlay &) = delete;
    AxesOverlay &operator=(const AxesOverlay &) = delete;

    // The glyphs to write with; the overlay keeps the pointer, the caller the atlas. A new
    // atlas (another Serial) is sent to OpenGL at the next frame.
    void UseGlyphs(const GlyphAtlas *glyphs) { glyphs_ = glyphs; }

    // Draws the axes of the plot into the current frame, for the current viewport. Call it
    // after the surface, with the camera's projection current (SetupCamera).
    void Draw(const PlotState &plot);

    // What the last frame laid out (for the tests).
    const AxesLayout &Layout() const { return layout_; }
    const AxesTicks &Ticks() const { return ticks_; }
    const GlyphAtlas *Glyphs() const { return glyphs_; }
    // Runs of the tick computation since construction.
    int TickRuns() const { return tickRuns_; }

private:
    void DrawLines(const PlotState &plot);
    void DrawText(int width, int height);
    void SendGlyphs();

    const GlyphAtlas *glyphs_ = nullptr;
    GlyphAtlas noGlyphs_;
    AxesTicks ticks_;
    AxesLayout layout_;
    int tickRuns_ = 0;
    uint32_t texture_ = 0;
    uint64_t textureSerial_ = 0;
};

} // namespace morlaine
