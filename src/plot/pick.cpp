#include "plot/pick.h"

#include "engine/eval.h"
#include "plot/drawn_surface.h"
#include "plot/sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morlaine {
namespace {

// How far outside a triangle (in its barycentric coordinates) a ray may pass and still meet
// it: rays through a shared edge meet one of its triangles whatever the rounding.
constexpr double EdgeTolerance = 1e-9;
// How far outside the grid (in cells) the walk starts: the drawn corners are rounded to
// single, so the border cells reach a little past the grid's exact range.
constexpr double BorderMargin = 1e-6;

struct Vec {
    double X, Y, Z;
};
Vec Sub(Vec a, Vec b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
Vec Cross(Vec a, Vec b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Dot(Vec a, Vec b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Where the ray meets triangle (a, b, c), as its parameter in 0..1; false when it passes
// by, runs parallel to it, or meets it before the near or past the far plane. A NaN corner
// meets nothing.
bool MeetTriangle(Vec origin, Vec direction, Vec a, Vec b, Vec c, double &t) {
    const Vec e1 = Sub(b, a), e2 = Sub(c, a);
    const Vec p = Cross(direction, e2);
    const double det = Dot(e1, p);
    if (!(std::fabs(det) > 0))
        return false;
    const double inv = 1 / det;
    const Vec s = Sub(origin, a);
    const double u = Dot(s, p) * inv;
    if (!(u >= -EdgeTolerance && u <= 1 + EdgeTolerance))
        return false;
    const Vec q = Cross(s, e1);
    const double v = Dot(direction, q) * inv;
    if (!(v >= -EdgeTolerance && u + v <= 1 + EdgeTolerance))
        return false;
    const double at = Dot(e2, q) * inv;
    if (!(at >= 0 && at <= 1))
        return false;
    t = at;
    return true;
}

// Narrows [enter, exit] to where p0 + t d lies in [lo, hi]; false when nothing is left.
bool ClipSlab(double p0, double d, double lo, double hi, double &enter, double &exit) {
    if (d == 0)
        return p0 >= lo && p0 <= hi;
    double ta = (lo - p0) / d, tb = (hi - p0) / d;
    if (ta > tb)
        std::swap(ta, tb);
    enter = std::max(enter, ta);
    exit = std::min(exit, tb);
    return enter <= exit;
}

// The drawn surface's cells, their corners as a frame places them.
class DrawnCells {
public:
    explicit DrawnCells(const PlotState &plot) : plot_(plot), drawn_(plot) {}

    // The nearest point where the ray meets cell (i, j), as its parameter; false for none.
    bool Meet(Vec origin, Vec direction, int i, int j, double &t) const {
        const PlotState &p = plot_;
        const double x0 = static_cast<float>(GridCoordinate(p.Xmin, p.Xmax, i, p.Xsegs));
        const double x1 = static_cast<float>(GridCoordinate(p.Xmin, p.Xmax, i + 1, p.Xsegs));
        const double y0 = static_cast<float>(GridCoordinate(p.Ymin, p.Ymax, j, p.Ysegs));
        const double y1 = static_cast<float>(GridCoordinate(p.Ymin, p.Ymax, j + 1, p.Ysegs));
        const double za = drawn_(p.Heights[i][j]), zb = drawn_(p.Heights[i + 1][j]);
        const double zc = drawn_(p.Heights[i + 1][j + 1]), zd = drawn_(p.Heights[i][j + 1]);
        const Vec a{x0, y0, za}, b{x1, y0, zb}, c{x1, y1, zc}, d{x0, y1, zd};
        const bool ac = p.DrawMethod != CellsMethod || SplitAC(x0, x1, y0, y1, za, zb, zc, zd);
        double t1 = 0, t2 = 0;
        const bool hit1 = ac ? MeetTriangle(origin, direction, a, b, c, t1)
                             : MeetTriangle(origin, direction, a, b, d, t1);
        const bool hit2 = ac ? MeetTriangle(origin, direction, a, c, d, t2)
                             : MeetTriangle(origin, direction, b, c, d, t2);
        if (!hit1 && !hit2)
            return false;
        t = !hit2 ? t1 : !hit1 ? t2 : std::min(t1, t2);
        return true;
    }

private:
    const PlotState &plot_;
    const DrawnHeight drawn_;
};

} // namespace

bool PickAlongRay(const PlotState &plot, const Ray &ray, SurfacePoint &hit) {
    if (!plot.ShowFaces && !plot.ShowWires)
        return false;
    if (plot.DrawMethod != StripsMethod && plot.DrawMethod != CellsMethod)
        return false;
    const Vec origin{ray.Origin.X, ray.Origin.Y, ray.Origin.Z};
    const Vec direction{ray.Direction.X, ray.Direction.Y, ray.Direction.Z};
    for (const double c : {origin.X, origin.Y, origin.Z, direction.X, direction.Y, direction.Z})
        if (!std::isfinite(c))
            return false;
    // The walk runs in grid units: u = (x - Xmin) Xsegs / (Xmax - Xmin), v likewise, so that
    // cell (i, j) spans i..i+1 and j..j+1 whichever way the ranges run.
    const double su = plot.Xsegs / (plot.Xmax - plot.Xmin);
    const double sv = plot.Ysegs / (plot.Ymax - plot.Ymin);
    if (!std::isfinite(su) || !std::isfinite(sv))
        return false;
    const double u0 = (origin.X - plot.Xmin) * su, du = direction.X * su;
    const double v0 = (origin.Y - plot.Ymin) * sv, dv = direction.Y * sv;
    double enter = 0, exit = 1;
    if (!ClipSlab(u0, du, -BorderMargin, plot.Xsegs + BorderMargin, enter, exit) ||
        !ClipSlab(v0, dv, -BorderMargin, plot.Ysegs + BorderMargin, enter, exit))
        return false;

    // A 2-D walk over the cells under the ray, in the order the ray passes over them.
    const int lastI = plot.Xsegs - 1, lastJ = plot.Ysegs - 1;
    int i = std::clamp(static_cast<int>(std::floor(u0 + enter * du)), 0, lastI);
    int j = std::clamp(static_cast<int>(std::floor(v0 + enter * dv)), 0, lastJ);
    constexpr double Never = std::numeric_limits<double>::infinity();
    const int stepI = du > 0 ? 1 : du < 0 ? -1 : 0;
    const int stepJ = dv > 0 ? 1 : dv < 0 ? -1 : 0;
    const double deltaI = stepI != 0 ? 1 / std::fabs(du) : Never;
    const double deltaJ = stepJ != 0 ? 1 / std::fabs(dv) : Never;
    double nextI = stepI > 0 ? (i + 1 - u0) / du : stepI < 0 ? (i - u0) / du : Never;
    double nextJ = stepJ > 0 ? (j + 1 - v0) / dv : stepJ < 0 ? (j - v0) / dv : Never;

    const DrawnCells cells(plot);
    bool found = false;
    double best = 0;
    int bestI = 0, bestJ = 0;
    double cellEnter = enter;
    // Each step enters a neighbouring cell, so the walk ends within Xsegs + Ysegs steps.
    for (int steps = plot.Xsegs + plot.Ysegs + 1; steps > 0; --steps) {
        // A cell the ray reaches only past the nearest point met so far holds no nearer one.
        if (found && cellEnter > best)
            break;
        double t = 0;
        if (cells.Meet(origin, direction, i, j, t) && (!found || t < best)) {
            found = true;
            best = t;
            bestI = i;
            bestJ = j;
        }
        if (nextI <= nextJ) {
            cellEnter = nextI;
            nextI += deltaI;
            i += stepI;
        } else {
            cellEnter = nextJ;
            nextJ += deltaJ;
            j += stepJ;
        }
        if (!(cellEnter <= exit) || i < 0 || i > lastI || j < 0 || j > lastJ)
            break;
    }
    if (!found)
        return false;
    hit.X = origin.X + best * direction.X;
    hit.Y = origin.Y + best * direction.Y;
    hit.Z = origin.Z + best * direction.Z;
    hit.I = bestI;
    hit.J = bestJ;
    hit.T = best;
    return true;
}

bool PickPixel(const PlotState &plot, const Camera &camera, int column, int row,
               SurfacePoint &hit) {
    const Ray ray =
        RayThroughWindowPoint(camera, PixelCentreX(column), PixelCentreY(camera.View, row));
    return PickAlongRay(plot, ray, hit);
}

PointValue FormulaValueAt(const PlotState &plot, double x, double y) {
    // The whole engine is kept aside and put back: the evaluation below changes the
    // variables it sets, the value stack, the status and, through rnd, the generator.
    const EngineState kept = Engine;
    SetVariable(SlotX, x);
    SetVariable(SlotY, y);
    SetVariable(plot.VarR, PointRadius(x, y));
    SetVariable(plot.VarTheta, PointTheta(x, y));
    PointValue out;
    out.Value = EvaluateFormula(plot.Code);
    out.Status = Engine.EvalStatus;
    Engine = kept;
    return out;
}

} // namespace morlaine
