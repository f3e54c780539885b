// The axes over a frame, in glReadPixels on Mesa's software driver: with the switch up a
// frame is the frame without axes to the byte; with it down the box's edges are grey where
// they project unless the surface is in front of them, the numbers' glyphs are where the
// layout put them, at the start view and after turns; every piece of OpenGL state the next
// frame reads is as the surface left it; ticks are computed again only when the ranges
// change. Needs an X display with GLX (run under xvfb-run).
#include "render/axes_overlay.h"
#include "render/frame_arrays.h"
#include "render/scene.h"
#include "support/block_glyphs.h"
#include "support/glx_suite.h"
#include "support/render_grid.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace morlaine {
namespace {

constexpr int Width = 480, Height = 360;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<uint8_t> ReadPixels() {
    std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
    glFinish();
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The pixel at window (x, y), y from the bottom.
const uint8_t *At(const std::vector<uint8_t> &pixels, int x, int y) {
    return &pixels[(size_t(y) * Width + size_t(x)) * 4];
}

bool Grey(const uint8_t *p, const float (&grey)[3]) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - grey[c] * 255) > 2)
            return false;
    return true;
}

// Whether some pixel within one of (x, y) is the given grey: a line lands on one of them.
bool GreyNear(const std::vector<uint8_t> &pixels, double x, double y, const float (&grey)[3]) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = int(std::floor(x)) + dx, py = int(std::floor(y)) + dy;
            if (px >= 0 && py >= 0 && px < Width && py < Height && Grey(At(pixels, px, py), grey))
                return true;
        }
    return false;
}

// What the next frame reads of the state a frame leaves.
struct GLState {
    float Colour[4] = {}, Normal[3] = {}, TexCoord[4] = {};
    // The matrices by their bits: a camera of a range not a number is NaN throughout.
    uint64_t Projection[16] = {}, ModelView[16] = {};
    GLint MatrixMode = 0, Texture2D = 0, Texture1D = 0, UnpackAlignment = 0;
    GLboolean Enabled[7] = {};
    float LineWidth = 0;
    GLint BlendSrc = 0, BlendDst = 0, TexEnv = 0;
    float Ambient[4] = {}, Diffuse[4] = {};

    static GLState Read() {
        GLState s;
        glGetFloatv(GL_CURRENT_COLOR, s.Colour);
        glGetFloatv(GL_CURRENT_NORMAL, s.Normal);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.TexCoord);
        double m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        std::memcpy(s.Projection, m, sizeof m);
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        std::memcpy(s.ModelView, m, sizeof m);
        glGetIntegerv(GL_MATRIX_MODE, &s.MatrixMode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.Texture2D);
        glGetIntegerv(GL_TEXTURE_BINDING_1D, &s.Texture1D);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.UnpackAlignment);
        const GLenum caps[7] = {GL_DEPTH_TEST, GL_LIGHTING, GL_COLOR_MATERIAL, GL_TEXTURE_1D,
                                GL_TEXTURE_2D, GL_BLEND,    GL_LIGHT0};
        for (int i = 0; i < 7; ++i)
            s.Enabled[i] = glIsEnabled(caps[i]);
        glGetFloatv(GL_LINE_WIDTH, &s.LineWidth);
        glGetIntegerv(GL_BLEND_SRC, &s.BlendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.BlendDst);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.TexEnv);
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, s.Ambient);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, s.Diffuse);
        return s;
    }
    bool operator==(const GLState &) const = default;
};

class AxesPixels : public test::GlxSuite<Width, Height> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Opened()) << "no X display with GLX";
        SetupPlotDefaults(p);
        p.Xsegs = p.Ysegs = 40;
        // A flat surface at height 0 over the whole grid, white, unlit.
        test::FillHeights(
            p, [](int, int) { return 0.0f; }, 0);
        NewHeightsGeneration(p);
        p.ColourBands = false;
        p.ViewDist = 60;                      // the whole box in view
        glyphs = test::BlockGlyphs(6, 10, 7); // covered: columns 1..4, rows 1..8
        overlay.UseGlyphs(&glyphs);
    }

    std::vector<uint8_t> Frame(bool axes) {
        p.ShowAxes = axes;
        ApplyDisplaySwitches(p);
        SetupCamera(p, Width, Height);
        SetupGLDraw(p, &overlay);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return ReadPixels();
    }

    std::unique_ptr<PlotState> owner = std::make_unique<PlotState>();
    PlotState &p = *owner;
    GlyphAtlas glyphs;
    AxesOverlay overlay;
};

struct Turn {
    double RotZ, RotX;
};
const Turn Turns[] = {{45, 60}, {45.2, 60}, {135, 70}, {250, 40}, {-30, 120}, {80, 95}};

TEST_F(AxesPixels, WithTheSwitchUpAFrameIsTheFrameWithoutAxes) {
    for (int method : {0, 1})
        for (int flags = 0; flags < 16; ++flags) {
            test::SetFlags(p, method, flags);
            p.ShowAxes = false;
            ApplyDisplaySwitches(p);
            SetupCamera(p, Width, Height);
            SetupGLDraw(p);
            const std::vector<uint8_t> without = ReadPixels();
            const GLState state = GLState::Read();
            // Axes drawn in between leave nothing behind either.
            Frame(true);
            EXPECT_EQ(Frame(false), without) << method << " " << flags;
            EXPECT_TRUE(GLState::Read() == state) << method << " " << flags;
        }
}

// The distance on screen from (x, y) to the segment a b.
double SegmentDistance(double x, double y, const WindowPoint &a, const WindowPoint &b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(a.X + t * dx - x, a.Y + t * dy - y);
}

TEST_F(AxesPixels, EdgesShowWhereTheyProjectUnlessTheSurfaceIsInFront) {
    int hidden = 0;
    for (const Turn &t : Turns) {
        SCOPED_TRACE(std::to_string(t.RotZ) + " " + std::to_string(t.RotX));
        p.ViewRotZ = t.RotZ;
        p.ViewRotX = t.RotX;
        const auto camera = CameraOf(p, {Width, Height});
        const PlotBox box = PlotBoxOf(p);
        // Without faces and wires, all twelve edges show along their whole length.
        p.ShowFaces = p.ShowWires = false;
        const std::vector<uint8_t> lines = Frame(true);
        // With the flat surface at z = 0 between the box's top and bottom, a bottom edge's
        // point that the surface covers on screen is hidden; a top edge's never is.
        p.ShowFaces = true;
        const std::vector<uint8_t> covered = Frame(true);
        const bool fromAbove = t.RotX < 90;
        WindowPoint corners[8];
        for (int c = 0; c < 8; ++c)
            ASSERT_TRUE(ProjectToWindow(camera, BoxCorner(box, c), corners[c]));
        // Another edge passes within a few pixels on screen (seen along a diagonal, the
        // front and back vertical edges project onto one line).
        const auto crossed = [&](int edge, const WindowPoint &w) {
            for (int o = 0; o < 12; ++o)
                if (o != edge &&
                    SegmentDistance(w.X, w.Y, corners[BoxEdges[o][0]], corners[BoxEdges[o][1]]) < 4)
                    return true;
            return false;
        };
        for (int e = 0; e < 12; ++e) {
            const Point3 a = BoxCorner(box, BoxEdges[e][0]), b = BoxCorner(box, BoxEdges[e][1]);
            for (const double f : {0.3, 0.5, 0.7}) {
                const Point3 q{a.X + (b.X - a.X) * f, a.Y + (b.Y - a.Y) * f, a.Z + (b.Z - a.Z) * f};
                WindowPoint w;
                ASSERT_TRUE(ProjectToWindow(camera, q, w));
                EXPECT_TRUE(GreyNear(lines, w.X, w.Y, AxesLineGrey)) << "edge " << e << " " << f;
                // Does the flat surface lie between the eye and the point?
                const Point3 eye = EyeOf(camera);
                const double s = eye.Z / (eye.Z - q.Z); // where the sight line meets z = 0
                const double sx = eye.X + (q.X - eye.X) * s, sy = eye.Y + (q.Y - eye.Y) * s;
                const bool behind = s > 0 && s < 1 && std::fabs(sx) < 9.5 && std::fabs(sy) < 9.5;
                const bool farFromTheRim = std::fabs(sx) < 9 && std::fabs(sy) < 9;
                if (crossed(e, w))
                    continue;
                if (behind && farFromTheRim) {
                    EXPECT_FALSE(GreyNear(covered, w.X, w.Y, AxesLineGrey))
                        << "edge " << e << " " << f;
                    ++hidden;
                } else if (!behind && (q.Z > 0) == fromAbove) {
                    EXPECT_TRUE(GreyNear(covered, w.X, w.Y, AxesLineGrey))
                        << "edge " << e << " " << f;
                }
            }
        }
    }
    EXPECT_GT(hidden, 10);
}

TEST_F(AxesPixels, NumbersAreWhereTheLayoutPutsThemAfterEveryTurn) {
    for (const Turn &t : Turns) {
        SCOPED_TRACE(std::to_string(t.RotZ) + " " + std::to_string(t.RotX));
        p.ViewRotZ = t.RotZ;
        p.ViewRotX = t.RotX;
        const std::vector<uint8_t> pixels = Frame(true);
        const AxesLayout &layout = overlay.Layout();
        ASSERT_TRUE(layout.Labelled);
        ASSERT_GT(layout.Labels, 10);
        for (int i = 0; i < layout.Labels; ++i) {
            const PlacedLabel &l = layout.Placed[i];
            // Each glyph's covered middle is the text's grey; the column between glyphs and
            // the row under the text are not.
            for (size_t k = 0; k < l.Text.size(); ++k) {
                const int x = int(l.Box.X0) + 7 * int(k);
                const int y = int(l.Box.Y0);
                EXPECT_TRUE(Grey(At(pixels, x + 2, y + 4), AxesTextGrey)) << l.Text << " " << k;
                EXPECT_TRUE(Grey(At(pixels, x + 3, y + 8), AxesTextGrey)) << l.Text << " " << k;
                EXPECT_FALSE(Grey(At(pixels, x + 5, y + 4), AxesTextGrey)) << l.Text << " " << k;
            }
        }
        // And the numbers follow the turn: the next turn puts its first label elsewhere.
    }
    p.ViewRotZ = 45;
    p.ViewRotX = 60;
    Frame(true);
    const ScreenRect before = overlay.Layout().Placed[3].Box;
    p.ViewRotZ = 60;
    Frame(true);
    const ScreenRect after = overlay.Layout().Placed[3].Box;
    EXPECT_FALSE(before.X0 == after.X0 && before.Y0 == after.Y0);
}

TEST_F(AxesPixels, TicksAreComputedOncePerChangeOfTheRanges) {
    Frame(true);
    const int runs = overlay.TickRuns();
    for (const Turn &t : Turns) {
        p.ViewRotZ = t.RotZ;
        p.ViewRotX = t.RotX;
        Frame(true);
    }
    p.ViewDist = 45;
    Frame(true);
    EXPECT_EQ(overlay.TickRuns(), runs);
    p.Xmax = 12;
    Frame(true);
    Frame(true);
    EXPECT_EQ(overlay.TickRuns(), runs + 1);
    EXPECT_EQ(std::string(overlay.Ticks().X.Labels[overlay.Ticks().X.Count - 1].View()), "10");
}

TEST_F(AxesPixels, DegenerateBoxesDrawWithoutAnError) {
    const test::Ranges cases[] = {
        {"equalX", 3, 3, -10, 10, -10, 10, 1},
        {"reversed", 8, -9, 10, -7, -6, 9, 0.8},
        {"clampInverted", -10, 10, -10, 10, 4, -4, 1},
        {"tiny", 0, 1e-300, 0, 1e-300, 0, 1e-300, 1},
        {"huge", -1e300, 1e300, -1e300, 1e300, -1e300, 1e300, 1},
        {"notANumber", NaN, 10, -10, 10, -10, 10, 1},
        {"noScale", -10, 10, -10, 10, -10, 10, 0},
    };
    for (const test::Ranges &r : cases) {
        SCOPED_TRACE(r.name);
        test::ApplyRanges(p, r);
        const std::vector<uint8_t> without = Frame(false);
        const GLState state = GLState::Read();
        Frame(true);
        EXPECT_TRUE(GLState::Read() == state);
        EXPECT_EQ(Frame(false), without);
    }
}

TEST_F(AxesPixels, WithTheEyeInsideTheBoxItsEdgesShowWithoutNumbers) {
    p.ViewDist = 5; // inside the box of 20 a side
    p.ShowFaces = false;
    const std::vector<uint8_t> without = Frame(false);
    const GLState state = GLState::Read();
    const std::vector<uint8_t> pixels = Frame(true);
    EXPECT_TRUE(overlay.Layout().Drawn);
    EXPECT_FALSE(overlay.Layout().Labelled);
    EXPECT_EQ(overlay.Layout().Labels, 0);
    int grey = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            grey += Grey(At(pixels, x, y), AxesLineGrey);
    EXPECT_GT(grey, Width); // lines across the view
    EXPECT_TRUE(GLState::Read() == state);
    EXPECT_EQ(Frame(false), without);
}

TEST_F(AxesPixels, WithoutGlyphsTheBoxAndTicksStillShow) {
    overlay.UseGlyphs(nullptr);
    p.ShowFaces = false;
    const std::vector<uint8_t> pixels = Frame(true);
    const AxesLayout &layout = overlay.Layout();
    ASSERT_GT(layout.Marks, 0);
    const double *m = layout.MarkLines[0];
    EXPECT_TRUE(GreyNear(pixels, (m[0] + m[2]) / 2, (m[1] + m[3]) / 2, AxesLineGrey));
}

} // namespace
} // namespace morlaine
