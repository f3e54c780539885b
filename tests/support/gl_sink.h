// The vertex sink that draws: immediate-mode OpenGL on the current context.
#pragma once

#include "render/frame_arrays.h"

#include <GL/gl.h>

namespace morlaine {

struct GLSink {
    void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
    void ResetModelView() {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void Color(float r, float g, float b) { glColor3f(r, g, b); }
    void Normal(float x, float y, float z) { glNormal3f(x, y, z); }
    void Vertex(float x, float y, float z) { glVertex3f(x, y, z); }
    void Begin(Primitive p) { glBegin(static_cast<GLenum>(p)); }
    void End() { glEnd(); }
};

} // namespace morlaine
