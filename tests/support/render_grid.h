// The grid and flag settings of a frame, for the renderer's tests and the frame benchmark:
// the plot's ranges as a named case, its segment counts, its draw method with its four
// switches as flag bits, and heights with every kind of value.
#pragma once

#include "plot/plot_state.h"

#include <limits>
#include <string>

namespace morlaine::test {

struct Ranges {
    const char *name;
    double xmin, xmax, ymin, ymax, zmin, zmax, zscale;
};

struct Shape {
    int xsegs, ysegs;
};

inline void ApplyRanges(PlotState &p, const Ranges &r) {
    p.Xmin = r.xmin, p.Xmax = r.xmax, p.Ymin = r.ymin, p.Ymax = r.ymax;
    p.Zmin = r.zmin, p.Zmax = r.zmax, p.Zscale = r.zscale;
}

inline void ApplyShape(PlotState &p, Shape s) {
    p.Xsegs = s.xsegs, p.Ysegs = s.ysegs;
}

// flags: 1 faces, 2 wires, 4 colour bands, 8 lighting; every combination is 0..15.
inline void SetFlags(PlotState &p, int method, int flags) {
    p.DrawMethod = method;
    p.ShowFaces = flags & 1;
    p.ShowWires = flags & 2;
    p.ColourBands = flags & 4;
    p.Lighting = flags & 8;
}

// "RANGES segs XxY method M faces F wires W bands B lighting L", for a failure's message.
inline std::string Describe(const PlotState &p, const char *ranges) {
    return std::string(ranges) + " segs " + std::to_string(p.Xsegs) + "x" +
           std::to_string(p.Ysegs) + " method " + std::to_string(p.DrawMethod) + " faces " +
           std::to_string(p.ShowFaces) + " wires " + std::to_string(p.ShowWires) + " bands " +
           std::to_string(p.ColourBands) + " lighting " + std::to_string(p.Lighting);
}

// Every grid point's height is smooth(i, j), except that with a period, the points where
// (31 i + 17 j) mod period is 3, 11, 23, 41 or 57 hold a quiet NaN, a negative quiet NaN,
// +infinity, -infinity and 1e30: scattered so that every cell of a large grid sees some.
// Period 0 leaves every height smooth.
inline void FillHeights(PlotState &p, float (*smooth)(int i, int j), int period) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) {
            float v = smooth(i, j);
            switch (period > 0 ? (i * 31 + j * 17) % period : 0) {
            case 3:
                v = NaN;
                break;
            case 11:
                v = -NaN;
                break;
            case 23:
                v = Inf;
                break;
            case 41:
                v = -Inf;
                break;
            case 57:
                v = 1e30f;
                break;
            default:
                break;
            }
            p.Heights[i][j] = v;
        }
}

} // namespace morlaine::test
