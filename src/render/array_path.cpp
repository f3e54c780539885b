#include "render/array_path.h"
#include "render/render_probes.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace morlaine {

static_assert(static_cast<GLenum>(Primitive::QuadStrip) == GL_QUAD_STRIP);
static_assert(static_cast<GLenum>(Primitive::TriangleStrip) == GL_TRIANGLE_STRIP);
static_assert(static_cast<GLenum>(Primitive::LineStrip) == GL_LINE_STRIP);

namespace {

// Primitives sent by one multi-draw call at most: a frame's million cells go in batches, so
// that neither these tables nor what OpenGL makes of a call grow with the grid.
constexpr int32_t BatchDraws = 4096;

enum BufferName { PositionBuffer, ColourBuffer, NormalBuffer, FaceBuffer, LineBuffer, Buffers };

// The entry points beyond OpenGL 1.1, as the context gives them.
struct Entry {
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLMAPBUFFERPROC MapBuffer = nullptr;
    PFNGLMAPBUFFERRANGEPROC MapBufferRange = nullptr;
    PFNGLUNMAPBUFFERPROC UnmapBuffer = nullptr;
    PFNGLMULTIDRAWELEMENTSPROC MultiDrawElements = nullptr;
    PFNGLMULTIDRAWARRAYSPROC MultiDrawArrays = nullptr;
};

struct State {
    ArrayPath Path = ArrayPath::ClientArrays;
    Entry Gl;
    GLuint Names[Buffers] = {};
    // Each buffer's storage in bytes.
    size_t Sizes[Buffers] = {};
    // The frame the buffers hold, drawn again while its key stays; and the counts the index
    // buffers hold the strips' faces and the lines for.
    bool HasFrame = false;
    FrameKey Key;
    FrameArrays Frame;
    IndexListCounts Strips, Lines;
    bool AllowBuffers = true, AllowMultiDraw = true, AllowMapRange = true;
    int FailAfter = -1;
};

State &TheState() {
    static State state;
    return state;
}

// The tables of one multi-draw call: every primitive's index count and where its indices
// (or vertices) start.
struct DrawTables {
    GLsizei Counts[BatchDraws];
    const void *Starts[BatchDraws];
    GLint Firsts[BatchDraws];
};

DrawTables &TheTables() {
    static DrawTables tables;
    return tables;
}

template <class Fn> Fn Lookup(const char *core, const char *other) {
    auto p = glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(core));
    if (p == nullptr && other != nullptr)
        p = glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(other));
    return reinterpret_cast<Fn>(p);
}

bool HasExtension(const char *name) {
    const auto *all = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (all == nullptr)
        return false;
    const size_t n = std::strlen(name);
    for (const char *p = std::strstr(all, name); p != nullptr; p = std::strstr(p + n, name)) {
        const bool starts = p == all || p[-1] == ' ';
        const bool ends = p[n] == '\0' || p[n] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

// The context's version as major * 10 + minor, 11 when it cannot be read.
int GLVersion() {
    const auto *text = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    int major = 1, minor = 1;
    if (text == nullptr || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 11;
    return major * 10 + minor;
}

// `bytes` past base. OpenGL takes an offset in the bound buffer as a pointer, so base may be
// null: the sum is made on integers.
const void *At(const void *base, size_t bytes) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(base) + bytes;
    return reinterpret_cast<const void *>(at); // NOLINT(performance-no-int-to-ptr)
}

// Primitives of `count` indices each, the k-th starting k * count indices after `start`
// (a pointer, or an offset in the bound element buffer).
void DrawIndexed(const Entry &gl, GLenum mode, int32_t draws, int32_t count, const void *start) {
    const size_t stride = size_t(count) * sizeof(uint32_t);
    if (gl.MultiDrawElements != nullptr) {
        DrawTables &t = TheTables();
        std::fill_n(t.Counts, BatchDraws, count);
        for (int32_t first = 0; first < draws; first += BatchDraws) {
            const int32_t n = std::min(BatchDraws, draws - first);
            for (int32_t k = 0; k < n; ++k)
                t.Starts[k] = At(start, size_t(first + k) * stride);
            gl.MultiDrawElements(mode, t.Counts, GL_UNSIGNED_INT, t.Starts, n);
        }
        return;
    }
    for (int32_t k = 0; k < draws; ++k)
        glDrawElements(mode, count, GL_UNSIGNED_INT, At(start, size_t(k) * stride));
}

// Line strips of `count` vertices each, the i-th from vertex i * count.
void DrawRuns(const Entry &gl, int32_t draws, int32_t count) {
    if (gl.MultiDrawArrays != nullptr) {
        DrawTables &t = TheTables();
        std::fill_n(t.Counts, BatchDraws, count);
        for (int32_t first = 0; first < draws; first += BatchDraws) {
            const int32_t n = std::min(BatchDraws, draws - first);
            for (int32_t i = 0; i < n; ++i)
                t.Firsts[i] = (first + i) * count;
            gl.MultiDrawArrays(GL_LINE_STRIP, t.Firsts, t.Counts, n);
        }
        return;
    }
    for (int32_t i = 0; i < draws; ++i)
        glDrawArrays(GL_LINE_STRIP, i * count, count);
}

constexpr GLenum Targets[Buffers] = {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_ARRAY_BUFFER,
                                     GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER};

// The buffers' usage: written once for each surface, then drawn by every frame until the
// next (a turn of the view draws them again and again).
constexpr GLenum Usage = GL_DYNAMIC_DRAW;

// Every buffer without storage (a mapped one is unmapped by this), none bound, nothing held.
void ReleaseBuffers(State &s) {
    for (int b = 0; b < Buffers; ++b) {
        s.Gl.BindBuffer(Targets[b], s.Names[b]);
        s.Gl.BufferData(Targets[b], 0, nullptr, Usage);
        s.Sizes[b] = 0;
    }
    s.Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    s.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    s.HasFrame = false;
    s.Strips = {}, s.Lines = {};
}

// Computes the planned frame straight into the buffers. Every buffer the frame writes gets
// new storage first (glBufferData with no data, then a map; or a map that invalidates the
// buffer): draws of earlier frames that may still read the old storage keep it, and the
// driver need not wait for them. The index buffers that hold the strips' faces or the lines
// for the frame's counts already are left as they are; a buffer the frame does not use
// gives its storage back. False, with every buffer released and unbound, when one cannot
// be had.
bool FillBuffers(State &s, const PlotState &plot, FrameArrays &f) {
    // Errors left by earlier calls are not this frame's (a bounded drain: a lost context
    // may keep reporting).
    for (int k = 0; k < 8 && glGetError() != GL_NO_ERROR; ++k) {
    }
    const size_t bytes[Buffers] = {f.VertexBytes(), f.HasColours ? f.VertexBytes() : 0,
                                   f.HasNormals ? f.VertexBytes() : 0, f.FaceBytes(),
                                   f.LineBytes()};
    const bool strips = f.Faces && f.FaceMode == Primitive::QuadStrip;
    bool keep[Buffers] = {};
    keep[FaceBuffer] = strips && s.Strips.Holds(plot) && s.Sizes[FaceBuffer] == bytes[FaceBuffer];
    keep[LineBuffer] = f.Wires && s.Lines.Holds(plot) && s.Sizes[LineBuffer] == bytes[LineBuffer];
    if (!keep[FaceBuffer])
        s.Strips = {};
    if (!keep[LineBuffer])
        s.Lines = {};
    void *mapped[Buffers] = {};
    bool ok = true;
    for (int b = 0; b < Buffers && ok; ++b) {
        if (keep[b] || (bytes[b] == 0 && s.Sizes[b] == 0))
            continue;
        s.Gl.BindBuffer(Targets[b], s.Names[b]);
        // Storage of the same size is given up by the map itself where the context can
        // (glMapBufferRange with GL_MAP_INVALIDATE_BUFFER_BIT): a driver still drawing from
        // it gives new storage, one that is not reuses it (a software driver's fresh
        // storage costs a page fault per page, a third of the frame).
        const bool invalidate =
            s.AllowMapRange && s.Gl.MapBufferRange != nullptr && bytes[b] == s.Sizes[b];
        GLenum error = GL_NO_ERROR;
        if (!invalidate) {
            s.Sizes[b] = 0;
            s.Gl.BufferData(Targets[b], static_cast<GLsizeiptr>(bytes[b]), nullptr, Usage);
            error = glGetError();
            if (error == GL_NO_ERROR)
                s.Sizes[b] = bytes[b];
        }
        if (bytes[b] == 0)
            continue;
        if (s.FailAfter >= 0 && s.FailAfter-- == 0)
            error = GL_OUT_OF_MEMORY;
        if (error == GL_NO_ERROR && invalidate)
            mapped[b] = s.Gl.MapBufferRange(Targets[b], 0, static_cast<GLsizeiptr>(bytes[b]),
                                            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        else if (error == GL_NO_ERROR)
            mapped[b] = s.Gl.MapBuffer(Targets[b], GL_WRITE_ONLY);
        ok = error == GL_NO_ERROR && mapped[b] != nullptr;
    }
    if (ok)
        FillFrameArrays(
            plot, f,
            {static_cast<float *>(mapped[PositionBuffer]),
             static_cast<float *>(mapped[ColourBuffer]), static_cast<float *>(mapped[NormalBuffer]),
             static_cast<uint32_t *>(mapped[FaceBuffer]),
             static_cast<uint32_t *>(mapped[LineBuffer]), keep[FaceBuffer], keep[LineBuffer]});
    for (int b = 0; b < Buffers; ++b) {
        if (mapped[b] == nullptr)
            continue;
        s.Gl.BindBuffer(Targets[b], s.Names[b]);
        // Storage lost while mapped (a mode switch, say) leaves the contents undefined.
        ok = s.Gl.UnmapBuffer(Targets[b]) == GL_TRUE && ok;
    }
    if (!ok) {
        ReleaseBuffers(s);
        return false;
    }
    if (strips)
        s.Strips = {true, plot.Xsegs, plot.Ysegs};
    if (f.Wires)
        s.Lines = {true, plot.Xsegs, plot.Ysegs};
    return true;
}

// Sends a computed frame: from the bound buffers (offsets) or from the arrays' memory.
void Submit(State &s, const FrameArrays &f, bool buffers) {
    Entry gl = s.Gl;
    if (!s.AllowMultiDraw)
        gl.MultiDrawElements = nullptr, gl.MultiDrawArrays = nullptr;
    // Where each array starts: an offset in its bound buffer, or the memory itself.
    auto source = [&](BufferName name, const void *data) -> const void * {
        if (!buffers)
            return data;
        s.Gl.BindBuffer(GL_ARRAY_BUFFER, s.Names[name]);
        return nullptr;
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, source(PositionBuffer, f.Positions));
    if (f.HasColours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, source(ColourBuffer, f.ColourArray));
    }
    if (f.HasNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, source(NormalBuffer, f.NormalArray));
    }
    if (f.Faces) {
        if (buffers)
            s.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Names[FaceBuffer]);
        const void *start = buffers ? nullptr : f.FaceIndices;
        // The cells as one list of triangles: one call whatever their number.
        if (f.FaceMode == Primitive::TriangleStrip)
            DrawIndexed(gl, GL_TRIANGLES, 1, f.FacePrimitives * f.IndicesPerFace, start);
        else
            DrawIndexed(gl, static_cast<GLenum>(f.FaceMode), f.FacePrimitives, f.IndicesPerFace,
                        start);
    }
    if (f.Wires) {
        glColor3fv(WireGrey);
        DrawRuns(gl, f.XLines, f.VerticesPerXLine);
        if (buffers)
            s.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Names[LineBuffer]);
        DrawIndexed(gl, GL_LINE_STRIP, f.YLines, f.IndicesPerYLine,
                    buffers ? nullptr : f.YLineIndices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (buffers) {
        // The storage stays: the next frame of the same key draws it again.
        s.Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        s.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // A draw with the colour (normal) array leaves the current colour (normal) undefined:
    // it becomes the last vertex's, as the same vertices sent one by one leave it.
    if (f.HasCurrentAtEnd && f.HasColours)
        glColor3fv(f.CurrentAtEnd.Colour);
    if (f.HasCurrentAtEnd && f.HasNormals)
        glNormal3fv(f.CurrentAtEnd.Normal);
}

void DrawFrame(const PlotState &plot, bool cells) {
    State &s = TheState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3fv(FrameWhite);
    FrameArrays f = PlanFrameArrays(plot, cells);
    if (f.Vertices == 0) // neither faces nor wires: the clear alone
        return;
    if (s.Path == ArrayPath::BufferObjects && s.AllowBuffers) {
        const FrameKey key = FrameKeyOf(plot, cells);
        if (s.HasFrame && SameFrame(s.Key, key)) {
            Submit(s, s.Frame, true);
            return;
        }
        s.HasFrame = false;
        if (FillBuffers(s, plot, f)) {
            s.HasFrame = true, s.Key = key, s.Frame = f;
            Submit(s, f, true);
            return;
        }
    }
    Submit(s, KeptFrameArrays(plot, cells), false);
}

} // namespace

void ChooseArrayPath() {
    State &s = TheState();
    s.Gl = Entry{};
    const int version = GLVersion();
    if (version >= 14) {
        s.Gl.MultiDrawElements =
            Lookup<PFNGLMULTIDRAWELEMENTSPROC>("glMultiDrawElements", "glMultiDrawElementsEXT");
        s.Gl.MultiDrawArrays =
            Lookup<PFNGLMULTIDRAWARRAYSPROC>("glMultiDrawArrays", "glMultiDrawArraysEXT");
    } else if (HasExtension("GL_EXT_multi_draw_arrays")) {
        s.Gl.MultiDrawElements =
            Lookup<PFNGLMULTIDRAWELEMENTSPROC>("glMultiDrawElementsEXT", nullptr);
        s.Gl.MultiDrawArrays = Lookup<PFNGLMULTIDRAWARRAYSPROC>("glMultiDrawArraysEXT", nullptr);
    }
    const bool core = version >= 15;
    if (core || HasExtension("GL_ARB_vertex_buffer_object")) {
        s.Gl.GenBuffers = Lookup<PFNGLGENBUFFERSPROC>(core ? "glGenBuffers" : "glGenBuffersARB",
                                                      core ? "glGenBuffersARB" : nullptr);
        s.Gl.BindBuffer = Lookup<PFNGLBINDBUFFERPROC>(core ? "glBindBuffer" : "glBindBufferARB",
                                                      core ? "glBindBufferARB" : nullptr);
        s.Gl.BufferData = Lookup<PFNGLBUFFERDATAPROC>(core ? "glBufferData" : "glBufferDataARB",
                                                      core ? "glBufferDataARB" : nullptr);
        s.Gl.MapBuffer = Lookup<PFNGLMAPBUFFERPROC>(core ? "glMapBuffer" : "glMapBufferARB",
                                                    core ? "glMapBufferARB" : nullptr);
        s.Gl.UnmapBuffer = Lookup<PFNGLUNMAPBUFFERPROC>(core ? "glUnmapBuffer" : "glUnmapBufferARB",
                                                        core ? "glUnmapBufferARB" : nullptr);
    }
    if (version >= 30 || HasExtension("GL_ARB_map_buffer_range"))
        s.Gl.MapBufferRange = Lookup<PFNGLMAPBUFFERRANGEPROC>("glMapBufferRange", nullptr);
    const bool buffers = s.Gl.GenBuffers != nullptr && s.Gl.BindBuffer != nullptr &&
                         s.Gl.BufferData != nullptr && s.Gl.MapBuffer != nullptr &&
                         s.Gl.UnmapBuffer != nullptr;
    s.Path = buffers ? ArrayPath::BufferObjects : ArrayPath::ClientArrays;
    if (buffers)
        s.Gl.GenBuffers(Buffers, s.Names);
    for (size_t &size : s.Sizes)
        size = 0;
    s.HasFrame = false;
    s.Strips = {}, s.Lines = {};
}

ArrayPath CurrentArrayPath() {
    return TheState().Path;
}

bool MultiDrawAvailable() {
    return TheState().Gl.MultiDrawElements != nullptr;
}

void LimitArrayPath(bool buffers, bool multiDraw, bool mapRange) {
    TheState().AllowBuffers = buffers;
    TheState().AllowMultiDraw = multiDraw;
    TheState().AllowMapRange = mapRange;
}

void FailBufferUpload(int skip) {
    TheState().FailAfter = skip;
}

void DrawStrips(const PlotState &plot) {
    DrawFrame(plot, false);
}

void DrawCells(const PlotState &plot) {
    DrawFrame(plot, true);
}

} // namespace morlaine
