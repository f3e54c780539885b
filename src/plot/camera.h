// The camera as arithmetic: the projection the scene builds in OpenGL from the plot's camera
// and ranges (render/scene.h: SetupCamera), computed here without OpenGL, so that what is
// drawn can be found on screen (projection) and a screen pixel traced back into the plot
// (a ray), with no read-back from the driver.
//
// Coordinates: plot coordinates are those of the drawn surface (x, y of the grid, z the
// drawn height: clamped and multiplied by Zscale). Window coordinates are OpenGL's, in
// device pixels of a view of Width x Height: x from the left edge, y from the bottom edge,
// depth 0 at the near plane and 1 at the far one. A pixel (column c, row r counted from the
// top) has its centre at window (c + 0.5, Height - r - 0.5).
#pragma once

#include "plot/plot_state.h"

#include <array>

namespace morlaine {

// A 4 x 4 matrix in OpenGL's order: column major, element (row i, column j) at M[j * 4 + i].
struct Matrix4 {
    std::array<double, 16> M{};
};

struct Point3 {
    double X = 0, Y = 0, Z = 0;
};

// The view the camera projects into: its size in device pixels, a height of 0 taken as 1
// as the viewport takes it.
struct ViewSize {
    int Width = 1, Height = 1;
};

struct Camera {
    Matrix4 Projection; // clip coordinates from plot coordinates
    Matrix4 Inverse;    // plot coordinates from clip coordinates
    ViewSize View;
};

// The same sequence as SetupCamera: gluPerspective(45, width / height, 1, 1000), translate
// (0, 0, -ViewDist), rotate -ViewRotX about x, rotate -ViewRotZ about z, translate to the plot
// box centre; the model-view is the identity, so this is the whole transformation.
Camera CameraOf(const PlotState &plot, ViewSize view);

// Where a plot point lands in window coordinates. false when the point is not in front of
// the eye (clip w <= 0), where it has no place on screen.
struct WindowPoint {
    double X = 0, Y = 0, Depth = 0;
};
bool ProjectToWindow(const Camera &camera, Point3 p, WindowPoint &out);

// The ray through a window point, from the near plane (where what is drawn begins) toward the
// far plane: Origin + t * Direction for t in 0..1 spans what the view shows at that point.
struct Ray {
    Point3 Origin, Direction;
};
Ray RayThroughWindowPoint(const Camera &camera, double windowX, double windowY);

// Where the eye is, in plot coordinates: the point every ray of the view starts from.
Point3 EyeOf(const Camera &camera);

// The window point of the centre of a device pixel (column, row from the top).
inline constexpr double PixelCentreX(int column) {
    return column + 0.5;
}
inline constexpr double PixelCentreY(const ViewSize &view, int row) {
    return (view.Height < 1 ? 1 : view.Height) - row - 0.5;
}

// The centre of the plot box the camera turns about: the ranges' middles and the middle of
// the drawn z range ((Zmin + Zmax) / 2 times Zscale).
Point3 PlotBoxCentre(const PlotState &plot);

} // namespace morlaine
