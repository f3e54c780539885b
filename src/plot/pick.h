// The point of the drawn surface under a window pixel, found without OpenGL: the ray from
// the eye through the pixel (plot/camera.h) against the surface as the renderer draws it
// (plot/drawn_surface.h), and the formula's value there as the sampler would compute it.
// Nothing here allocates; one pick walks only the grid cells the ray passes over.
#pragma once

#include "plot/camera.h"
#include "plot/plot_state.h"

#include <cstdint>

namespace morlaine {

// A point of the drawn surface: its plot coordinates (Z the drawn height: clamped and
// scaled), the grid cell it lies in (corners (I, J) to (I + 1, J + 1)), and where it lies
// on the ray (0 at the near plane, 1 at the far one).
struct SurfacePoint {
    double X = 0, Y = 0, Z = 0;
    int32_t I = 0, J = 0;
    double T = 0;
};

// The first point of the drawn surface the ray meets between the near and the far plane
// (0 <= t <= 1). The surface is what a frame of the plot shows: each cell as two triangles
// with the drawn heights at its corners, a split cell (CellsMethod) cut along the diagonal
// SplitAC chooses, a quad of the strips (StripsMethod) along A-C (OpenGL leaves a quad's cut
// to the driver; either cut lies within the cell). With the faces off the wires lie on the
// same triangles' edges; with neither faces nor wires, or any other draw method, nothing is
// drawn and nothing is met. False when the ray meets nothing (hit is then left as it was).
// Requires GridInRange(plot).
bool PickAlongRay(const PlotState &plot, const Ray &ray, SurfacePoint &hit);

// The same for the ray from the eye through the centre of a device pixel of the view
// (column from the left, row from the top).
bool PickPixel(const PlotState &plot, const Camera &camera, int column, int row, SurfacePoint &hit);

// The formula's value at (x, y): plot.Code evaluated by the engine with x, y, r and theta set
// as the sampler sets them for a grid point, and the parameters as they are. The engine is
// left exactly as it was found (every variable, RandomState, EvalStatus, ErrorPosition, the
// value stack), so a formula with rnd gives the draw the next evaluation would give, and
// the next sampling is unchanged by the call.
struct PointValue {
    double Value = 0;
    int32_t Status = 0; // EvalStatus of the evaluation
};
PointValue FormulaValueAt(const PlotState &plot, double x, double y);

} // namespace morlaine
