// The set-up steps of the OpenGL context by their names in the code, as names of tests.
#pragma once

#include "platform/gl_context.h"

#include <string>

namespace morlaine::test {

inline std::string GLSetupStepName(platform::GLSetupStep step) {
    switch (step) {
    case platform::GLSetupStep::ChoosePixelFormat:
        return "ChoosePixelFormat";
    case platform::GLSetupStep::SetPixelFormat:
        return "SetPixelFormat";
    case platform::GLSetupStep::CreateContext:
        return "CreateContext";
    case platform::GLSetupStep::MakeCurrent:
        return "MakeCurrent";
    }
    return "Unknown";
}

} // namespace morlaine::test
