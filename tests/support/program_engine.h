// The engine as the program has it after the main window's start-up: the six extra
// variables registered, u = 5, v = 2, w = 1. Shared by the engine's tests, its fuzz
// target and its benchmark, which link the engine alone.
#pragma once

#include "engine/eval.h"

namespace morlaine::test {

inline void StartProgramEngine() {
    StartEngine();
    for (const char *name : {"r", "theta", "A", "B", "C", "D"}) {
        AddVariable(name);
    }
    SetVariable(SlotU, 5.0);
    SetVariable(SlotV, 2.0);
    SetVariable(SlotW, 1.0);
}

} // namespace morlaine::test
