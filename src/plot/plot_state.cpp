// Defaults of the plot state and registration of the plot's formula variables.
#include "plot/plot_state.h"

#include <atomic>
#include <cmath>

namespace morlaine {

int32_t SegmentCount(double value) {
    if (std::isnan(value) || value < MinSegs) {
        return MinSegs;
    }
    if (value > MaxSegs) {
        return MaxSegs;
    }
    // The default rounding mode rounds an exact half to the even neighbour.
    return static_cast<int32_t>(std::nearbyint(value));
}

void NewHeightsGeneration(PlotState &plot) {
    static std::atomic<uint64_t> last{0};
    plot.HeightsGeneration = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void SetupPlotDefaults(PlotState &plot) {
    plot.FormulaText.Assign(DefaultFormula);

    plot.Xmin = plot.Ymin = plot.Zmin = -10;
    plot.Xmax = plot.Ymax = plot.Zmax = 10;

    plot.Xsegs = 100;
    plot.Ysegs = 100;
    plot.Zscale = 1;

    // The same seeds that every sampling starts from.
    plot.HeightMax = -HeightExtremeSeed;
    plot.HeightMin = HeightExtremeSeed;

    plot.ViewDist = 30;
    plot.ViewRotX = 60;
    plot.ViewRotZ = 45;

    // Every later access to r, theta and A..D goes through the slots found here; the
    // parameter fields start at the values their variables start with.
    const PlotVariableSlots slots = StartPlotVariables();
    plot.VarR = slots.R;
    plot.VarTheta = slots.Theta;
    plot.VarA = slots.A;
    plot.VarB = slots.B;
    plot.VarC = slots.C;
    plot.VarD = slots.D;

    plot.ParamU = StartU;
    plot.ParamV = StartV;
    plot.ParamW = StartW;
    plot.ParamT = StartT;
    plot.ParamA = plot.ParamB = plot.ParamC = plot.ParamD = StartABCD;

    plot.DrawMethod = 0;
    plot.ShowWires = false;
    plot.Lighting = false;
    plot.ColourBands = true;
    plot.ShowFaces = true;
    plot.ShowAxes = false;
}

} // namespace morlaine
