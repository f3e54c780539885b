/*
 * Sets up the OpenGL state and camera, then draws the plot's frame with optional axes on top. The
 * camera sits wholly in the projection matrix and the model-view matrix is left at identity, so
 * turning the view alters no vertex data. A file-wide flag carries the memory outcome of the
 * latest draw to FrameLackedMemory.
 */
#include "render/scene.h"
#include "render/axes_overlay.h"
#include "render/frame_submission.h"
#include "render/kept_frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace morlaine {

void ApplyDisplaySwitches(const PlotState &plot) {
    if (plot.ColourBands)
        glEnable(GL_TEXTURE_1D);
    else
        glDisable(GL_TEXTURE_1D);
    if (plot.Lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void ApplyFixedGLState() {
    // A fourth component of 0 makes the light directional. OpenGL transforms it by the model-view
    // matrix current at the glLightfv call, identity on a fresh context; as the camera is in the
    // projection, the lights stay fixed to the plot.
    static const GLfloat light0Position[] = {1, 1, 1, 0};
    static const GLfloat light0Ambient[] = {0.1f, 0.1f, 0.1f, 1};
    static const GLfloat light0Diffuse[] = {0.7f, 0.7f, 0.7f, 1};
    static const GLfloat light0Specular[] = {0.7f, 0.7f, 0.7f, 1};
    static const GLfloat light1Position[] = {-1, -1, -1, 0};
    static const GLfloat light1Ambient[] = {0.1f, 0.1f, 0.1f, 1};
    static const GLfloat light1Diffuse[] = {0.5f, 0.5f, 0.5f, 1};
    static const GLfloat light1Specular[] = {0, 0, 0, 1};
    static const GLfloat frontSpecular[] = {1, 1, 1, 1};

    glClearColor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, light0Position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, light0Ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light0Specular);
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT1, GL_POSITION, light1Position);
    glLightfv(GL_LIGHT1, GL_AMBIENT, light1Ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light1Diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, light1Specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40);
    glMaterialfv(GL_FRONT, GL_SPECULAR, frontSpecular);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    ChooseArrayPath();
}

void SetupViewport(int width, int height) {
    glViewport(0, 0, width, height == 0 ? 1 : height);
}

void SetupCamera(const PlotState &plot, int width, int height) {
    if (height == 0)
        height = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The cast keeps the division out of integers: 800 by 600 gives 1.333, not 1.
    gluPerspective(45, static_cast<double>(width) / height, 1, 1000);
    glTranslated(0, 0, -plot.ViewDist);
    glRotated(-plot.ViewRotX, 1, 0, 0);
    glRotated(-plot.ViewRotZ, 0, 0, 1);
    // Issued last, so applied to vertices first: the box centre reaches the origin before the
    // rotations. With Zmin 0, Zmax 10 and Zscale 2, drawn heights span 0 to 20 and z shifts by
    // -10.
    glTranslated(-(plot.Xmax + plot.Xmin) * 0.5, -(plot.Ymax + plot.Ymin) * 0.5,
                 (plot.Zmax + plot.Zmin) * (-plot.Zscale) * 0.5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

namespace {

bool LackedMemory = false;

} // namespace

void SetupGLDraw(const PlotState &plot, AxesOverlay *axes) {
    // Cleared before the early return, so a method that draws nothing does not report an earlier
    // frame's failure.
    LackedMemory = false;
    const FrameMethod method = FrameMethodOf(plot);
    if (method == FrameMethod::None)
        return;
    const FrameToSubmit frame = TakeFrame(plot, method, KeptBuffers());
    LackedMemory = frame.OutOfMemory;
    SubmitFrame(frame);
    // Axes come after the submission, whose clear would erase them, and are drawn even when memory
    // was lacking.
    if (plot.ShowAxes && axes != nullptr)
        axes->Draw(plot);
}

bool FrameLackedMemory() {
    return LackedMemory;
}

} // namespace morlaine
