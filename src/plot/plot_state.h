// Plot model: the program's whole state, its defaults, the surface sampler and the z fit.
//
// One PlotState exists, owned by the main window for the life of the program. It holds
// the 4 MiB height grid inline, so it is never put on the stack: allocate it statically
// or on the heap (tests use std::make_unique<PlotState>()).
#pragma once

#include "engine/eval.h"
#include "plot/plot_variables.h"
#include "plot/sampler.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace morlaine {

inline constexpr int GridSize = 1024; // Heights is GridSize x GridSize, x index major
// The grid's segment counts a side: every writer keeps Xsegs and Ysegs in MinSegs..MaxSegs
// (SegmentCount, KeepFieldInvariants), so a side has Xsegs + 1 points, 11 to GridSize. The
// samplers and the frame computation rely on it (GridInRange) and test nothing else.
inline constexpr int MinSegs = 10;
inline constexpr int MaxSegs = GridSize - 1;

// The height extremes every sampling starts from: HeightMin at HeightExtremeSeed, HeightMax
// at -HeightExtremeSeed (and so the defaults', before the first sampling).
inline constexpr double HeightExtremeSeed = 1e30;

// A text of at most 255 characters held in place.
struct FormulaString {
    uint8_t Length = 0;
    char Text[MaxFormulaLength] = {};

    std::string_view View() const { return {Text, Length}; }
    void Assign(std::string_view text) {
        Length = static_cast<uint8_t>(std::min<size_t>(text.size(), MaxFormulaLength));
        std::copy_n(text.data(), Length, Text);
    }
};

// Fields in declaration order. The tracker that shares these fields' life lives with
// the window (it needs the platform), not here.
struct PlotState {
    FormulaString FormulaText;
    morlaine::Code Code;    // qualified: the member takes the type's name
    int32_t DrawMethod = 0; // 0 strips, 1 cells, anything else draws nothing
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Zmin = 0, Zmax = 0;
    double Zscale = 0;
    int32_t Xsegs = 0, Ysegs = 0;
    float Heights[GridSize][GridSize] = {};
    // Which write of Heights they hold: every writer of Heights calls NewHeightsGeneration,
    // so that what is computed from the heights (a kept frame) can tell them apart. 0, as
    // a fresh plot has it, matches nothing.
    uint64_t HeightsGeneration = 0;
    double HeightMax = 0, HeightMin = 0, HeightAvg = 0;
    double ViewDist = 0, ViewRotZ = 0, ViewRotX = 0;
    double PressViewDist = 0, PressViewRotZ = 0, PressViewRotX = 0;
    uint8_t DragButton = 0; // 0 left, 1 right, 2 middle
    bool ColourBands = false, ShowFaces = false, ShowWires = false, Lighting = false;
    bool ShowAxes = false; // the axes box with its ticks and numbers (toolbar A)
    bool ScrubIsCount = false;
    bool DynamicChange = false;
    double ParamU = 0, ParamV = 0, ParamW = 0, ParamT = 0;
    double ParamA = 0, ParamB = 0, ParamC = 0, ParamD = 0;
    int32_t VarR = 0, VarTheta = 0, VarA = 0, VarB = 0, VarC = 0, VarD = 0;
};

// The grid's contract: both segment counts in MinSegs..MaxSegs.
inline constexpr bool GridInRange(const PlotState &plot) {
    return plot.Xsegs >= MinSegs && plot.Xsegs <= MaxSegs && plot.Ysegs >= MinSegs &&
           plot.Ysegs <= MaxSegs;
}

inline constexpr std::string_view DefaultFormula = "cos(u*theta+v*sqrt(r)+w)";

// Coordinate of index k of a grid range of segs segments. The span is multiplied by the
// index first and then divided, so that the ends land exactly on the range's ends.
inline double GridCoordinate(double min, double max, int32_t k, int32_t segs) {
    return min + ((max - min) * k) / segs;
}

// A segment count from a typed, dragged or given value: rounded to the nearest integer, an
// exact half to the even neighbour, and kept in MinSegs..MaxSegs (above MaxSegs and
// +infinity give MaxSegs; below MinSegs, -infinity and not-a-number give MinSegs).
int32_t SegmentCount(double value);

// Gives Heights a generation that no earlier write of any plot's heights had (never 0). The
// samplers call it; so does anyone else who writes Heights.
void NewHeightsGeneration(PlotState &plot);

// The plot's start: defaults, the engine's plot variables (StartPlotVariables) and their
// slots, the parameter fields. The main window calls it from its constructor, before the
// view's context exists, so the plot is set up whatever becomes of the context. Neither
// compiles nor samples.
void SetupPlotDefaults(PlotState &plot);

// Fits Zscale, Zmin and Zmax to the statistics of the last sampling. Returns false and
// changes nothing when the fit would be degenerate (non-finite bounds, Zscale 0 or not
// finite).
bool FitZRange(PlotState &plot);

} // namespace morlaine
