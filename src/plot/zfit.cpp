// Fit of the z range and scale to the statistics of the last sampling.
#include "plot/plot_state.h"

#include <cmath>

namespace morlaine {

bool FitZRange(PlotState &plot) {
    double below = std::abs(plot.HeightMin - plot.HeightAvg);
    double above = std::abs(plot.HeightMax - plot.HeightAvg);

    // Neither half-width may exceed three times the other; only one is cut, the lower
    // one tested first. The negated tests send not-a-number widths down the first branch.
    if (!(3 * above >= below)) {
        below = 3 * above;
    } else if (!(3 * below >= above)) {
        above = 3 * below;
    }

    const double scale = 4 / (below + above);
    // The bounds stay in unscaled height units.
    const double zmin = plot.HeightAvg - 2 * below;
    const double zmax = plot.HeightAvg + 2 * above;

    // A constant surface, a grid without a valid sample or infinite statistics give no
    // usable range: keep the one the user has.
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(zmin) || !std::isfinite(zmax)) {
        return false;
    }
    plot.Zscale = scale;
    plot.Zmin = zmin;
    plot.Zmax = zmax;
    return true;
}

} // namespace morlaine
