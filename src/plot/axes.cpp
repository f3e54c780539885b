#include "plot/axes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace morlaine {
namespace {

// Integers up to this size are exact in a double, and so are their neighbours.
constexpr double ExactIntegers = 4503599627370496.0; // 2^52

// d * 10^k as the nearest double: a power of ten above 22 is not exact, so a negative
// exponent divides by the positive power rather than multiplying by an inexact one.
double Scaled(double d, int k) {
    return k >= 0 ? d * std::pow(10.0, k) : d / std::pow(10.0, -k);
}

// The shortest text in one of printf's %g forms (any precision) that reads back as value to
// within tolerance; "C" locale whatever the program's.
TickLabel LabelOf(double value, double tolerance) {
    TickLabel best;
    for (int precision = 1; precision <= 17; ++precision) {
        char text[LabelChars];
        const auto written = std::to_chars(text, text + LabelChars - 1, value,
                                           std::chars_format::general, precision);
        if (written.ec != std::errc())
            continue;
        const auto length = static_cast<size_t>(written.ptr - text);
        double back = 0;
        const auto read = std::from_chars(text, written.ptr, back);
        if (read.ec != std::errc() || !(std::fabs(back - value) <= tolerance))
            continue;
        if (best.Length == 0 || length < best.Length) {
            std::memcpy(best.Text, text, length);
            best.Length = static_cast<uint8_t>(length);
        }
    }
    return best;
}

uint64_t Bits(double v) {
    return std::bit_cast<uint64_t>(v);
}

} // namespace

AxisTicks TicksOf(double a, double b) {
    AxisTicks ticks;
    if (!std::isfinite(a) || !std::isfinite(b))
        return ticks;
    const double lo = std::min(a, b), hi = std::max(a, b);
    // Half the span, which never overflows; the decade of the whole span from it.
    const double halfSpan = hi / 2 - lo / 2;
    if (!(halfSpan > 0))
        return ticks;
    const int decade = static_cast<int>(std::floor(std::log10(halfSpan) + std::log10(2.0)));
    const double magnitude = std::max(std::fabs(lo), std::fabs(hi));

    // Steps of 1, 2 and 5 times 10^k over three decades hold one that gives 4 to 10 values
    // (the steps grow by at most 2.5 times); the nearest to 6 values wins, the larger step
    // on a tie.
    static constexpr int Digits[3] = {1, 2, 5};
    int bestCount = 0, bestDigit = 0, bestDecade = 0;
    double bestFirst = 0;
    for (int k = decade - 2; k <= decade; ++k) {
        for (const int d : Digits) {
            const double step = Scaled(d, k);
            if (!std::isnormal(step) || magnitude / step > ExactIntegers)
                continue;
            const double first = std::ceil(lo / step), last = std::floor(hi / step);
            const double count = last - first + 1;
            if (!(count >= 4 && count <= MaxTicks))
                continue;
            const int n = static_cast<int>(count);
            if (bestCount == 0 || std::abs(n - 6) <= std::abs(bestCount - 6)) {
                bestCount = n;
                bestDigit = d;
                bestDecade = k;
                bestFirst = first;
            }
        }
    }
    if (bestCount == 0)
        return ticks;
    ticks.Count = bestCount;
    ticks.Step = Scaled(bestDigit, bestDecade);
    for (int i = 0; i < bestCount; ++i) {
        // + 0.0 makes a -0 (from ceil of a small negative quotient) a plain 0.
        ticks.Values[i] = Scaled((bestFirst + i) * bestDigit, bestDecade) + 0.0;
        ticks.Labels[i] = LabelOf(ticks.Values[i], ticks.Step * 1e-6);
    }
    return ticks;
}

AxesKey AxesKeyOf(const PlotState &plot) {
    return {plot.Xmin, plot.Xmax, plot.Ymin, plot.Ymax, plot.Zmin, plot.Zmax, plot.Zscale, true};
}

bool SameAxes(const AxesKey &a, const AxesKey &b) {
    return a.Valid == b.Valid && Bits(a.Xmin) == Bits(b.Xmin) && Bits(a.Xmax) == Bits(b.Xmax) &&
           Bits(a.Ymin) == Bits(b.Ymin) && Bits(a.Ymax) == Bits(b.Ymax) &&
           Bits(a.Zmin) == Bits(b.Zmin) && Bits(a.Zmax) == Bits(b.Zmax) &&
           Bits(a.Zscale) == Bits(b.Zscale);
}

AxesTicks AxesTicksOf(const PlotState &plot) {
    AxesTicks t;
    t.Key = AxesKeyOf(plot);
    t.X = TicksOf(plot.Xmin, plot.Xmax);
    t.Y = TicksOf(plot.Ymin, plot.Ymax);
    if (plot.Zscale != 0 && std::isfinite(plot.Zscale)) {
        t.Z = TicksOf(plot.Zmin / plot.Zscale, plot.Zmax / plot.Zscale);
        for (int i = 0; i < t.Z.Count; ++i)
            t.ZPlaces[i] = t.Z.Values[i] * plot.Zscale;
    }
    return t;
}

PlotBox PlotBoxOf(const PlotState &plot) {
    PlotBox box;
    const double ends[3][2] = {
        {plot.Xmin, plot.Xmax}, {plot.Ymin, plot.Ymax}, {plot.Zmin, plot.Zmax}};
    box.Finite = true;
    for (int a = 0; a < 3; ++a) {
        box.Lo[a] = std::min(ends[a][0], ends[a][1]);
        box.Hi[a] = std::max(ends[a][0], ends[a][1]);
        box.Finite = box.Finite && std::isfinite(ends[a][0]) && std::isfinite(ends[a][1]);
    }
    return box;
}

Point3 BoxCorner(const PlotBox &box, int corner) {
    return {(corner & 1) ? box.Hi[0] : box.Lo[0], (corner & 2) ? box.Hi[1] : box.Lo[1],
            (corner & 4) ? box.Hi[2] : box.Lo[2]};
}

const int BoxEdges[12][2] = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7}, // along x
    {0, 2}, {1, 3}, {4, 6}, {5, 7}, // along y
    {0, 4}, {1, 5}, {2, 6}, {3, 7}, // along z
};

namespace {

struct Vec2 {
    double X = 0, Y = 0;
};

// Whether the eye sees the outside of the face of axis a on side hi (or lo).
bool FaceFront(const PlotBox &box, const Point3 &eye, int a, bool hi) {
    const double e = a == 0 ? eye.X : a == 1 ? eye.Y : eye.Z;
    return hi ? e > box.Hi[a] : e < box.Lo[a];
}

// An edge is on the projected outline when exactly one of its two faces is seen.
bool OnOutline(const PlotBox &box, const Point3 &eye, int edge) {
    const int axis = edge / 4, corner = BoxEdges[edge][0];
    bool seen[2] = {};
    int n = 0;
    for (int b = 0; b < 3; ++b)
        if (b != axis)
            seen[n++] = FaceFront(box, eye, b, (corner >> b) & 1);
    return seen[0] != seen[1];
}

Vec2 Screen(const WindowPoint &p) {
    return {p.X, p.Y};
}

// The edge of the axis that carries its numbers (see LayoutAxes).
// The edge's rank: 0 on the outline and preferred (x, y: on the base), 1 on the outline, 2
// not on the outline.
int ChooseEdge(const PlotBox &box, const Point3 &eye, const AxesLayout &layout, int axis,
               int &chosenRank) {
    int best = -1;
    int bestRank = 3;
    double bestKey = 0;
    for (int k = 0; k < 4; ++k) {
        const int edge = axis * 4 + k;
        const int corner = BoxEdges[edge][0];
        const bool outline = OnOutline(box, eye, edge);
        const bool base = (corner & 4) == 0;
        // Rank: 0 outline on the base, 1 outline, 2 any (for z: 0 outline, 2 any).
        const int rank = axis == 2 ? (outline ? 0 : 2) : outline ? (base ? 0 : 1) : 2;
        const Vec2 a = Screen(layout.Corners[BoxEdges[edge][0]]);
        const Vec2 b = Screen(layout.Corners[BoxEdges[edge][1]]);
        // x and y: the lowest on screen; z: the leftmost.
        const double key = axis == 2 ? a.X + b.X : a.Y + b.Y;
        if (rank < bestRank || (rank == bestRank && key < bestKey)) {
            best = edge;
            bestRank = rank;
            bestKey = key;
        }
    }
    chosenRank = bestRank;
    return best;
}

// The unit direction on screen from the edge away from the outline: across the edge, away
// from the middle of the projected corners; along the line from that middle to the edge
// when the edge is seen end on.
Vec2 Outwards(const AxesLayout &layout, int edge, int axis) {
    Vec2 centre;
    for (const WindowPoint &p : layout.Corners) {
        centre.X += p.X / 8;
        centre.Y += p.Y / 8;
    }
    const Vec2 a = Screen(layout.Corners[BoxEdges[edge][0]]);
    const Vec2 b = Screen(layout.Corners[BoxEdges[edge][1]]);
    const Vec2 mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    const Vec2 away{mid.X - centre.X, mid.Y - centre.Y};
    const double ex = b.X - a.X, ey = b.Y - a.Y;
    const double length = std::hypot(ex, ey);
    Vec2 n;
    if (length >= 1) {
        n = {-ey / length, ex / length};
        const double side = n.X * away.X + n.Y * away.Y;
        if (side < 0)
            n = {-n.X, -n.Y};
        if (std::fabs(side) > 1e-9)
            return n;
    }
    const double d = std::hypot(away.X, away.Y);
    if (d >= 1e-9)
        return {away.X / d, away.Y / d};
    return axis == 2 ? Vec2{-1, 0} : Vec2{0, -1};
}

bool Overlap(const ScreenRect &a, const ScreenRect &b, double pad) {
    return a.X0 < b.X1 + pad && b.X0 < a.X1 + pad && a.Y0 < b.Y1 + pad && b.Y0 < a.Y1 + pad;
}

// Places text beside the anchor, wholly beyond the line through the anchor across n;
// false when it would cross the view's edge or overlap a label already placed.
bool Place(AxesLayout &out, const GlyphAtlas &glyphs, const ViewSize &view, Vec2 anchor, Vec2 n,
           std::string_view text, int axis, int tick) {
    if (out.Labels >= MaxPlacedLabels || text.empty())
        return false;
    const double w = glyphs.TextWidth(text), h = glyphs.CellHeight;
    const double reach = std::fabs(n.X) * w / 2 + std::fabs(n.Y) * h / 2 + 1;
    const double cx = anchor.X + n.X * reach, cy = anchor.Y + n.Y * reach;
    ScreenRect r;
    r.X0 = std::round(cx - w / 2);
    r.Y0 = std::round(cy - h / 2);
    r.X1 = r.X0 + w;
    r.Y1 = r.Y0 + h;
    if (!(r.X0 >= 0 && r.Y0 >= 0 && r.X1 <= view.Width && r.Y1 <= view.Height))
        return false;
    const double pad = 2 * glyphs.Scale;
    for (int i = 0; i < out.Labels; ++i)
        if (Overlap(out.Placed[i].Box, r, pad))
            return false;
    out.Placed[out.Labels++] = {text, axis, tick, r};
    return true;
}

} // namespace

void LayoutAxes(const PlotState &plot, const AxesTicks &ticks, const Camera &camera,
                const GlyphAtlas &glyphs, AxesLayout &out) {
    out.Drawn = out.Labelled = false;
    out.Marks = 0;
    out.Labels = 0;
    out.TickEdge[0] = out.TickEdge[1] = out.TickEdge[2] = -1;
    const PlotBox box = PlotBoxOf(plot);
    if (!box.Finite)
        return;
    out.Drawn = true;
    for (int c = 0; c < 8; ++c)
        if (!ProjectToWindow(camera, BoxCorner(box, c), out.Corners[c]))
            return;
    out.Labelled = true;
    const Point3 eye = EyeOf(camera);
    const AxisTicks *axisTicks[3] = {&ticks.X, &ticks.Y, &ticks.Z};
    static constexpr std::string_view Names[3] = {"x", "y", "z"};
    const double scale = glyphs.Scale > 0 ? glyphs.Scale : 1;
    const double markLength = TickMarkLength * scale;
    const double labelDistance = markLength + LabelGap * scale;

    // Where tick k of an axis is, on the chosen edge.
    const auto tickPoint = [&](int axis, int edge, double place) {
        Point3 p = BoxCorner(box, BoxEdges[edge][0]);
        (axis == 0 ? p.X : axis == 1 ? p.Y : p.Z) = place;
        return p;
    };

    for (int axis = 0; axis < 3; ++axis) {
        int rank = 2;
        const int edge = ChooseEdge(box, eye, out, axis, rank);
        const Vec2 start0 = Screen(out.Corners[BoxEdges[edge][0]]);
        const Vec2 end0 = Screen(out.Corners[BoxEdges[edge][1]]);
        // Numbers only along an edge of the outline that is not seen end on: beside any
        // other they would stand over the box.
        if (rank == 2 || std::hypot(end0.X - start0.X, end0.Y - start0.Y) < 1)
            continue;
        out.TickEdge[axis] = edge;
        const Vec2 n = Outwards(out, edge, axis);
        out.OutX[axis] = n.X;
        out.OutY[axis] = n.Y;
        // The name goes beyond the end of the greatest values (z: of the formula's values,
        // which run against the height when Zscale is negative).
        const bool greatestAtHi = axis != 2 || !(plot.Zscale < 0);
        const Vec2 end = Screen(out.Corners[BoxEdges[edge][greatestAtHi ? 1 : 0]]);
        const Vec2 start = Screen(out.Corners[BoxEdges[edge][greatestAtHi ? 0 : 1]]);
        const double ex = end.X - start.X, ey = end.Y - start.Y;
        const double length = std::hypot(ex, ey);
        Vec2 along;
        if (length >= 1)
            along = {ex / length, ey / length};
        const double beyond = glyphs.TextWidth(Names[axis]) + labelDistance;
        const Vec2 anchor{end.X + along.X * beyond + n.X * labelDistance,
                          end.Y + along.Y * beyond + n.Y * labelDistance};
        if (Place(out, glyphs, camera.View, anchor, n, Names[axis], axis, -1))
            continue;
        // Where that is taken or out of view (two axes' greatest ends at one corner): beyond
        // the numbers at the edge's middle.
        int widest = 0;
        for (int k = 0; k < axisTicks[axis]->Count; ++k)
            widest = std::max(widest, glyphs.TextWidth(axisTicks[axis]->Labels[k].View()));
        const double across = labelDistance + std::fabs(n.X) * widest +
                              std::fabs(n.Y) * glyphs.CellHeight + LabelGap * scale;
        const Vec2 middle{(end.X + start.X) / 2 + n.X * across,
                          (end.Y + start.Y) / 2 + n.Y * across};
        Place(out, glyphs, camera.View, middle, n, Names[axis], axis, -1);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int edge = out.TickEdge[axis];
        if (edge < 0)
            continue;
        const Vec2 n{out.OutX[axis], out.OutY[axis]};
        const AxisTicks &t = *axisTicks[axis];
        for (int k = 0; k < t.Count; ++k) {
            const double place = axis == 2 ? ticks.ZPlaces[k] : t.Values[k];
            WindowPoint w;
            if (!ProjectToWindow(camera, tickPoint(axis, edge, place), w))
                continue;
            double *mark = out.MarkLines[out.Marks++];
            mark[0] = w.X;
            mark[1] = w.Y;
            mark[2] = w.X + n.X * markLength;
            mark[3] = w.Y + n.Y * markLength;
            const Vec2 anchor{w.X + n.X * labelDistance, w.Y + n.Y * labelDistance};
            Place(out, glyphs, camera.View, anchor, n, t.Labels[k].View(), axis, k);
        }
    }
}

} // namespace morlaine
