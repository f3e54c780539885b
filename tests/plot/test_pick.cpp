// The pick: which point of the drawn surface a window point's ray meets first (flat, tilted,
// clamped, NaN and reversed grids; a hill hiding what lies behind it; rays that meet
// nothing), held to a search of every cell on the default surface, and the formula's value
// there, bit for bit the sampler's, with the engine left as it was found.
#include "plot/pick.h"

#include "plot/drawn_surface.h"
#include "support/bits.h"
#include "support/plot_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace morlaine::test {
namespace {

using Pick = PlotFixture;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Heights of the grid from f, as a sampling stores them.
template <class F> void FillHeights(PlotState &plot, F f) {
    for (int i = 0; i <= plot.Xsegs; ++i)
        for (int j = 0; j <= plot.Ysegs; ++j)
            plot.Heights[i][j] =
                static_cast<float>(f(GridCoordinate(plot.Xmin, plot.Xmax, i, plot.Xsegs),
                                     GridCoordinate(plot.Ymin, plot.Ymax, j, plot.Ysegs)));
    NewHeightsGeneration(plot);
}

double Flat(double, double) {
    return 0;
}
double Tilted(double x, double y) {
    return 0.5 * x + 0.25 * y;
}
double High(double, double) {
    return 100;
}
double NotANumber(double, double) {
    return NaN;
}
double Hill(double x, double y) {
    return 8 * std::exp(-(x * x + y * y) / 4);
}

struct PickCase {
    const char *Name;
    double Xmin, Xmax, Ymin, Ymax;
    int32_t Segs;
    double Zmin, Zmax, Zscale;
    double (*Height)(double, double);
    double Dist, RotZ, RotX;
    // The ray: through the centre of pixel (Column, Row) when Column >= 0, else through the
    // window point where Through lands.
    int Column, Row;
    Point3 Through;
    bool Hits;
    Point3 Expected; // the point met, in plot coordinates (Z drawn: clamped and scaled)
};

constexpr int ViewWidth = 801, ViewHeight = 601; // pixel (400, 300) is centred

// clang-format off
const PickCase PickCases[] = {
    // name: ranges and segments a side; Zmin, Zmax, Zscale; heights; distance, turns;
    // pixel or point aimed at; met; the point met.
    // Seen from straight above, the view's centre shows the box's centre.
    {"flat plane from above, centre pixel", -10, 10, -10, 10, 100, -10, 10, 1, Flat,
     30, 0, 0, 400, 300, {}, true, {0, 0, 0}},
    {"flat plane, box centre off the origin", 2, 12, -7, -1, 50, -4, 6, 1, Flat,
     30, 0, 0, 400, 300, {}, true, {7, -4, 0}},
    {"tilted plane, turned view", -10, 10, -10, 10, 100, -10, 10, 1, Tilted,
     35, 30, 55, -1, 0, {3, -2, Tilted(3, -2)}, true, {3, -2, Tilted(3, -2)}},
    {"tilted plane, scaled heights", -10, 10, -10, 10, 80, -10, 10, 0.5, Tilted,
     35, -120, 40, -1, 0, {-6, 4.5, 0.5 * Tilted(-6, 4.5)}, true,
     {-6, 4.5, 0.5 * Tilted(-6, 4.5)}},
    // Heights above Zmax are drawn at Zmax: the ray meets the flat top.
    {"clamped at Zmax", -10, 10, -10, 10, 100, -3, 2, 1.5, High,
     30, 30, 40, -1, 0, {4, -5, 3}, true, {4, -5, 3}},
    // A NaN height is drawn at Zmin.
    {"NaN heights drawn at Zmin", -10, 10, -10, 10, 60, -1, 5, 2, NotANumber,
     30, 45, 60, -1, 0, {-2.5, 7, -2}, true, {-2.5, 7, -2}},
    // Reversed ranges: the grid runs from Xmin down to Xmax.
    {"reversed ranges", 5, -5, 8, -2, 70, -10, 10, 1, Tilted,
     25, 200, 50, -1, 0, {1.5, 6, Tilted(1.5, 6)}, true, {1.5, 6, Tilted(1.5, 6)}},
    // The black around the surface.
    {"corner pixel misses", -10, 10, -10, 10, 100, -10, 10, 1, Flat,
     60, 0, 0, 0, 0, {}, false, {}},
    // The eye moved through the surface and past it: the surface is behind the near plane.
    {"eye past the surface", -10, 10, -10, 10, 100, -10, 10, 1, Flat,
     -30, 0, 0, 400, 300, {}, false, {}},
    // Seen from below: the faces are met from either side.
    {"from below", -10, 10, -10, 10, 100, -10, 10, 1, Flat,
     30, 0, 180, 400, 300, {}, true, {0, 0, 0}},
};
// clang-format on

void Prepare(PlotState &plot, const PickCase &c) {
    plot.Xmin = c.Xmin, plot.Xmax = c.Xmax, plot.Ymin = c.Ymin, plot.Ymax = c.Ymax;
    plot.Xsegs = plot.Ysegs = c.Segs;
    plot.Zmin = c.Zmin, plot.Zmax = c.Zmax, plot.Zscale = c.Zscale;
    plot.ViewDist = c.Dist, plot.ViewRotZ = c.RotZ, plot.ViewRotX = c.RotX;
    FillHeights(plot, c.Height);
}

Ray RayOf(const Camera &camera, const PickCase &c) {
    if (c.Column >= 0)
        return RayThroughWindowPoint(camera, PixelCentreX(c.Column),
                                     PixelCentreY(camera.View, c.Row));
    WindowPoint w;
    EXPECT_TRUE(ProjectToWindow(camera, c.Through, w)) << c.Name;
    return RayThroughWindowPoint(camera, w.X, w.Y);
}

TEST_F(Pick, TheRayMeetsTheDrawnSurfaceWhereExpected) {
    plot->ShowFaces = true;
    for (const int32_t method : {StripsMethod, CellsMethod}) {
        plot->DrawMethod = method;
        for (const PickCase &c : PickCases) {
            Prepare(*plot, c);
            const Camera camera = CameraOf(*plot, {ViewWidth, ViewHeight});
            SurfacePoint hit;
            const bool met = PickAlongRay(*plot, RayOf(camera, c), hit);
            ASSERT_EQ(met, c.Hits) << c.Name << ", method " << method;
            if (!met)
                continue;
            EXPECT_NEAR(hit.X, c.Expected.X, 1e-6) << c.Name;
            EXPECT_NEAR(hit.Y, c.Expected.Y, 1e-6) << c.Name;
            EXPECT_NEAR(hit.Z, c.Expected.Z, 1e-6) << c.Name;
            EXPECT_GE(hit.T, 0) << c.Name;
            EXPECT_LE(hit.T, 1) << c.Name;
            // The cell named holds the point.
            const double u = (hit.X - c.Xmin) / (c.Xmax - c.Xmin) * c.Segs;
            const double v = (hit.Y - c.Ymin) / (c.Ymax - c.Ymin) * c.Segs;
            EXPECT_LE(std::fabs(u - (hit.I + 0.5)), 0.5 + 1e-6) << c.Name;
            EXPECT_LE(std::fabs(v - (hit.J + 0.5)), 0.5 + 1e-6) << c.Name;
        }
    }
}

// A hill between the eye and the slope behind it: the ray toward the far foot of the hill
// meets the hill first, and that nearer point is the one picked.
TEST_F(Pick, TheNearestPointWins) {
    plot->ShowFaces = true;
    SetRanges(-10, 10, -10, 10, 200, 200);
    plot->ViewDist = 30, plot->ViewRotZ = 0, plot->ViewRotX = 80; // nearly level
    FillHeights(*plot, Hill);
    const Camera camera = CameraOf(*plot, {ViewWidth, ViewHeight});
    const Point3 feet[] = {{0, 7, Hill(0, 7)}, {0, -7, Hill(0, -7)}};
    WindowPoint w0, w1;
    ASSERT_TRUE(ProjectToWindow(camera, feet[0], w0));
    ASSERT_TRUE(ProjectToWindow(camera, feet[1], w1));
    const Point3 far = w0.Depth > w1.Depth ? feet[0] : feet[1];
    const Point3 near = w0.Depth > w1.Depth ? feet[1] : feet[0];
    WindowPoint w;
    ASSERT_TRUE(ProjectToWindow(camera, far, w));
    const Ray ray = RayThroughWindowPoint(camera, w.X, w.Y);
    SurfacePoint hit;
    ASSERT_TRUE(PickAlongRay(*plot, ray, hit));
    // On the hill's near side, well above the foot behind it.
    EXPECT_GT(hit.Z, 1.0);
    EXPECT_LT(std::fabs(hit.Y - near.Y), std::fabs(hit.Y - far.Y));
    EXPECT_LT(std::fabs(hit.Y), 4.0);
    // The foot itself, seen past the hill's top, would lie farther along the same ray.
    const double length2 = ray.Direction.X * ray.Direction.X + ray.Direction.Y * ray.Direction.Y +
                           ray.Direction.Z * ray.Direction.Z;
    const double farT =
        ((far.X - ray.Origin.X) * ray.Direction.X + (far.Y - ray.Origin.Y) * ray.Direction.Y +
         (far.Z - ray.Origin.Z) * ray.Direction.Z) /
        length2;
    EXPECT_LT(hit.T, farT);
}

// A cell whose two cuts differ: corners A and C high, B and D low. A-C is the longer
// diagonal, so the split cells cut it along B-D (the centre drawn low); the quads of the
// strips are cut along A-C (the centre drawn high).
TEST_F(Pick, ACellIsCutAsDrawn) {
    plot->ShowFaces = true;
    SetRanges(0, 10, 0, 10, 10, 10);
    plot->ViewDist = 30, plot->ViewRotZ = 0, plot->ViewRotX = 0;
    FillHeights(*plot, [](double x, double y) {
        return (static_cast<int>(x) + static_cast<int>(y)) % 2 == 0 ? 4.0 : 0.0;
    });
    ASSERT_FALSE(SplitAC(3, 4, 5, 6, 4, 0, 4, 0));
    struct Cut {
        int32_t Method;
        double CentreZ;
    };
    for (const Cut cut : {Cut{CellsMethod, 0}, Cut{StripsMethod, 4}}) {
        plot->DrawMethod = cut.Method;
        // Straight down through the centre of cell (3, 5).
        const Ray ray{{3.5, 5.5, 100}, {0, 0, -200}};
        SurfacePoint hit;
        ASSERT_TRUE(PickAlongRay(*plot, ray, hit)) << cut.Method;
        EXPECT_EQ(hit.I, 3);
        EXPECT_EQ(hit.J, 5);
        EXPECT_NEAR(hit.Z, cut.CentreZ, 1e-9) << cut.Method;
    }
}

// What is drawn decides what is met: faces or wires on, and a draw method that draws.
TEST_F(Pick, NothingDrawnIsNothingMet) {
    SetRanges(-10, 10, -10, 10, 100, 100);
    plot->ViewDist = 30, plot->ViewRotZ = 0, plot->ViewRotX = 0;
    FillHeights(*plot, Flat);
    const Ray down{{0.3, 0.2, 50}, {0, 0, -100}};
    struct Shown {
        bool Faces, Wires;
        int32_t Method;
        bool Met;
    };
    const Shown shown[] = {
        {true, false, StripsMethod, true},
        {false, true, StripsMethod, true},
        {true, true, CellsMethod, true},
        {false, true, CellsMethod, true},
        {false, false, StripsMethod, false},
        {true, true, 2, false},
        {true, true, -1, false},
    };
    for (const Shown &s : shown) {
        plot->ShowFaces = s.Faces, plot->ShowWires = s.Wires, plot->DrawMethod = s.Method;
        SurfacePoint hit;
        EXPECT_EQ(PickAlongRay(*plot, down, hit), s.Met)
            << s.Faces << s.Wires << " method " << s.Method;
    }
}

// Straight down onto grid lines and grid points, where the exact coordinate and the drawn
// one (rounded to single) differ: the ray meets a cell on one side or the other, never a
// gap between them, whichever way the ranges run.
TEST_F(Pick, RaysOnGridLinesMeetTheSurface) {
    plot->ShowFaces = true;
    struct Range {
        double Min, Max;
    };
    for (const Range r : {Range{-10, 10}, Range{10, -10}, Range{0.1, 0.7}, Range{1e4, 1e4 + 3}}) {
        SetRanges(r.Min, r.Max, r.Min, r.Max, 100, 100);
        FillHeights(*plot, Flat);
        for (const int k : {0, 1, 37, 51, 99, 100}) {
            // The border lines at their drawn place: the exact border may lie just outside.
            const double exact = GridCoordinate(r.Min, r.Max, k, 100);
            const double line = k == 0 || k == 100 ? static_cast<float>(exact) : exact;
            const double inside = GridCoordinate(r.Min, r.Max, 50, 100) + 1e-3 * (r.Max - r.Min);
            const Ray rays[] = {
                {{line, inside, 50}, {0, 0, -100}},
                {{inside, line, 50}, {0, 0, -100}},
                {{line, line, 50}, {0, 0, -100}},
            };
            for (const Ray &ray : rays) {
                SurfacePoint hit;
                EXPECT_TRUE(PickAlongRay(*plot, ray, hit))
                    << r.Min << ".." << r.Max << " at " << ray.Origin.X << ", " << ray.Origin.Y;
            }
        }
    }
}

// A ray that starts outside the grid, or never comes over it, or is not a number.
TEST_F(Pick, RaysBesideTheGridMeetNothing) {
    plot->ShowFaces = true;
    SetRanges(-10, 10, -10, 10, 100, 100);
    FillHeights(*plot, Flat);
    const Ray rays[] = {
        {{20, 0, 50}, {0, 0, -100}},  // straight down beside the grid
        {{-30, -30, 1}, {60, 0, 0}},  // level, above the surface, outside in y
        {{-30, 0, 1}, {60, 0, 0}},    // level, over the grid but above it
        {{0, 0, 50}, {0, 0, -10}},    // ends (far plane) before reaching the surface
        {{0, 0, -5}, {0, 0, -100}},   // starts below the surface, looking down
        {{NaN, 0, 50}, {0, 0, -100}}, // not a number
    };
    for (const Ray &r : rays) {
        SurfacePoint hit;
        EXPECT_FALSE(PickAlongRay(*plot, r, hit)) << r.Origin.X << " " << r.Origin.Y;
    }
}

// A search of every cell's two triangles, the cells cut as the frame cuts them: the nearest
// point any triangle of the drawn surface gives the ray.
bool NearestOfAllCells(const PlotState &plot, const Ray &ray, double &best, int &bi, int &bj) {
    const DrawnHeight drawn(plot);
    bool found = false;
    const auto meet = [&](const Point3 &a, const Point3 &b, const Point3 &c, double &t) {
        // Barycentric solve of origin + t dir = a + s (b - a) + q (c - a).
        const double e1[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
        const double e2[3] = {c.X - a.X, c.Y - a.Y, c.Z - a.Z};
        const double d[3] = {ray.Direction.X, ray.Direction.Y, ray.Direction.Z};
        const double o[3] = {ray.Origin.X - a.X, ray.Origin.Y - a.Y, ray.Origin.Z - a.Z};
        const auto det3 = [](const double *c0, const double *c1, const double *c2) {
            return c0[0] * (c1[1] * c2[2] - c1[2] * c2[1]) -
                   c1[0] * (c0[1] * c2[2] - c0[2] * c2[1]) +
                   c2[0] * (c0[1] * c1[2] - c0[2] * c1[1]);
        };
        const double md[3] = {-d[0], -d[1], -d[2]};
        const double det = det3(e1, e2, md);
        if (det == 0)
            return false;
        const double s = det3(o, e2, md) / det, q = det3(e1, o, md) / det;
        t = det3(e1, e2, o) / det;
        return s >= -1e-9 && q >= -1e-9 && s + q <= 1 + 1e-9 && t >= 0 && t <= 1;
    };
    for (int i = 0; i < plot.Xsegs; ++i)
        for (int j = 0; j < plot.Ysegs; ++j) {
            const double x0 =
                static_cast<float>(GridCoordinate(plot.Xmin, plot.Xmax, i, plot.Xsegs));
            const double x1 =
                static_cast<float>(GridCoordinate(plot.Xmin, plot.Xmax, i + 1, plot.Xsegs));
            const double y0 =
                static_cast<float>(GridCoordinate(plot.Ymin, plot.Ymax, j, plot.Ysegs));
            const double y1 =
                static_cast<float>(GridCoordinate(plot.Ymin, plot.Ymax, j + 1, plot.Ysegs));
            const Point3 a{x0, y0, drawn(plot.Heights[i][j])};
            const Point3 b{x1, y0, drawn(plot.Heights[i + 1][j])};
            const Point3 c{x1, y1, drawn(plot.Heights[i + 1][j + 1])};
            const Point3 d{x0, y1, drawn(plot.Heights[i][j + 1])};
            const bool ac =
                plot.DrawMethod == StripsMethod || SplitAC(a.X, b.X, a.Y, c.Y, a.Z, b.Z, c.Z, d.Z);
            double t = 0;
            for (int k = 0; k < 2; ++k) {
                const bool met = ac ? (k == 0 ? meet(a, b, c, t) : meet(a, c, d, t))
                                    : (k == 0 ? meet(a, b, d, t) : meet(b, c, d, t));
                if (met && (!found || t < best))
                    found = true, best = t, bi = i, bj = j;
            }
        }
    return found;
}

// The walk over the cells under the ray finds what a search of every cell finds, over the
// whole view of the default surface (its peaks hide parts of it), from several turns.
TEST_F(Pick, TheWalkFindsWhatASearchOfEveryCellFinds) {
    Use(DefaultFormula);
    SetRanges(-10, 10, -10, 10, 40, 40);
    plot->ShowFaces = true;
    plot->Zscale = 1.5, plot->Zmin = -0.6, plot->Zmax = 0.8; // clamped at both ends
    SampleSurface(*plot);
    struct Turn {
        double Dist, RotZ, RotX;
    };
    const Turn turns[] = {{30, 45, 60}, {22, -100, 85}, {40, 10, 0}, {18, 160, 120}};
    for (const int32_t method : {StripsMethod, CellsMethod}) {
        plot->DrawMethod = method;
        for (const Turn &turn : turns) {
            plot->ViewDist = turn.Dist, plot->ViewRotZ = turn.RotZ, plot->ViewRotX = turn.RotX;
            const Camera camera = CameraOf(*plot, {160, 120});
            int hits = 0;
            for (int row = 0; row < 120; row += 3)
                for (int column = 0; column < 160; column += 3) {
                    const Ray ray = RayThroughWindowPoint(camera, PixelCentreX(column),
                                                          PixelCentreY(camera.View, row));
                    double t = 0;
                    int i = 0, j = 0;
                    const bool expected = NearestOfAllCells(*plot, ray, t, i, j);
                    SurfacePoint hit;
                    ASSERT_EQ(PickAlongRay(*plot, ray, hit), expected)
                        << "pixel " << column << ", " << row << " turn " << turn.RotZ;
                    if (!expected)
                        continue;
                    ++hits;
                    EXPECT_NEAR(hit.T, t, 1e-9) << "pixel " << column << ", " << row;
                    // Where the picked point lands on screen: the pixel's centre.
                    WindowPoint w;
                    ASSERT_TRUE(ProjectToWindow(camera, {hit.X, hit.Y, hit.Z}, w));
                    EXPECT_NEAR(w.X, PixelCentreX(column), 1e-4);
                    EXPECT_NEAR(w.Y, PixelCentreY(camera.View, row), 1e-4);
                }
            EXPECT_GT(hits, 100) << "turn " << turn.RotZ; // the surface fills much of the view
        }
    }
}

// ---- The formula's value at the point ---------------------------------------------------

// The engine's whole state, compared field by field (the struct has padding).
void ExpectSameEngine(const EngineState &a, const EngineState &b) {
    EXPECT_EQ(a.VariableTable.Count, b.VariableTable.Count);
    EXPECT_EQ(std::memcmp(a.VariableTable.Keys, b.VariableTable.Keys, sizeof a.VariableTable.Keys),
              0);
    for (int k = 0; k < VariableCapacity; ++k) {
        EXPECT_TRUE(SameBits(a.VariableTable.Values[k], b.VariableTable.Values[k])) << "slot " << k;
        EXPECT_EQ(a.VariableTable.ReadOnly[k], b.VariableTable.ReadOnly[k]);
    }
    EXPECT_EQ(a.EvalStatus, b.EvalStatus);
    EXPECT_EQ(a.ErrorPosition, b.ErrorPosition);
    EXPECT_EQ(a.RandomState, b.RandomState);
    EXPECT_EQ(a.ValueStack.Count, b.ValueStack.Count);
    for (int k = 0; k < ValueStackCapacity; ++k)
        EXPECT_TRUE(SameBits(a.ValueStack.Values[k], b.ValueStack.Values[k])) << "stack " << k;
}

struct ValueCase {
    const char *Formula;
    double X, Y;
    int32_t Status;
};

const ValueCase ValueCases[] = {
    {"cos(u*theta+v*sqrt(r)+w)", 1.25, -3, StatusOk},
    {"cos(u*theta+v*sqrt(r)+w)", -7.123456789, 0.000001, StatusOk},
    {"x*y+t-A+B*C/(D+1)", 2.5, -1.75, StatusOk},
    {"sin(x)*exp(-r/4)+theta", -0.3, -9.9, StatusOk},
    {"ln(x)", -2, 3, StatusUndefined},
    {"sqrt(y)+x", 4, -1, StatusUndefined},
    {"1/(x-x)", 3, 3, StatusUndefined},
};

// The value at (x, y) is the one the sampler computes at a grid point there, bit for bit:
// the reference is the point-by-point sampler with (x, y) as the grid's last point, which
// leaves the engine's variables as it set them there.
TEST_F(Pick, TheValueIsTheSamplersAtThatPoint) {
    plot->ParamT = 0.5;
    SetVariable(SlotT, 0.5);
    SetVariable(plot->VarA, 1.5);
    SetVariable(plot->VarB, -2);
    SetVariable(plot->VarC, 3);
    SetVariable(plot->VarD, 0.25);
    for (const ValueCase &c : ValueCases) {
        Use(c.Formula);
        const PointValue value = FormulaValueAt(*plot, c.X, c.Y);
        EXPECT_EQ(value.Status, c.Status) << c.Formula;
        SetRanges(c.X - 3, c.X, c.Y - 2, c.Y, 10, 10);
        const SampleResult sampled = SampleSurfaceSequential(*plot);
        EXPECT_EQ(sampled.Status, c.Status) << c.Formula;
        const double reference = EvaluateFormula(plot->Code);
        EXPECT_TRUE(SameBitsOrNaN(value.Value, reference))
            << c.Formula << ": " << value.Value << " against " << reference;
        EXPECT_TRUE(SameBits(static_cast<float>(value.Value), plot->Heights[10][10]) ||
                    (std::isnan(value.Value) && std::isnan(plot->Heights[10][10])))
            << c.Formula;
    }
}

// The evaluation leaves the engine exactly as it found it: variables, generator, status,
// error position and value stack; so a formula with rnd draws at the point what the next
// evaluation would draw, and the next sampling gives what it would have given.
TEST_F(Pick, TheEngineIsLeftAsItWasFound) {
    SetRanges(-10, 10, -10, 10, 30, 30);
    for (const char *formula : {"rnd(1)+x", "ln(x)", "cos(u*theta+v*sqrt(r)+w)"}) {
        Use(formula);
        // A state unlike the value's: a failed status, a set error position, the
        // generator moved on, the variables at the last grid point.
        SampleSurface(*plot);
        Engine.EvalStatus = StatusUndefined;
        Engine.ErrorPosition = 7;
        const EngineState before = Engine;
        const PointValue first = FormulaValueAt(*plot, 2.5, -4);
        ExpectSameEngine(Engine, before);
        const PointValue second = FormulaValueAt(*plot, 2.5, -4);
        EXPECT_TRUE(SameBitsOrNaN(first.Value, second.Value)) << formula;
        ExpectSameEngine(Engine, before);
    }
    // With rnd: the draw shown is the generator's next one, and sampling after the pick
    // gives the heights it gives without it.
    Use("rnd(1)+x");
    auto other = std::make_unique<PlotState>(*plot);
    const EngineState start = Engine;
    const PointValue value = FormulaValueAt(*plot, 2.5, -4);
    SetVariable(SlotX, 2.5);
    EXPECT_TRUE(SameBits(value.Value, EvaluateFormula(plot->Code)));
    Engine = start;
    (void)FormulaValueAt(*plot, 2.5, -4);
    SampleSurface(*plot);
    const uint32_t afterPick = Engine.RandomState;
    Engine = start;
    SampleSurface(*other);
    EXPECT_EQ(afterPick, Engine.RandomState);
    int differing = 0;
    for (int i = 0; i <= plot->Xsegs; ++i)
        for (int j = 0; j <= plot->Ysegs; ++j)
            differing += SameBits(plot->Heights[i][j], other->Heights[i][j]) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace morlaine::test
