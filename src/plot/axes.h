// The axes box: the twelve edges of the plot box [Xmin, Xmax] x [Ymin, Ymax] x [Zmin, Zmax]
// in plot coordinates, round tick values with their labels, the edge of each axis that
// carries them, and where every label goes on screen. Pure arithmetic over the camera
// (plot/camera.h); the renderer draws what is laid out here.
//
// Ticks are computed once per change of the ranges (AxesTicksOf, keyed by AxesKey); the
// layout once per frame (LayoutAxes), into fixed arrays: nothing is allocated.
#pragma once

#include "plot/camera.h"
#include "plot/glyph_atlas.h"
#include "plot/plot_state.h"

#include <cstdint>
#include <string_view>

namespace morlaine {

inline constexpr int MaxTicks = 10;   // at most this many ticks an axis
inline constexpr int LabelChars = 24; // a label's text, at most

struct TickLabel {
    char Text[LabelChars] = {};
    uint8_t Length = 0;
    std::string_view View() const { return {Text, Length}; }
};

// The ticks of one axis: round values (1, 2 or 5 times a power of ten) inside the range,
// increasing, and their labels.
struct AxisTicks {
    int Count = 0;
    double Step = 0;
    double Values[MaxTicks] = {};
    TickLabel Labels[MaxTicks];
};

// The ticks of the range between a and b, in either order: about 4 to 10 values at a
// multiple of a round step, none when the range has no finite extent (an end infinite or
// not a number, equal ends, or a span too small to tell values apart at the ends'
// magnitude). -0 is written as 0. Each label is the shortest text (printf's %g forms) that
// reads back as its value to a millionth of the step, so that neighbours differ.
AxisTicks TicksOf(double a, double b);

// What the ticks are computed from.
struct AxesKey {
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Zmin = 0, Zmax = 0, Zscale = 0;
    bool Valid = false;
};
AxesKey AxesKeyOf(const PlotState &plot);
// The values compared by their bits.
bool SameAxes(const AxesKey &a, const AxesKey &b);

// The three axes' ticks. X and Y are in plot units. Z is in the formula's values (the drawn
// height divided by Zscale): its tick k is drawn at height ZPlaces[k] = Values[k] * Zscale;
// a Zscale of 0 or not finite gives no z ticks.
struct AxesTicks {
    AxesKey Key;
    AxisTicks X, Y, Z;
    double ZPlaces[MaxTicks] = {};
};
AxesTicks AxesTicksOf(const PlotState &plot);

// Corner c of the box is at x = bit 0 of c ? the larger x bound : the smaller one, y by
// bit 1, z by bit 2 (in drawn heights: Zmin and Zmax as drawn).
struct PlotBox {
    double Lo[3] = {}, Hi[3] = {};
    bool Finite = false; // every bound finite: the box can be drawn
};
PlotBox PlotBoxOf(const PlotState &plot);
Point3 BoxCorner(const PlotBox &box, int corner);

// The twelve edges as pairs of corners: edges 4a .. 4a + 3 run along axis a (0 x, 1 y, 2 z).
extern const int BoxEdges[12][2];

struct ScreenRect {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0; // window coordinates (y up), X0 <= X1, Y0 <= Y1
};

// A label placed on screen: its text and its rectangle in window coordinates (whole pixels;
// the text's bottom-left corner at X0, Y0).
struct PlacedLabel {
    std::string_view Text;
    int Axis = 0;   // 0 x, 1 y, 2 z
    int Tick = -1;  // the tick it names, -1 for the axis name
    ScreenRect Box; // where its glyphs go
};

inline constexpr int MaxPlacedLabels = 3 * (MaxTicks + 1);

struct AxesLayout {
    bool Drawn = false;    // the box's edges are drawn: every bound finite
    bool Labelled = false; // and every corner in front of the eye: ticks and numbers too
    WindowPoint Corners[8];
    // The edge of each axis that carries its ticks (an index into BoxEdges), -1 for none:
    // an axis whose edges of the outline are all seen end on (z, seen straight from above).
    int TickEdge[3] = {-1, -1, -1};
    // The unit direction on screen, away from the box's outline, of each axis' labels.
    double OutX[3] = {}, OutY[3] = {};
    // Tick marks: short segments from the edge outwards, in window coordinates.
    int Marks = 0;
    double MarkLines[3 * MaxTicks][4] = {};
    int Labels = 0;
    PlacedLabel Placed[MaxPlacedLabels];
};

// Sizes on screen, in device pixels at scale 1 (multiplied by the atlas' scale).
inline constexpr double TickMarkLength = 5;
inline constexpr double LabelGap = 4;

// The frame's layout for the camera: the edge of each axis that carries its numbers, chosen
// from the view: for x and y an edge of the box's outline on the base (the face z = Zmin),
// else another of the outline, the lowest on screen; for z the vertical edge at the left of
// the outline. Labels stand outside the projected outline, beside their ticks, the axis name
// beyond the greatest value (or, where that place is taken or out of view, beyond the
// numbers at the edge's middle); a label that would overlap one already placed, or cross the
// view's edge, is left out. Axis names are placed first, then the ticks axis by axis. An
// axis with no edge on the outline but those seen end on gets no numbers.
void LayoutAxes(const PlotState &plot, const AxesTicks &ticks, const Camera &camera,
                const GlyphAtlas &glyphs, AxesLayout &out);

} // namespace morlaine
