#include "render/array_path.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace morlaine {
namespace {

// Primitives of one kind in one frame at most: the cells of the largest grid.
constexpr size_t MaxDraws = size_t(MaxSegs) * MaxSegs;

enum BufferName { PositionBuffer, ColourBuffer, NormalBuffer, FaceBuffer, LineBuffer, Buffers };

// The entry points beyond OpenGL 1.1, as the context gives them.
struct Entry {
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLMULTIDRAWELEMENTSPROC MultiDrawElements = nullptr;
    PFNGLMULTIDRAWARRAYSPROC MultiDrawArrays = nullptr;
};

struct State {
    ArrayPath Path = ArrayPath::ClientArrays;
    Entry Gl;
    GLuint Names[Buffers] = {};
    bool AllowBuffers = true, AllowMultiDraw = true;
    int FailAfter = -1;
};

State &TheState() {
    static State state;
    return state;
}

// The tables of one multi-draw: every primitive's index count and where its indices start.
struct DrawTables {
    std::unique_ptr<GLsizei[]> Counts{new GLsizei[MaxDraws]};
    std::unique_ptr<const void *[]> Starts { new const void *[MaxDraws] };
    GLint Firsts[GridSize] = {};
};

DrawTables &TheTables() {
    static const std::unique_ptr<DrawTables> tables = std::make_unique<DrawTables>();
    return *tables;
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

const void *At(const void *base, size_t bytes) {
    return reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(base) + bytes);
}

// Primitives of `count` indices each, the k-th starting k * count indices after `start`
// (a pointer, or an offset in the bound element buffer).
void DrawIndexed(const Entry &gl, GLenum mode, int32_t draws, int32_t count, const void *start) {
    if (draws <= 0 || count <= 0)
        return;
    const size_t stride = size_t(count) * sizeof(uint32_t);
    if (gl.MultiDrawElements != nullptr) {
        DrawTables &t = TheTables();
        std::fill_n(t.Counts.get(), draws, count);
        for (int32_t k = 0; k < draws; ++k)
            t.Starts[k] = At(start, size_t(k) * stride);
        gl.MultiDrawElements(mode, t.Counts.get(), GL_UNSIGNED_INT, t.Starts.get(), draws);
        return;
    }
    for (int32_t k = 0; k < draws; ++k)
        glDrawElements(mode, count, GL_UNSIGNED_INT, At(start, size_t(k) * stride));
}

// Line strips of `count` vertices each, the i-th from vertex i * count.
void DrawRuns(const Entry &gl, int32_t draws, int32_t count) {
    if (draws <= 0 || count <= 0)
        return;
    if (gl.MultiDrawArrays != nullptr) {
        DrawTables &t = TheTables();
        std::fill_n(t.Counts.get(), draws, count);
        for (int32_t i = 0; i < draws; ++i)
            t.Firsts[i] = i * count;
        gl.MultiDrawArrays(GL_LINE_STRIP, t.Firsts, t.Counts.get(), draws);
        return;
    }
    for (int32_t i = 0; i < draws; ++i)
        glDrawArrays(GL_LINE_STRIP, i * count, count);
}

// The vertex the frame sends last, or -1 when it sends none.
int64_t LastVertex(const FrameArrays &f) {
    if (f.Vertices == 0)
        return -1;
    if (f.Wires && f.YLines > 0 && f.YLineCount > 0)
        return f.YLineIndices[size_t(f.YLines) * size_t(f.YLineCount) - 1];
    if (f.Faces && f.FaceDraws > 0 && f.FaceCount > 0)
        return f.FaceIndices[size_t(f.FaceDraws) * size_t(f.FaceCount) - 1];
    return -1;
}

void ReleaseBuffers(State &s) {
    const GLenum targets[Buffers] = {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_ARRAY_BUFFER,
                                     GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER};
    for (int b = 0; b < Buffers; ++b) {
        s.Gl.BindBuffer(targets[b], s.Names[b]);
        s.Gl.BufferData(targets[b], 0, nullptr, GL_STREAM_DRAW);
    }
    s.Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    s.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Fills the frame's buffers; false, with every buffer released and unbound, when one cannot
// be had.
bool UploadBuffers(State &s, const FrameArrays &f) {
    // Errors left by earlier calls are not this upload's (a bounded drain: a lost context
    // may keep reporting).
    for (int k = 0; k < 8 && glGetError() != GL_NO_ERROR; ++k) {
    }
    const size_t vertexBytes = size_t(f.Vertices) * 3 * sizeof(float);
    const size_t faceBytes =
        f.Faces ? size_t(f.FaceDraws) * size_t(f.FaceCount) * sizeof(uint32_t) : 0;
    const size_t lineBytes =
        f.Wires ? size_t(f.YLines) * size_t(f.YLineCount) * sizeof(uint32_t) : 0;
    struct Upload {
        BufferName name;
        GLenum target;
        size_t bytes;
        const void *data;
    };
    const Upload uploads[] = {
        {PositionBuffer, GL_ARRAY_BUFFER, vertexBytes, f.Positions},
        {ColourBuffer, GL_ARRAY_BUFFER, f.ColourArray ? vertexBytes : 0, f.ColourArray},
        {NormalBuffer, GL_ARRAY_BUFFER, f.NormalArray ? vertexBytes : 0, f.NormalArray},
        {FaceBuffer, GL_ELEMENT_ARRAY_BUFFER, faceBytes, f.FaceIndices},
        {LineBuffer, GL_ELEMENT_ARRAY_BUFFER, lineBytes, f.YLineIndices},
    };
    for (const Upload &u : uploads) {
        if (u.bytes == 0)
            continue;
        s.Gl.BindBuffer(u.target, s.Names[u.name]);
        s.Gl.BufferData(u.target, static_cast<GLsizeiptr>(u.bytes), u.data, GL_STREAM_DRAW);
        GLenum error = glGetError();
        if (s.FailAfter >= 0 && s.FailAfter-- == 0)
            error = GL_OUT_OF_MEMORY;
        if (error != GL_NO_ERROR) {
            ReleaseBuffers(s);
            return false;
        }
    }
    return true;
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
    }
    const bool buffers =
        s.Gl.GenBuffers != nullptr && s.Gl.BindBuffer != nullptr && s.Gl.BufferData != nullptr;
    s.Path = buffers ? ArrayPath::BufferObjects : ArrayPath::ClientArrays;
    if (buffers)
        s.Gl.GenBuffers(Buffers, s.Names);
}

ArrayPath CurrentArrayPath() {
    return TheState().Path;
}

bool MultiDrawAvailable() {
    return TheState().Gl.MultiDrawElements != nullptr;
}

void LimitArrayPath(bool buffers, bool multiDraw) {
    TheState().AllowBuffers = buffers;
    TheState().AllowMultiDraw = multiDraw;
}

void FailBufferUpload(int skip) {
    TheState().FailAfter = skip;
}

void DrawFrameArrays(const FrameArrays &f) {
    State &s = TheState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    if (f.Vertices == 0) {
        if (f.Wires)
            glColor3f(0.5f, 0.5f, 0.5f);
        return;
    }
    const bool buffers =
        s.Path == ArrayPath::BufferObjects && s.AllowBuffers && UploadBuffers(s, f);
    Entry gl = s.Gl;
    if (!s.AllowMultiDraw)
        gl.MultiDrawElements = nullptr, gl.MultiDrawArrays = nullptr;
    // Where each array starts: an offset in its bound buffer, or the scratch itself.
    auto source = [&](BufferName name, const void *data) -> const void * {
        if (!buffers)
            return data;
        s.Gl.BindBuffer(GL_ARRAY_BUFFER, s.Names[name]);
        return nullptr;
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, source(PositionBuffer, f.Positions));
    if (f.ColourArray != nullptr) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, source(ColourBuffer, f.ColourArray));
    }
    if (f.NormalArray != nullptr) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, source(NormalBuffer, f.NormalArray));
    }
    if (f.Faces) {
        if (buffers)
            s.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Names[FaceBuffer]);
        DrawIndexed(gl, static_cast<GLenum>(f.FaceMode), f.FaceDraws, f.FaceCount,
                    buffers ? nullptr : f.FaceIndices);
    }
    if (f.Wires) {
        glColor3f(0.5f, 0.5f, 0.5f);
        DrawRuns(gl, f.XLines, f.XLineCount);
        if (buffers)
            s.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Names[LineBuffer]);
        DrawIndexed(gl, GL_LINE_STRIP, f.YLines, f.YLineCount, buffers ? nullptr : f.YLineIndices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (buffers)
        ReleaseBuffers(s); // nothing of the frame is kept for the next
    // A draw with the colour (normal) array leaves the current colour (normal) undefined:
    // it becomes the last vertex's, as the same vertices sent one by one leave it.
    const int64_t last = LastVertex(f);
    if (last >= 0) {
        const size_t k = size_t(last) * 3;
        if (f.ColourArray != nullptr)
            glColor3fv(f.ColourArray + k);
        if (f.NormalArray != nullptr)
            glNormal3fv(f.NormalArray + k);
    }
}

void DrawStrips(const PlotState &plot) {
    DrawFrameArrays(ComputeFrameArrays(plot, false));
}

void DrawCells(const PlotState &plot) {
    DrawFrameArrays(ComputeFrameArrays(plot, true));
}

} // namespace morlaine
