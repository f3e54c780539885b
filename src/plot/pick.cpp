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

// One axis of the grid as the frame places it: the coordinates of its points (rounded to
// single, as the frame's positions are) and the walk's place and next step along it.
class GridAxis {
public:
    GridAxis(double min, double max, int32_t segs) : min_(min), max_(max), segs_(segs) {}

    // Coordinate of point k.
    double At(int k) const { return static_cast<float>(GridCoordinate(min_, max_, k, segs_)); }
    double Low() const { return std::min(At(0), At(segs_)); }
    double High() const { return std::max(At(0), At(segs_)); }

    // Starts the walk at p0 + enter d: the cell that holds that place, found first by the
    // exact range's proportion and then against the rounded coordinates.
    void Start(double p0, double d, double enter) {
        p0_ = p0, d_ = d;
        const double at = p0 + enter * d;
        const double up = max_ > min_ ? 1 : -1; // the way the coordinates run with k
        const int last = segs_ - 1;
        cell_ =
            std::clamp(static_cast<int>(std::floor((at - min_) / (max_ - min_) * segs_)), 0, last);
        while (cell_ > 0 && (at - At(cell_)) * up < 0)
            --cell_;
        while (cell_ < last && (at - At(cell_ + 1)) * up > 0)
            ++cell_;
        step_ = d * up > 0 ? 1 : d * up < 0 ? -1 : 0;
        Aim();
    }
    int Cell() const { return cell_; }
    // Where the ray leaves the cell along this axis (infinity when it never does).
    double Next() const { return next_; }
    // Into the neighbouring cell; false past the grid's end.
    bool Advance() {
        cell_ += step_;
        if (cell_ < 0 || cell_ >= segs_)
            return false;
        Aim();
        return true;
    }

private:
    void Aim() {
        next_ = step_ == 0 ? std::numeric_limits<double>::infinity()
                           : (At(step_ > 0 ? cell_ + 1 : cell_) - p0_) / d_;
    }

    double min_, max_;
    int32_t segs_;
    double p0_ = 0, d_ = 0, next_ = 0;
    int cell_ = 0, step_ = 0;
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
    if (!std::isfinite(plot.Xmax - plot.Xmin) || !std::isfinite(plot.Ymax - plot.Ymin) ||
        plot.Xmax == plot.Xmin || plot.Ymax == plot.Ymin)
        return false;
    GridAxis xs(plot.Xmin, plot.Xmax, plot.Xsegs), ys(plot.Ymin, plot.Ymax, plot.Ysegs);
    double enter = 0, exit = 1;
    if (!ClipSlab(origin.X, direction.X, xs.Low(), xs.High(), enter, exit) ||
        !ClipSlab(origin.Y, direction.Y, ys.Low(), ys.High(), enter, exit))
        return false;

    // A 2-D walk over the cells under the ray, in the order the ray passes over them. A
    // cell's corners lie on its axes' rounded coordinates, so the cell under the ray is the
    // one between them, the rounding included.
    xs.Start(origin.X, direction.X, enter);
    ys.Start(origin.Y, direction.Y, enter);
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
        if (cells.Meet(origin, direction, xs.Cell(), ys.Cell(), t) && (!found || t < best)) {
            found = true;
            best = t;
            bestI = xs.Cell();
            bestJ = ys.Cell();
        }
        GridAxis &axis = xs.Next() <= ys.Next() ? xs : ys;
        cellEnter = axis.Next();
        if (!(cellEnter <= exit) || !axis.Advance())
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
