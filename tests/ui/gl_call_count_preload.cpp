// Preloaded into a test program, counts the calls that send one vertex attribute at a time
// (glVertex*, glColor*, glNormal*) on their way to the real OpenGL library, frame by frame: a
// frame starts at each glClear. The program reads the counts through
// morlaine_gl_attribute_calls, found with dlsym.
#include <GL/gl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<long> frames{0};  // glClear calls since the last reset
std::atomic<long> current{0}; // attribute calls since the last glClear
std::atomic<long> most{0};    // the most attribute calls of one frame since the last reset
std::atomic<long> total{0};   // attribute calls since the last reset

void Count() {
    ++total;
    ++current;
}

// The real entry point of that name: the next definition after this library's.
template <class Fn> Fn Real(const char *name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// Since the last reset: the frames begun, the most attribute calls in one of them (the one
// under way included) and all attribute calls. With reset, starts counting afresh.
__attribute__((visibility("default"))) void
morlaine_gl_attribute_calls(long *frameCount, long *perFrameMost, long *all, int reset) {
    *frameCount = frames;
    *perFrameMost = std::max(most.load(), current.load());
    *all = total;
    if (reset != 0) {
        frames = 0;
        most = 0;
        total = 0;
        current = 0;
    }
}

__attribute__((visibility("default"))) void glClear(GLbitfield mask) {
    static const auto real = Real<decltype(&glClear)>("glClear");
    most = std::max(most.load(), current.load());
    current = 0;
    ++frames;
    real(mask);
}

// One counting definition per entry point: its name, parameter list and argument list.
#define MORLAINE_COUNTED(name, params, args)                                                       \
    __attribute__((visibility("default"))) void name params {                                      \
        static const auto real = Real<decltype(&(name))>(#name);                                   \
        Count();                                                                                   \
        real args;                                                                                 \
    }
#define MORLAINE_COUNTED2(prefix, T)                                                               \
    MORLAINE_COUNTED(prefix, (T x, T y), (x, y))                                                   \
    MORLAINE_COUNTED(prefix##v, (const T *v), (v))
#define MORLAINE_COUNTED3(prefix, T)                                                               \
    MORLAINE_COUNTED(prefix, (T x, T y, T z), (x, y, z))                                           \
    MORLAINE_COUNTED(prefix##v, (const T *v), (v))
#define MORLAINE_COUNTED4(prefix, T)                                                               \
    MORLAINE_COUNTED(prefix, (T x, T y, T z, T w), (x, y, z, w))                                   \
    MORLAINE_COUNTED(prefix##v, (const T *v), (v))

MORLAINE_COUNTED2(glVertex2d, GLdouble)
MORLAINE_COUNTED2(glVertex2f, GLfloat)
MORLAINE_COUNTED2(glVertex2i, GLint)
MORLAINE_COUNTED2(glVertex2s, GLshort)
MORLAINE_COUNTED3(glVertex3d, GLdouble)
MORLAINE_COUNTED3(glVertex3f, GLfloat)
MORLAINE_COUNTED3(glVertex3i, GLint)
MORLAINE_COUNTED3(glVertex3s, GLshort)
MORLAINE_COUNTED4(glVertex4d, GLdouble)
MORLAINE_COUNTED4(glVertex4f, GLfloat)
MORLAINE_COUNTED4(glVertex4i, GLint)
MORLAINE_COUNTED4(glVertex4s, GLshort)

MORLAINE_COUNTED3(glColor3b, GLbyte)
MORLAINE_COUNTED3(glColor3d, GLdouble)
MORLAINE_COUNTED3(glColor3f, GLfloat)
MORLAINE_COUNTED3(glColor3i, GLint)
MORLAINE_COUNTED3(glColor3s, GLshort)
MORLAINE_COUNTED3(glColor3ub, GLubyte)
MORLAINE_COUNTED3(glColor3ui, GLuint)
MORLAINE_COUNTED3(glColor3us, GLushort)
MORLAINE_COUNTED4(glColor4b, GLbyte)
MORLAINE_COUNTED4(glColor4d, GLdouble)
MORLAINE_COUNTED4(glColor4f, GLfloat)
MORLAINE_COUNTED4(glColor4i, GLint)
MORLAINE_COUNTED4(glColor4s, GLshort)
MORLAINE_COUNTED4(glColor4ub, GLubyte)
MORLAINE_COUNTED4(glColor4ui, GLuint)
MORLAINE_COUNTED4(glColor4us, GLushort)

MORLAINE_COUNTED3(glNormal3b, GLbyte)
MORLAINE_COUNTED3(glNormal3d, GLdouble)
MORLAINE_COUNTED3(glNormal3f, GLfloat)
MORLAINE_COUNTED3(glNormal3i, GLint)
MORLAINE_COUNTED3(glNormal3s, GLshort)

// Array elements sent one at a time are vertices too.
MORLAINE_COUNTED(glArrayElement, (GLint i), (i))
}
