/*
 * Builds the matrix that takes plot coordinates to clip space, together with its inverse, and uses
 * the pair to go between plot points and window positions. CameraOf multiplies the steps into one
 * matrix and stores both with the view size; ProjectToWindow then reads the forward matrix, while
 * EyeOf and RayThroughWindowPoint read the inverse. Matrices are column-major, so row i of column
 * j is M[j * 4 + i], and the right-hand factor of a product acts on a point first.
 */
#include "plot/camera.h"

#include <cmath>
#include <numbers>

namespace morlaine {
namespace {

// Sets only the diagonal, and so relies, as Perspective does, on a new Matrix4 starting as all
// zeros.
Matrix4 Identity() {
    Matrix4 m;
    m.M[0] = m.M[5] = m.M[10] = m.M[15] = 1;
    return m;
}

// a * b, as glMultMatrix multiplies the current matrix a by b.
Matrix4 Multiply(const Matrix4 &a, const Matrix4 &b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.M[k * 4 + i] * b.M[j * 4 + k];
            r.M[j * 4 + i] = s;
        }
    return r;
}

// The eye looks along -z, and the -1 in M[11] makes clip w the distance in front of it. After the
// division by w, depth is -1 on the near plane and 1 on the far one: with planes at 1 and 1000, z
// = -1000 gives clip z = 1000 and w = 1000. The two planes must differ.
Matrix4 Perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    const double radians = fovyDegrees / 2 * std::numbers::pi / 180;
    const double cotangent = std::cos(radians) / std::sin(radians);
    const double deltaZ = zFar - zNear;
    Matrix4 m;
    m.M[0] = cotangent / aspect;
    m.M[5] = cotangent;
    m.M[10] = -(zFar + zNear) / deltaZ;
    m.M[11] = -1;
    m.M[14] = -2 * zNear * zFar / deltaZ;
    return m;
}

Matrix4 Translation(double x, double y, double z) {
    Matrix4 m = Identity();
    m.M[12] = x;
    m.M[13] = y;
    m.M[14] = z;
    return m;
}

// A rotation by degrees about the x axis (axis 0) or the z axis (axis 2), as glRotated about
// (1, 0, 0) or (0, 0, 1).
Matrix4 Rotation(double degrees, int axis) {
    const double a = degrees * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    Matrix4 m = Identity();
    // Positive angles turn p towards q: 90 degrees about z takes (1, 0, 0) to (0, 1, 0).
    const int p = axis == 0 ? 1 : 0, q = axis == 0 ? 2 : 1; // the plane turned
    m.M[p * 4 + p] = c;
    m.M[q * 4 + p] = -s;
    m.M[p * 4 + q] = s;
    m.M[q * 4 + q] = c;
    return m;
}

// The inverse by cofactors; a singular matrix gives the zero matrix.
Matrix4 Inverse(const Matrix4 &a) {
    // The same formula serves row-major and column-major storage, since the inverse of a transpose
    // is the transpose of the inverse.
    const auto &m = a.M;
    Matrix4 r;
    auto &inv = r.M;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Reuses four cofactors already in inv, so the division by det has to wait until after this.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // With the zero matrix, Unproject and EyeOf divide 0 by 0 and give NaN coordinates.
    if (det == 0 || !std::isfinite(det))
        return Matrix4{};
    for (double &v : inv)
        v /= det;
    return r;
}

// m * (x, y, z, w)
std::array<double, 4> Transform(const Matrix4 &m, double x, double y, double z, double w) {
    std::array<double, 4> r{};
    for (int i = 0; i < 4; ++i)
        r[i] = m.M[i] * x + m.M[4 + i] * y + m.M[8 + i] * z + m.M[12 + i] * w;
    return r;
}

// Undoes ProjectToWindow: x = 200 in a view 800 wide becomes -0.5. The inverse gives the point
// only up to a scale, which the division by p[3] removes.
Point3 Unproject(const Camera &camera, double windowX, double windowY, double depth) {
    const double ndcX = 2 * windowX / camera.View.Width - 1;
    const double ndcY = 2 * windowY / camera.View.Height - 1;
    const double ndcZ = 2 * depth - 1;
    const auto p = Transform(camera.Inverse, ndcX, ndcY, ndcZ, 1);
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

} // namespace

// The point CameraOf's last translation brings to the origin, so the view turns about it; the two
// formulas must stay the same.
Point3 PlotBoxCentre(const PlotState &plot) {
    return {(plot.Xmax + plot.Xmin) * 0.5, (plot.Ymax + plot.Ymin) * 0.5,
            (plot.Zmax + plot.Zmin) * plot.Zscale * 0.5};
}

Camera CameraOf(const PlotState &plot, ViewSize view) {
    // Keeps the aspect and Unproject from dividing by a zero height; the raised value is the one
    // stored in the camera.
    if (view.Height < 1)
        view.Height = 1;
    Camera c;
    c.View = view;
    // Read from the last factor back: a point is centred, turned about z, tilted about x, pushed
    // ViewDist away from the eye, then projected. Swapping factors changes the view.
    Matrix4 m = Perspective(45, static_cast<double>(view.Width) / view.Height, 1, 1000);
    m = Multiply(m, Translation(0, 0, -plot.ViewDist));
    m = Multiply(m, Rotation(-plot.ViewRotX, 0));
    m = Multiply(m, Rotation(-plot.ViewRotZ, 2));
    m = Multiply(m, Translation(-(plot.Xmax + plot.Xmin) * 0.5, -(plot.Ymax + plot.Ymin) * 0.5,
                                (plot.Zmax + plot.Zmin) * (-plot.Zscale) * 0.5));
    c.Projection = m;
    c.Inverse = Inverse(m);
    return c;
}

bool ProjectToWindow(const Camera &camera, Point3 p, WindowPoint &out) {
    const auto clip = Transform(camera.Projection, p.X, p.Y, p.Z, 1);
    // Rejects points level with or behind the eye, and NaN, leaving out untouched. Points outside
    // the view or the near and far planes still pass.
    if (!(clip[3] > 0))
        return false;
    out.X = (clip[0] / clip[3] + 1) * 0.5 * camera.View.Width;
    out.Y = (clip[1] / clip[3] + 1) * 0.5 * camera.View.Height;
    out.Depth = (clip[2] / clip[3] + 1) * 0.5;
    return true;
}

Point3 EyeOf(const Camera &camera) {
    // The eye is eye space's origin, which the projection sends to clip (0, 0, c, 0).
    const auto e = Transform(camera.Inverse, 0, 0, 1, 0);
    // Any non-zero c gives the same point, because dividing by e[3] cancels it; hence the plain 1
    // above.
    return {e[0] / e[3], e[1] / e[3], e[2] / e[3]};
}

// Starts on the near plane, and the direction is not normalised: start plus once the direction is
// the point on the far plane.
Ray RayThroughWindowPoint(const Camera &camera, double windowX, double windowY) {
    const Point3 a = Unproject(camera, windowX, windowY, 0);
    const Point3 b = Unproject(camera, windowX, windowY, 1);
    return {a, {b.X - a.X, b.Y - a.Y, b.Z - a.Z}};
}

} // namespace morlaine
