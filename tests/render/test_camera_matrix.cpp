// The camera's arithmetic (plot/camera.h) against the matrix OpenGL holds after
// SetupCamera, element by element, over turns, distances, ranges and view shapes. Needs an
// X display with GLX (run under xvfb-run).
#include "plot/camera.h"
#include "render/scene.h"
#include "support/glx_window.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

namespace morlaine {
namespace {

struct Case {
    double dist, rotZ, rotX;
    double xmin, xmax, ymin, ymax, zmin, zmax, zscale;
    int width, height;
};

const Case Cases[] = {
    {40, 30, 60, -10, 10, -10, 10, -1, 1, 1, 800, 600},
    {15, -135, 100, -3, 7, 2, 12, -1, 5, 2.5, 301, 223},
    {100, 200, -20, 5, -5, 0, 1, 0, 0.5, 8, 1024, 1},
    {5, 90, 180, 0, 1e6, -1e-3, 1e-3, 1e5, -1e5, -1, 1920, 1080},
    {40, 0, 0, -10, 10, -10, 10, -1, 1, 1, 300, 0},
};

TEST(CameraMatrix, IsTheMatrixOpenGLHolds) {
    static test::GlxWindow *gl = new test::GlxWindow; // the display stays open
    ASSERT_TRUE(gl->Open(64, 64)) << "no X display with GLX";
    auto plot = std::make_unique<PlotState>();
    for (const Case &c : Cases) {
        plot->ViewDist = c.dist, plot->ViewRotZ = c.rotZ, plot->ViewRotX = c.rotX;
        plot->Xmin = c.xmin, plot->Xmax = c.xmax, plot->Ymin = c.ymin, plot->Ymax = c.ymax;
        plot->Zmin = c.zmin, plot->Zmax = c.zmax, plot->Zscale = c.zscale;
        SetupCamera(*plot, c.width, c.height);
        double held[16];
        glGetDoublev(GL_PROJECTION_MATRIX, held);
        const Camera camera = CameraOf(*plot, {c.width, c.height});
        double scale = 0;
        for (double v : held)
            scale = std::fmax(scale, std::fabs(v));
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(camera.Projection.M[k], held[k], scale * 1e-6)
                << "element " << k << " at " << c.dist << " " << c.rotZ << " " << c.rotX;
    }
}

} // namespace
} // namespace morlaine
