/*
 * Draws a plot's axes in two passes that share one computed layout. Draw refreshes the ticks if
 * their key changed, lays out marks and labels for the current viewport, then saves the OpenGL
 * state around both passes. DrawLines goes first, in plot coordinates under the camera's
 * projection; DrawText follows in window pixels under a projection of its own, sending the atlas
 * texture through SendGlyphs when needed.
 */
#include "render/axes_overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace morlaine {

void AxesOverlay::Draw(const PlotState &plot) {
    if (!SameAxes(AxesKeyOf(plot), ticks_.Key)) {
        ticks_ = AxesTicksOf(plot);
        ++tickRuns_;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The layout takes a reference, so the overlay's own atlas stands in while no glyphs are set.
    const GlyphAtlas &glyphs = glyphs_ != nullptr ? *glyphs_ : noGlyphs_;
    LayoutAxes(plot, ticks_, CameraOf(plot, {viewport[2], viewport[3]}), glyphs, layout_);
    if (!layout_.Drawn)
        return;

    // Pushed only after the early return, so that each push meets its pop. Matrices are not part
    // of these groups, which is why DrawText pushes and pops its own.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_TRANSFORM_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Colour material off first: the colours below leave the surface's material as it is.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    const double scale = glyphs.Scale > 0 ? glyphs.Scale : 1;
    // Whole pixel widths, at least 1: a scale of 1.25 gives 1, a scale of 1.5 gives 2.
    glLineWidth(static_cast<GLfloat>(std::max(1.0, std::round(scale))));
    DrawLines(plot); // OpenGL cuts what lies behind the eye
    if (layout_.Labelled)
        DrawText(viewport[2], viewport[3]);
    glPopClientAttrib();
    glPopAttrib();
}

// The twelve edges in plot coordinates through the camera's projection (model-view the
// identity, as every frame sets it), depth-tested as the surface is.
void AxesOverlay::DrawLines(const PlotState &plot) {
    const PlotBox box = PlotBoxOf(plot);
    glColor3fv(AxesLineGrey);
    glBegin(GL_LINES);
    for (const auto &edge : BoxEdges) {
        for (const int corner : edge) {
            const Point3 p = BoxCorner(box, corner);
            glVertex3d(p.X, p.Y, p.Z);
        }
    }
    glEnd();
}

// Tick marks and labels in window coordinates over the scene: an orthographic projection
// of device pixels, no depth test, the glyphs' coverage blended over what is drawn.
void AxesOverlay::DrawText(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);

    // No colour is set here: the marks take the grey that DrawLines left current, so DrawLines
    // must run first.
    glBegin(GL_LINES);
    for (int i = 0; i < layout_.Marks; ++i) {
        const double *m = layout_.MarkLines[i];
        glVertex2d(m[0], m[1]);
        glVertex2d(m[2], m[3]);
    }
    glEnd();

    const GlyphAtlas *glyphs = glyphs_;
    if (glyphs != nullptr && !glyphs->Empty() && layout_.Labels > 0) {
        SendGlyphs();
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor3fv(AxesTextGrey);
        const double tw = glyphs->Width, th = glyphs->Height;
        // Texture row 0 holds the glyphs' top while window y grows upwards, so cellTop goes with
        // y1 and cellBottom with y0.
        const double cellTop = 0, cellBottom = glyphs->CellHeight / th;
        glBegin(GL_QUADS);
        for (int i = 0; i < layout_.Labels; ++i) {
            const PlacedLabel &label = layout_.Placed[i];
            double pen = label.Box.X0;
            const double y0 = label.Box.Y0, y1 = y0 + glyphs->CellHeight;
            for (const char c : label.Text) {
                const GlyphAtlas::Glyph *g = glyphs->Find(c);
                // A character the atlas lacks is skipped and the pen stays where it is.
                if (g == nullptr)
                    continue;
                // Left shifts the quad back from the pen, and Advance alone moves the pen: with
                // pen 100, Left 1, Width 9 and Advance 7 the quad spans 99 to 108 and the next pen
                // is 107.
                const double x0 = pen - g->Left, x1 = x0 + g->Width;
                const double s0 = g->X / tw, s1 = (g->X + g->Width) / tw;
                glTexCoord2d(s0, cellBottom);
                glVertex2d(x0, y0);
                glTexCoord2d(s1, cellBottom);
                glVertex2d(x1, y0);
                glTexCoord2d(s1, cellTop);
                glVertex2d(x1, y1);
                glTexCoord2d(s0, cellTop);
                glVertex2d(x0, y1);
                pen += g->Advance;
            }
        }
        glEnd();
    }
    // The model-view stack is still the current one here, so it is popped before the mode switches
    // to the projection.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The atlas as a texture of coverage values, sent once per atlas.
void AxesOverlay::SendGlyphs() {
    if (glyphs_->Serial == textureSerial_ && texture_ != 0)
        return;
    if (texture_ == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture_ = name;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are packed bytes: under the default alignment of 4, a width of 5 would be read as 8
    // bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and not applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, glyphs_->Width, glyphs_->Height, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, glyphs_->Alpha.data());
    textureSerial_ = glyphs_->Serial;
}

} // namespace morlaine
