#include "render/frame_submission.h"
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

// The context's buffers as the kept frame's storage: each buffer's name and storage in
// bytes, and those mapped between Open and Close.
class BufferStorage final : public FrameStorage {
public:
    bool Open(const FrameArrays &plan, FrameMemory &memory) override;
    bool Close() override;
    // Unmaps every mapped buffer; false when one lost its contents.
    bool Unmap();
    // Every buffer without storage (a mapped one is unmapped by this), none bound.
    void Release();

    Entry Gl;
    GLuint Names[Buffers] = {};
    size_t Sizes[Buffers] = {};
    void *Mapped[Buffers] = {};
    bool AllowMapRange = true;
    int FailAfter = -1;
};

struct State {
    ArrayPath Path = ArrayPath::ClientArrays;
    BufferStorage Storage;
    KeptFrame Kept{Storage};
    bool AllowBuffers = true, AllowMultiDraw = true;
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

void BufferStorage::Release() {
    for (int b = 0; b < Buffers; ++b) {
        Gl.BindBuffer(Targets[b], Names[b]);
        Gl.BufferData(Targets[b], 0, nullptr, Usage);
        Sizes[b] = 0;
        Mapped[b] = nullptr;
    }
    Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Every buffer the frame writes gets new storage first (glBufferData with no data, then a
// map; or a map that invalidates the buffer): draws of earlier frames that may still read
// the old storage keep it, and the driver need not wait for them. The index buffers that
// hold the strips' faces or the lines for the frame's counts already are left as they are;
// a buffer the frame does not use gives its storage back. False, with every buffer released
// and unbound, when one cannot be had.
bool BufferStorage::Open(const FrameArrays &f, FrameMemory &memory) {
    // Errors left by earlier calls are not this frame's (a bounded drain: a lost context
    // may keep reporting).
    for (int k = 0; k < 8 && glGetError() != GL_NO_ERROR; ++k) {
    }
    const size_t bytes[Buffers] = {f.VertexBytes(), f.HasColours ? f.VertexBytes() : 0,
                                   f.HasNormals ? f.VertexBytes() : 0, f.FaceBytes(),
                                   f.LineBytes()};
    bool keep[Buffers] = {};
    for (void *&mapped : Mapped)
        mapped = nullptr;
    keep[FaceBuffer] = memory.KeepStripIndices && Sizes[FaceBuffer] == bytes[FaceBuffer];
    keep[LineBuffer] = memory.KeepLineIndices && Sizes[LineBuffer] == bytes[LineBuffer];
    bool ok = true;
    for (int b = 0; b < Buffers && ok; ++b) {
        if (keep[b] || (bytes[b] == 0 && Sizes[b] == 0))
            continue;
        Gl.BindBuffer(Targets[b], Names[b]);
        // Storage of the same size is given up by the map itself where the context can
        // (glMapBufferRange with GL_MAP_INVALIDATE_BUFFER_BIT): a driver still drawing from
        // it gives new storage, one that is not reuses it (a software driver's fresh
        // storage costs a page fault per page, a third of the frame).
        const bool invalidate =
            AllowMapRange && Gl.MapBufferRange != nullptr && bytes[b] == Sizes[b];
        GLenum error = GL_NO_ERROR;
        if (!invalidate) {
            Sizes[b] = 0;
            Gl.BufferData(Targets[b], static_cast<GLsizeiptr>(bytes[b]), nullptr, Usage);
            error = glGetError();
            if (error == GL_NO_ERROR)
                Sizes[b] = bytes[b];
        }
        if (bytes[b] == 0)
            continue;
        if (FailAfter >= 0 && FailAfter-- == 0)
            error = GL_OUT_OF_MEMORY;
        if (error == GL_NO_ERROR && invalidate)
            Mapped[b] = Gl.MapBufferRange(Targets[b], 0, static_cast<GLsizeiptr>(bytes[b]),
                                          GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        else if (error == GL_NO_ERROR)
            Mapped[b] = Gl.MapBuffer(Targets[b], GL_WRITE_ONLY);
        ok = error == GL_NO_ERROR && Mapped[b] != nullptr;
    }
    if (!ok) {
        Unmap();
        Release();
        return false;
    }
    memory = {static_cast<float *>(Mapped[PositionBuffer]),
              static_cast<float *>(Mapped[ColourBuffer]),
              static_cast<float *>(Mapped[NormalBuffer]),
              static_cast<uint32_t *>(Mapped[FaceBuffer]),
              static_cast<uint32_t *>(Mapped[LineBuffer]),
              keep[FaceBuffer],
              keep[LineBuffer]};
    return true;
}

bool BufferStorage::Unmap() {
    bool ok = true;
    for (int b = 0; b < Buffers; ++b) {
        if (Mapped[b] == nullptr)
            continue;
        Mapped[b] = nullptr;
        Gl.BindBuffer(Targets[b], Names[b]);
        // Storage lost while mapped (a mode switch, say) leaves the contents undefined.
        ok = Gl.UnmapBuffer(Targets[b]) == GL_TRUE && ok;
    }
    return ok;
}

bool BufferStorage::Close() {
    if (Unmap())
        return true;
    Release();
    return false;
}

// Sends a computed frame: from the bound buffers (offsets) or from the arrays' memory.
void Submit(State &s, const FrameArrays &f, bool buffers) {
    const BufferStorage &storage = s.Storage;
    Entry gl = storage.Gl;
    if (!s.AllowMultiDraw)
        gl.MultiDrawElements = nullptr, gl.MultiDrawArrays = nullptr;
    // Where each array starts: an offset in its bound buffer, or the memory itself.
    auto source = [&](BufferName name, const void *data) -> const void * {
        if (!buffers)
            return data;
        storage.Gl.BindBuffer(GL_ARRAY_BUFFER, storage.Names[name]);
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
            storage.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, storage.Names[FaceBuffer]);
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
            storage.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, storage.Names[LineBuffer]);
        DrawIndexed(gl, GL_LINE_STRIP, f.YLines, f.IndicesPerYLine,
                    buffers ? nullptr : f.YLineIndices);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (buffers) {
        // The storage stays: the next frame of the same key draws it again.
        storage.Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        storage.Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // A draw with the colour (normal) array leaves the current colour (normal) undefined:
    // it becomes the last vertex's, as the same vertices sent one by one leave it.
    if (f.HasCurrentAtEnd && f.HasColours)
        glColor3fv(f.CurrentAtEnd.Colour);
    if (f.HasCurrentAtEnd && f.HasNormals)
        glNormal3fv(f.CurrentAtEnd.Normal);
}

} // namespace

void ChooseArrayPath() {
    State &s = TheState();
    BufferStorage &storage = s.Storage;
    storage.Gl = Entry{};
    const int version = GLVersion();
    if (version >= 14) {
        storage.Gl.MultiDrawElements =
            Lookup<PFNGLMULTIDRAWELEMENTSPROC>("glMultiDrawElements", "glMultiDrawElementsEXT");
        storage.Gl.MultiDrawArrays =
            Lookup<PFNGLMULTIDRAWARRAYSPROC>("glMultiDrawArrays", "glMultiDrawArraysEXT");
    } else if (HasExtension("GL_EXT_multi_draw_arrays")) {
        storage.Gl.MultiDrawElements =
            Lookup<PFNGLMULTIDRAWELEMENTSPROC>("glMultiDrawElementsEXT", nullptr);
        storage.Gl.MultiDrawArrays =
            Lookup<PFNGLMULTIDRAWARRAYSPROC>("glMultiDrawArraysEXT", nullptr);
    }
    const bool core = version >= 15;
    if (core || HasExtension("GL_ARB_vertex_buffer_object")) {
        storage.Gl.GenBuffers = Lookup<PFNGLGENBUFFERSPROC>(
            core ? "glGenBuffers" : "glGenBuffersARB", core ? "glGenBuffersARB" : nullptr);
        storage.Gl.BindBuffer = Lookup<PFNGLBINDBUFFERPROC>(
            core ? "glBindBuffer" : "glBindBufferARB", core ? "glBindBufferARB" : nullptr);
        storage.Gl.BufferData = Lookup<PFNGLBUFFERDATAPROC>(
            core ? "glBufferData" : "glBufferDataARB", core ? "glBufferDataARB" : nullptr);
        storage.Gl.MapBuffer = Lookup<PFNGLMAPBUFFERPROC>(core ? "glMapBuffer" : "glMapBufferARB",
                                                          core ? "glMapBufferARB" : nullptr);
        storage.Gl.UnmapBuffer = Lookup<PFNGLUNMAPBUFFERPROC>(
            core ? "glUnmapBuffer" : "glUnmapBufferARB", core ? "glUnmapBufferARB" : nullptr);
    }
    if (version >= 30 || HasExtension("GL_ARB_map_buffer_range"))
        storage.Gl.MapBufferRange = Lookup<PFNGLMAPBUFFERRANGEPROC>("glMapBufferRange", nullptr);
    const bool buffers = storage.Gl.GenBuffers != nullptr && storage.Gl.BindBuffer != nullptr &&
                         storage.Gl.BufferData != nullptr && storage.Gl.MapBuffer != nullptr &&
                         storage.Gl.UnmapBuffer != nullptr;
    s.Path = buffers ? ArrayPath::BufferObjects : ArrayPath::ClientArrays;
    if (buffers)
        storage.Gl.GenBuffers(Buffers, storage.Names);
    for (size_t &size : storage.Sizes)
        size = 0;
    s.Kept.Forget();
}

ArrayPath CurrentArrayPath() {
    return TheState().Path;
}

bool MultiDrawAvailable() {
    return TheState().Storage.Gl.MultiDrawElements != nullptr;
}

void LimitArrayPath(bool buffers, bool multiDraw, bool mapRange) {
    TheState().AllowBuffers = buffers;
    TheState().AllowMultiDraw = multiDraw;
    TheState().Storage.AllowMapRange = mapRange;
}

void FailBufferUpload(int skip) {
    TheState().Storage.FailAfter = skip;
}

KeptFrame *KeptBuffers() {
    State &s = TheState();
    return s.Path == ArrayPath::BufferObjects && s.AllowBuffers ? &s.Kept : nullptr;
}

void SubmitFrame(const FrameToSubmit &frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3fv(FrameWhite);
    if (frame.Arrays.Vertices == 0) // neither faces nor wires: the clear alone
        return;
    Submit(TheState(), frame.Arrays, frame.InBuffers);
}

} // namespace morlaine
