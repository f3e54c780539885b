// The axes' arithmetic: tick values and labels of a range, the edges that carry them from
// every side the view can take, labels outside the box's projected outline, and boxes that
// have no extent or no finite bound.
#include "plot/axes.h"
#include "support/plot_fixture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace morlaine::test {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> LabelsOf(const AxisTicks &t) {
    std::vector<std::string> labels;
    labels.reserve(size_t(t.Count));
    for (int i = 0; i < t.Count; ++i)
        labels.emplace_back(t.Labels[i].View());
    return labels;
}

// What every set of ticks keeps to: 4 to 10 increasing values inside the range at whole
// multiples of a step of 1, 2 or 5 times a power of ten; labels that read back as their
// values, differ from each other and never say -0.
void ExpectSoundTicks(const AxisTicks &t, double a, double b) {
    if (t.Count == 0)
        return;
    EXPECT_GE(t.Count, 4);
    EXPECT_LE(t.Count, MaxTicks);
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double mantissa = t.Step / std::pow(10.0, std::floor(std::log10(t.Step) + 1e-9));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                std::fabs(mantissa - 5) < 1e-6)
        << t.Step;
    for (int i = 0; i < t.Count; ++i) {
        SCOPED_TRACE(i);
        const double v = t.Values[i];
        EXPECT_GE(v, lo - t.Step * 1e-9);
        EXPECT_LE(v, hi + t.Step * 1e-9);
        if (i > 0) {
            EXPECT_GT(v, t.Values[i - 1]);
        }
        const double multiple = v / t.Step;
        EXPECT_NEAR(multiple, std::round(multiple), 1e-6 * std::max(1.0, std::fabs(multiple)));
        const std::string_view text = t.Labels[i].View();
        ASSERT_FALSE(text.empty());
        double back = 0;
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ec, std::errc())
            << text;
        EXPECT_LE(std::fabs(back - v), t.Step * 1e-6) << text;
        EXPECT_NE(text, "-0");
        EXPECT_FALSE(std::signbit(v) && v == 0);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(text, t.Labels[j].View());
    }
}

struct TickCase {
    const char *Name;
    double A, B;
    std::vector<std::string> Labels; // empty: no ticks
};

const std::vector<TickCase> TickCases = {
    {"ordinary", -10, 10, {"-10", "-5", "0", "5", "10"}},
    {"reversed", 10, -10, {"-10", "-5", "0", "5", "10"}},
    {"unit", 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
    {"halves", -1, 1.5, {"-1", "-0.5", "0", "0.5", "1", "1.5"}},
    {"straddlesZero", -3, 7, {"-2", "0", "2", "4", "6"}},
    {"fromMinusZero", -0.0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
    {"ceilingOfMinusZero", -0.1, 0.9, {"0", "0.2", "0.4", "0.6", "0.8"}},
    {"thousands", 1000, 2000, {"1000", "1200", "1400", "1600", "1800", "2000"}},
    {"million", 0, 1e6, {"0", "2e+05", "4e+05", "6e+05", "8e+05", "1e+06"}},
    {"nano", -1e-9, 0, {"-1e-09", "-8e-10", "-6e-10", "-4e-10", "-2e-10", "0"}},
    {"tinySpan", 0, 1e-300, {"0", "2e-301", "4e-301", "6e-301", "8e-301", "1e-300"}},
    {"hugeSpan", -1e300, 1e300, {"-1e+300", "-5e+299", "0", "5e+299", "1e+300"}},
    {"offsetSpan",
     1e15,
     1e15 + 10,
     {"1e+15", "1000000000000002", "1000000000000004", "1000000000000006", "1000000000000008",
      "1000000000000010"}},
    {"equalEnds", 3, 3, {}},
    {"zeroAndMinusZero", -0.0, 0.0, {}},
    {"tooNarrowForItsMagnitude", 1, 1 + 4.5e-16, {}},
    {"infiniteEnd", 0, Inf, {}},
    {"bothInfinite", -Inf, Inf, {}},
    {"notANumber", NaN, 1, {}},
    {"notANumberAtTheOtherEnd", -1, NaN, {}},
};

TEST(AxisTicks, RangesGiveRoundValuesAndTheirShortestLabels) {
    for (const TickCase &c : TickCases) {
        SCOPED_TRACE(c.Name);
        const AxisTicks t = TicksOf(c.A, c.B);
        EXPECT_EQ(LabelsOf(t), c.Labels);
        ExpectSoundTicks(t, c.A, c.B);
    }
}

TEST(AxisTicks, EverySpanOfEveryMagnitudeGetsSoundTicks) {
    // Spans from 1e-300 to 1e300, at offsets from none to many spans, in both directions.
    for (int e = -300; e <= 300; e += 7) {
        for (const double mantissa : {1.0, 1.37, 2.5, 3.99, 7.3}) {
            const double span = mantissa * std::pow(10.0, e);
            for (const double offset : {0.0, -0.5, 3.0, -1234.5}) {
                const double a = offset * span, b = a + span;
                SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
                const AxisTicks t = TicksOf(b, a);
                EXPECT_GE(t.Count, 4) << span;
                ExpectSoundTicks(t, a, b);
            }
        }
    }
    // The widest finite range: its span overflows a double.
    const double max = std::numeric_limits<double>::max();
    const AxisTicks widest = TicksOf(-max, max);
    EXPECT_GE(widest.Count, 4);
    ExpectSoundTicks(widest, -max, max);
}

class Axes : public PlotFixture {
protected:
    void SetUp() override {
        PlotFixture::SetUp();
        glyphs.Scale = 1;
        glyphs.CellHeight = 12;
        glyphs.Serial = 1;
        glyphs.Width = glyphs.Height = 16;
        glyphs.Alpha.assign(256, 255);
        for (const char c : GlyphAtlas::Characters) {
            GlyphAtlas::Glyph &g = glyphs.Glyphs[static_cast<unsigned char>(c)];
            g.Present = true;
            g.Advance = 7;
            g.Width = 8;
        }
    }
    AxesLayout Layout(int width = 900, int height = 700) {
        ticks = AxesTicksOf(*plot);
        AxesLayout layout;
        LayoutAxes(*plot, ticks, CameraOf(*plot, {width, height}), glyphs, layout);
        return layout;
    }
    GlyphAtlas glyphs;
    AxesTicks ticks;
};

struct Vec {
    double X, Y;
};

// The convex hull of the projected corners, counter-clockwise.
std::vector<Vec> Outline(const AxesLayout &layout) {
    std::vector<Vec> p;
    for (const WindowPoint &w : layout.Corners)
        p.push_back({w.X, w.Y});
    std::sort(p.begin(), p.end(),
              [](Vec a, Vec b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    const auto cross = [](Vec o, Vec a, Vec b) {
        return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
    };
    std::vector<Vec> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 1e-9)
            --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 1e-9)
            --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Whether a label's rectangle and the outline share no point: some edge of either is a
// line with the one wholly on its other side (separating axes of two convex shapes).
bool Apart(const std::vector<Vec> &hull, const ScreenRect &r) {
    const Vec rect[4] = {{r.X0, r.Y0}, {r.X1, r.Y0}, {r.X1, r.Y1}, {r.X0, r.Y1}};
    const auto separates = [&](Vec axis) {
        double hullMin = Inf, hullMax = -Inf, rectMin = Inf, rectMax = -Inf;
        for (const Vec &p : hull) {
            const double d = p.X * axis.X + p.Y * axis.Y;
            hullMin = std::min(hullMin, d), hullMax = std::max(hullMax, d);
        }
        for (const Vec &p : rect) {
            const double d = p.X * axis.X + p.Y * axis.Y;
            rectMin = std::min(rectMin, d), rectMax = std::max(rectMax, d);
        }
        return hullMax < rectMin || rectMax < hullMin;
    };
    if (separates({1, 0}) || separates({0, 1}))
        return true;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Vec a = hull[i], b = hull[(i + 1) % hull.size()];
        if (separates({-(b.Y - a.Y), b.X - a.X}))
            return true;
    }
    return false;
}

// Whether a point is on the outline's boundary (within a pixel's hundredth).
bool OnBoundary(const std::vector<Vec> &hull, Vec p) {
    for (size_t i = 0; i < hull.size(); ++i) {
        const Vec a = hull[i], b = hull[(i + 1) % hull.size()];
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        const double cross = ((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X)) / len;
        const double t = ((p.X - a.X) * (b.X - a.X) + (p.Y - a.Y) * (b.Y - a.Y)) / (len * len);
        if (std::fabs(cross) < 1e-2 && t > -1e-6 && t < 1 + 1e-6)
            return true;
    }
    return false;
}

// What every layout keeps to: labels inside the view, apart from each other and from the
// outline, every tick label beside its tick.
void ExpectSoundLayout(const AxesLayout &layout, const AxesTicks &ticks, const PlotState &plot,
                       int width, int height) {
    ASSERT_TRUE(layout.Labelled);
    const std::vector<Vec> hull = Outline(layout);
    const auto camera = CameraOf(plot, {width, height});
    const PlotBox box = PlotBoxOf(plot);
    for (int i = 0; i < layout.Labels; ++i) {
        const PlacedLabel &l = layout.Placed[i];
        SCOPED_TRACE(std::string(l.Text) + " of axis " + std::to_string(l.Axis));
        EXPECT_GE(l.Box.X0, 0);
        EXPECT_GE(l.Box.Y0, 0);
        EXPECT_LE(l.Box.X1, width);
        EXPECT_LE(l.Box.Y1, height);
        EXPECT_TRUE(Apart(hull, l.Box));
        for (int j = 0; j < i; ++j) {
            const ScreenRect &o = layout.Placed[j].Box;
            EXPECT_FALSE(l.Box.X0 < o.X1 && o.X0 < l.Box.X1 && l.Box.Y0 < o.Y1 && o.Y0 < l.Box.Y1)
                << "overlaps " << layout.Placed[j].Text;
        }
        if (l.Tick < 0)
            continue;
        // Beside the tick's place on its edge: within the mark and the gap of it.
        const AxisTicks &t = l.Axis == 0 ? ticks.X : l.Axis == 1 ? ticks.Y : ticks.Z;
        EXPECT_EQ(l.Text, t.Labels[l.Tick].View());
        Point3 p = BoxCorner(box, BoxEdges[layout.TickEdge[l.Axis]][0]);
        const double place = l.Axis == 2 ? ticks.ZPlaces[l.Tick] : t.Values[l.Tick];
        (l.Axis == 0 ? p.X : l.Axis == 1 ? p.Y : p.Z) = place;
        WindowPoint w;
        ASSERT_TRUE(ProjectToWindow(camera, p, w));
        const double dx = std::max({l.Box.X0 - w.X, 0.0, w.X - l.Box.X1});
        const double dy = std::max({l.Box.Y0 - w.Y, 0.0, w.Y - l.Box.Y1});
        const double distance = std::hypot(dx, dy);
        EXPECT_GE(distance, TickMarkLength);
        EXPECT_LE(distance, TickMarkLength + LabelGap + 4);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int edge = layout.TickEdge[axis];
        if (edge >= 0) {
            EXPECT_GE(edge, 4 * axis);
            EXPECT_LT(edge, 4 * axis + 4);
        }
    }
}

struct ViewCase {
    double RotZ, RotX;
    int XEdge, YEdge; // the edges along x and y that carry their numbers
};

// The four quadrants of ViewRotZ, from above the base (ViewRotX below 90) and from below it.
// The eye at ViewRotZ z, ViewRotX a is at (sin a sin z, -sin a cos z, cos a) from the centre.
const ViewCase ViewCases[] = {
    {45, 60, 0, 5},  {135, 60, 1, 5},  {225, 60, 1, 4},  {315, 60, 0, 4},
    {30, 20, 0, 5},  {100, 80, 1, 5},  {200, 45, 1, 4},  {-60, 75, 0, 4},
    {45, 120, 1, 4}, {135, 120, 0, 4}, {225, 120, 0, 5}, {315, 120, 1, 5},
    {10, 160, 1, 4}, {170, 100, 0, 4}, {260, 135, 0, 5}, {-20, 150, 1, 5},
};

TEST_F(Axes, TheViewChoosesTheEdgesAndEveryLabelStandsOutsideTheOutline) {
    plot->ViewDist = 60; // the whole box in view
    for (const ViewCase &v : ViewCases) {
        SCOPED_TRACE("rotZ " + std::to_string(v.RotZ) + " rotX " + std::to_string(v.RotX));
        plot->ViewRotZ = v.RotZ;
        plot->ViewRotX = v.RotX;
        const AxesLayout layout = Layout();
        ExpectSoundLayout(layout, ticks, *plot, 900, 700);
        EXPECT_EQ(layout.TickEdge[0], v.XEdge);
        EXPECT_EQ(layout.TickEdge[1], v.YEdge);
        // Each chosen edge lies on the outline; z's is the leftmost vertical one there.
        const std::vector<Vec> hull = Outline(layout);
        const auto onOutline = [&](int edge) {
            const WindowPoint a = layout.Corners[BoxEdges[edge][0]];
            const WindowPoint b = layout.Corners[BoxEdges[edge][1]];
            return OnBoundary(hull, {a.X, a.Y}) && OnBoundary(hull, {b.X, b.Y}) &&
                   OnBoundary(hull, {(a.X + b.X) / 2, (a.Y + b.Y) / 2});
        };
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_GE(layout.TickEdge[axis], 0) << axis;
            EXPECT_TRUE(onOutline(layout.TickEdge[axis])) << axis;
        }
        const auto middleX = [&](int edge) {
            return layout.Corners[BoxEdges[edge][0]].X + layout.Corners[BoxEdges[edge][1]].X;
        };
        for (int edge = 8; edge < 12; ++edge)
            if (onOutline(edge)) {
                EXPECT_LE(middleX(layout.TickEdge[2]), middleX(edge) + 1e-9) << edge;
            }
        // The whole box is in view: every axis shows its name and numbers.
        int names = 0, numbers[3] = {};
        for (int i = 0; i < layout.Labels; ++i)
            (layout.Placed[i].Tick < 0 ? names : numbers[layout.Placed[i].Axis]) += 1;
        EXPECT_EQ(names, 3);

        for (const int n : numbers)
            EXPECT_GE(n, 2);
    }
}

TEST_F(Axes, SeenStraightFromAboveOrBelowLabelsStayOutside) {
    plot->ViewDist = 60;
    for (const double rotX : {0.0, 180.0, 90.0})
        for (const double rotZ : {0.0, 90.0, 33.0}) {
            SCOPED_TRACE(std::to_string(rotZ) + " " + std::to_string(rotX));
            plot->ViewRotX = rotX;
            plot->ViewRotZ = rotZ;
            ExpectSoundLayout(Layout(), ticks, *plot, 900, 700);
        }
}

TEST_F(Axes, ANearViewKeepsItsLabelsInsideTheViewAndApart) {
    // The start view: the box reaches past the view's edges; a small view crowds the labels.
    for (const int size : {900, 300, 120}) {
        SCOPED_TRACE(size);
        ExpectSoundLayout(Layout(size, size * 3 / 4), ticks, *plot, size, size * 3 / 4);
    }
}

TEST_F(Axes, ZNumbersAreTheFormulasValues) {
    plot->ViewDist = 60;
    plot->Zscale = 4;
    plot->Zmin = -2;
    plot->Zmax = 6; // formula values -0.5 .. 1.5
    const AxesLayout layout = Layout();
    EXPECT_EQ(LabelsOf(ticks.Z), (std::vector<std::string>{"-0.5", "0", "0.5", "1", "1.5"}));
    for (int k = 0; k < ticks.Z.Count; ++k)
        EXPECT_EQ(ticks.ZPlaces[k], ticks.Z.Values[k] * 4);
    ExpectSoundLayout(layout, ticks, *plot, 900, 700);
    // A negative scale turns the values over: Zmax is the least of them.
    plot->Zscale = -2;
    plot->Zmin = -4, plot->Zmax = 4;
    ticks = AxesTicksOf(*plot);
    EXPECT_EQ(LabelsOf(ticks.Z), (std::vector<std::string>{"-2", "-1", "0", "1", "2"}));
    EXPECT_EQ(ticks.ZPlaces[0], 4); // the value -2 is drawn at the top
    // No z numbers without a scale; the box still stands where the camera can place it (a
    // scale not finite leaves the camera's centre, and so the picture, undefined).
    for (const double scale : {0.0, Inf, NaN}) {
        plot->Zscale = scale;
        const AxesLayout none = Layout();
        EXPECT_EQ(ticks.Z.Count, 0) << scale;
        EXPECT_TRUE(none.Drawn) << scale;
        EXPECT_EQ(none.Labelled, scale == 0) << scale;
    }
}

struct BoxCase {
    const char *Name;
    double Xmin, Xmax, Ymin, Ymax, Zmin, Zmax, Zscale;
    bool Drawn, Labelled;
    int XTicks, YTicks, ZTicks; // -1: some, at least 4
};

const BoxCase BoxCases[] = {
    {"equalX", 3, 3, -10, 10, -10, 10, 1, true, true, 0, -1, -1},
    {"reversed", 8, -9, 10, -7, -6, 9, 0.8, true, true, -1, -1, -1},
    {"clampInverted", -10, 10, -10, 10, 4, -4, 1, true, true, -1, -1, -1},
    {"tiny", 0, 1e-300, -1e-300, 0, -1e-300, 1e-300, 1, true, true, -1, -1, -1},
    {"huge", -1e300, 1e300, 0, 1e300, -1e300, 1e300, 1, true, false, -1, -1, -1},
    {"infinite", -Inf, 10, -10, 10, -10, 10, 1, false, false, 0, -1, -1},
    {"notANumber", -10, 10, NaN, 10, -10, 10, 1, false, false, -1, 0, -1},
    {"notANumberZ", -10, 10, -10, 10, -10, NaN, 1, false, false, -1, -1, 0},
    {"flat", -10, 10, -10, 10, 2, 2, 1, true, true, -1, -1, 0},
};

TEST_F(Axes, DegenerateBoxesDrawWhatCanBeDrawn) {
    for (const BoxCase &c : BoxCases) {
        SCOPED_TRACE(c.Name);
        plot->Xmin = c.Xmin, plot->Xmax = c.Xmax, plot->Ymin = c.Ymin, plot->Ymax = c.Ymax;
        plot->Zmin = c.Zmin, plot->Zmax = c.Zmax, plot->Zscale = c.Zscale;
        // A distance that shows the box whole where it is small enough to be seen.
        plot->ViewDist = 60;
        const AxesLayout layout = Layout();
        EXPECT_EQ(layout.Drawn, c.Drawn);
        EXPECT_EQ(layout.Labelled, c.Labelled);
        const auto expect = [](const AxisTicks &t, int n) {
            if (n < 0) {
                EXPECT_GE(t.Count, 4);
            } else {
                EXPECT_EQ(t.Count, n);
            }
        };
        expect(ticks.X, c.XTicks);
        expect(ticks.Y, c.YTicks);
        expect(ticks.Z, c.ZTicks);
        if (layout.Labelled)
            ExpectSoundLayout(layout, ticks, *plot, 900, 700);
    }
}

TEST_F(Axes, TicksAreKeyedByTheRanges) {
    const AxesKey key = AxesKeyOf(*plot);
    EXPECT_TRUE(SameAxes(key, AxesKeyOf(*plot)));
    plot->ViewRotZ += 10; // the view is not a range
    EXPECT_TRUE(SameAxes(key, AxesKeyOf(*plot)));
    double PlotState::*const fields[] = {&PlotState::Xmin,  &PlotState::Xmax, &PlotState::Ymin,
                                         &PlotState::Ymax,  &PlotState::Zmin, &PlotState::Zmax,
                                         &PlotState::Zscale};
    for (double PlotState::*field : fields) {
        const double kept = plot.get()->*field;
        plot.get()->*field = kept + 1;
        EXPECT_FALSE(SameAxes(key, AxesKeyOf(*plot)));
        plot.get()->*field = NaN;
        EXPECT_TRUE(SameAxes(AxesKeyOf(*plot), AxesKeyOf(*plot))); // NaN is itself
        plot.get()->*field = kept;
    }
    EXPECT_FALSE(SameAxes(AxesKey{}, key));
}

} // namespace
} // namespace morlaine::test
