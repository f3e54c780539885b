// A test suite whose tests all draw into one GLX window of Width x Height (glx_window.h),
// opened once for the suite, with the program's fixed OpenGL state and its viewport on
// the whole window. A test that needs the window asserts Opened() first.
#pragma once

#include "render/scene.h"
#include "support/glx_window.h"

#include <gtest/gtest.h>

namespace morlaine::test {

template <int Width, int Height> class GlxSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        window = new GlxWindow;
        opened = window->Open(Width, Height);
        if (opened) {
            ApplyFixedGLState();
            SetupViewport(Width, Height);
        }
    }
    static void TearDownTestSuite() {
        delete window; // the display closes with the program
        window = nullptr;
    }
    static bool Opened() { return opened; }

private:
    static inline GlxWindow *window = nullptr;
    static inline bool opened = false;
};

} // namespace morlaine::test
