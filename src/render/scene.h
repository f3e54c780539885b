// Scene: the fixed OpenGL state, the viewport and the camera, and the frame by draw
// method. Every function here issues OpenGL calls on the current context; the view
// component makes its context current before it raises its events.
#pragma once

#include "plot/plot_state.h"

namespace morlaine {

class AxesOverlay;

// The OpenGL half of the view's initialise handler, on a fresh context: black clear
// colour, depth test, filled polygons both sides, two-sided lighting with lights 0
// (1, 1, 1, 0) and 1 (-1, -1, -1, 0), shininess 40, white front specular, colour material
// on ambient and diffuse. Lighting itself stays off (the display switch turns it on).
// Then the way frames are handed to this context (render/frame_submission.h).
void ApplyFixedGLState();

// The display switches of the plot state as OpenGL state: GL_TEXTURE_1D follows
// ColourBands and GL_LIGHTING follows Lighting. The toolbar's T and L handlers call it after
// flipping their flag, with the view's context current.
void ApplyDisplaySwitches(const PlotState &plot);

// glViewport(0, 0, width, height) with a height of 0 taken as 1. The resize handler first
// resizes a view of height 0 to height 1, then calls this and SetupCamera.
void SetupViewport(int width, int height);

// Rebuilds the projection from the plot's camera and ranges, in this order: identity,
// gluPerspective(45, width / height, 1, 1000), translate (0, 0, -ViewDist), rotate
// -ViewRotX about x, rotate -ViewRotZ about z, translate to the plot box centre
// (-(Xmax + Xmin) / 2, -(Ymax + Ymin) / 2, (Zmax + Zmin) (-Zscale) / 2); then model-view
// identity, current matrix model-view. A height of 0 is taken as 1.
void SetupCamera(const PlotState &plot, int width, int height);

// The view's draw handler on the current context: the frame DrawMethod asks for
// (render/frame_arrays.h: FrameMethodOf), kept (render/kept_frame.h), then submitted
// (render/frame_submission.h); then, when ShowAxes is on and an overlay is given, the axes
// over it (render/axes_overlay.h). A DrawMethod that draws nothing draws no axes either.
void SetupGLDraw(const PlotState &plot, AxesOverlay *axes = nullptr);

// Whether the memory of the last SetupGLDraw's arrays could not be had: that frame was the
// clear alone, the plot state is as it was, and the next frame asks again.
bool FrameLackedMemory();

} // namespace morlaine
