// The surface as it is drawn, point by point: the height a sample is drawn at and the
// diagonal a split cell is cut along. The renderer (render/frame_arrays.cpp) computes
// its frames with these rules, and the pick (plot/pick.h) finds the surface they draw, so
// both see the same triangles. Every step is one exactly rounded operation: a unit that
// includes this header in exact arithmetic (no contraction into fused multiply-adds) gets
// the same bits in scalar and in vector code.
#pragma once

#include "plot/plot_state.h"

namespace morlaine {

// DrawMethod's values: faces as quad strips (DrawStrips) or as split cells (DrawCells). Any
// other value draws nothing at all, not even a clear.
inline constexpr int32_t StripsMethod = 0, CellsMethod = 1;

// The drawn height of a sample: the clamp as selections, which vectorise: above Zmax becomes
// Zmax, then anything not at least Zmin (NaN included) becomes Zmin, each bound rounded to
// single; then scaled.
struct DrawnHeight {
    double Zmax, Zmin, Zscale;
    float ZmaxF, ZminF;
    explicit DrawnHeight(const PlotState &plot)
        : Zmax(plot.Zmax), Zmin(plot.Zmin), Zscale(plot.Zscale),
          ZmaxF(static_cast<float>(plot.Zmax)), ZminF(static_cast<float>(plot.Zmin)) {}
    [[gnu::always_inline]] float operator()(float v) const {
        v = v > Zmax ? ZmaxF : v;
        v = v >= Zmin ? v : ZminF;
        return static_cast<float>(static_cast<double>(v) * Zscale);
    }
};

// Whether the split cell with corners A (x0, y0, za), B (x1, y0, zb), C (x1, y1, zc) and
// D (x0, y1, zd) is cut along its diagonal A-C: when A-C is the shorter one (squared lengths
// rounded to single) or the two are unordered (a NaN among them); else along B-D.
[[gnu::always_inline]] inline bool SplitAC(double x0, double x1, double y0, double y1, double za,
                                           double zb, double zc, double zd) {
    const double acx = x0 - x1, acy = y0 - y1, acz = za - zc;
    const double bdx = x1 - x0, bdy = y0 - y1, bdz = zb - zd;
    const float d1 = static_cast<float>(acx * acx + acy * acy + acz * acz);
    const float d2 = static_cast<float>(bdx * bdx + bdy * bdy + bdz * bdz);
    return !(d1 >= d2);
}

} // namespace morlaine
