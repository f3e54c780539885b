// The camera's arithmetic: the box centre lands on the view's centre whatever the turn and
// the distance, a projected point lies on the ray traced back through its window point, and
// a point behind the eye has no place on screen.
#include "plot/camera.h"
#include "support/plot_fixture.h"

#include <cmath>

namespace morlaine::test {
namespace {

using Camera = PlotFixture;

struct View {
    double dist, rotZ, rotX;
    int width, height;
};

const View Views[] = {
    {40, 0, 0, 800, 600},     {40, 30, 60, 301, 223},   {15, -135, 100, 640, 480},
    {100, 200, -20, 1024, 1}, {5, 90, 180, 1920, 1080}, {40, 30, 60, 300, 0},
};

void Turn(PlotState &plot, const View &v) {
    plot.ViewDist = v.dist;
    plot.ViewRotZ = v.rotZ;
    plot.ViewRotX = v.rotX;
}

TEST_F(Camera, TheBoxCentreLandsOnTheViewCentre) {
    SetRanges(-3, 7, 2, 12, 50, 50);
    plot->Zmin = -1, plot->Zmax = 5, plot->Zscale = 2.5;
    for (const View &v : Views) {
        Turn(*plot, v);
        const auto camera = CameraOf(*plot, {v.width, v.height});
        WindowPoint w;
        ASSERT_TRUE(ProjectToWindow(camera, PlotBoxCentre(*plot), w)) << v.dist;
        const int height = v.height < 1 ? 1 : v.height;
        EXPECT_NEAR(w.X, v.width / 2.0, 1e-9) << v.rotZ << " " << v.rotX;
        EXPECT_NEAR(w.Y, height / 2.0, 1e-9) << v.rotZ << " " << v.rotX;
    }
}

TEST_F(Camera, AProjectedPointLiesOnTheRayThroughItsWindowPoint) {
    SetRanges(-10, 10, -10, 10, 50, 50);
    const Point3 points[] = {{-10, -10, 0}, {10, 3, 1.5}, {2, -7, -1}, {0.5, 9, 0.9}};
    for (const View &v : Views) {
        Turn(*plot, v);
        const auto camera = CameraOf(*plot, {v.width, v.height});
        for (const Point3 &p : points) {
            WindowPoint w;
            if (!ProjectToWindow(camera, p, w))
                continue;
            const Ray ray = RayThroughWindowPoint(camera, w.X, w.Y);
            // The point at the projected depth's parameter along the ray.
            const double length2 = ray.Direction.X * ray.Direction.X +
                                   ray.Direction.Y * ray.Direction.Y +
                                   ray.Direction.Z * ray.Direction.Z;
            const double t =
                ((p.X - ray.Origin.X) * ray.Direction.X + (p.Y - ray.Origin.Y) * ray.Direction.Y +
                 (p.Z - ray.Origin.Z) * ray.Direction.Z) /
                length2;
            const double dx = ray.Origin.X + t * ray.Direction.X - p.X;
            const double dy = ray.Origin.Y + t * ray.Direction.Y - p.Y;
            const double dz = ray.Origin.Z + t * ray.Direction.Z - p.Z;
            EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 1e-6)
                << v.dist << " " << v.rotZ << " " << v.rotX << " at " << p.X << " " << p.Y;
        }
    }
}

TEST_F(Camera, APointBehindTheEyeHasNoPlace) {
    SetRanges(-10, 10, -10, 10, 50, 50);
    plot->ViewDist = 5, plot->ViewRotZ = 0, plot->ViewRotX = 0;
    // Seen from above at distance 5 from the box centre: the eye is at z = 5.
    const auto camera = CameraOf(*plot, {400, 300});
    WindowPoint w;
    EXPECT_FALSE(ProjectToWindow(camera, {0, 0, 6}, w));
    EXPECT_TRUE(ProjectToWindow(camera, {0, 0, -6}, w));
}

TEST_F(Camera, TheEyeIsViewDistFromTheBoxCentreAndEveryRayStartsThere) {
    SetRanges(-3, 7, 2, 12, 50, 50);
    plot->Zmin = -1, plot->Zmax = 5, plot->Zscale = 2.5;
    for (const View &v : Views) {
        Turn(*plot, v);
        const auto camera = CameraOf(*plot, {v.width, v.height});
        const Point3 eye = EyeOf(camera), c = PlotBoxCentre(*plot);
        EXPECT_NEAR(std::hypot(eye.X - c.X, eye.Y - c.Y, eye.Z - c.Z), v.dist, 1e-9 * v.dist);
        // The ray through a corner of the view, traced back before its near end, meets it.
        const Ray ray = RayThroughWindowPoint(camera, 0, 0);
        const double back = -1.0 / 999; // near plane 1, far plane 1000
        EXPECT_NEAR(ray.Origin.X + back * ray.Direction.X, eye.X, 1e-6);
        EXPECT_NEAR(ray.Origin.Y + back * ray.Direction.Y, eye.Y, 1e-6);
        EXPECT_NEAR(ray.Origin.Z + back * ray.Direction.Z, eye.Z, 1e-6);
    }
}

TEST_F(Camera, PixelCentres) {
    EXPECT_EQ(PixelCentreX(0), 0.5);
    EXPECT_EQ(PixelCentreY({10, 20}, 0), 19.5);
    EXPECT_EQ(PixelCentreY({10, 20}, 19), 0.5);
    EXPECT_EQ(PixelCentreY({10, 0}, 0), 0.5);
}

} // namespace
} // namespace morlaine::test
