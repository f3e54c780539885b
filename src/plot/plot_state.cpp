// Defaults of the plot state and registration of the plot's formula variables.
#include "plot/plot_state.h"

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

void SetupPlotDefaults(PlotState &plot) {
    plot.FormulaText.Assign(DefaultFormula);

    plot.Xmin = plot.Ymin = plot.Zmin = -10;
    plot.Xmax = plot.Ymax = plot.Zmax = 10;

    plot.Xsegs = 100;
    plot.Ysegs = 100;
    plot.Zscale = 1;

    // The same seeds that every sampling starts from.
    plot.HeightMax = -1e30;
    plot.HeightMin = 1e30;

    plot.ViewDist = 30;
    plot.ViewRotX = 60;
    plot.ViewRotZ = 45;

    // Registered in this order they take slots 9 to 14, but every later access goes
    // through the slots looked up here.
    AddVariable("r");
    plot.VarR = FindVariable("r");
    AddVariable("theta");
    plot.VarTheta = FindVariable("theta");
    AddVariable("A");
    plot.VarA = FindVariable("A");
    AddVariable("B");
    plot.VarB = FindVariable("B");
    AddVariable("C");
    plot.VarC = FindVariable("C");
    AddVariable("D");
    plot.VarD = FindVariable("D");

    plot.ParamU = 5;
    plot.ParamV = 2;
    plot.ParamW = 1;
    plot.ParamT = 0;
    plot.ParamA = plot.ParamB = plot.ParamC = plot.ParamD = 0;

    // Each parameter field and its formula variable hold the same value.
    SetVariable(SlotU, plot.ParamU);
    SetVariable(SlotV, plot.ParamV);
    SetVariable(SlotW, plot.ParamW);
    SetVariable(SlotT, plot.ParamT);
    SetVariable(plot.VarA, plot.ParamA);
    SetVariable(plot.VarC, plot.ParamC);
    SetVariable(plot.VarB, plot.ParamB);
    SetVariable(plot.VarD, plot.ParamD);

    plot.DrawMethod = 0;
    plot.ShowWires = false;
    plot.Lighting = false;
    plot.ColourBands = true;
    plot.ShowFaces = true;
}

} // namespace morlaine
