// The plot's variables in the formula engine: the sampler's r and theta, the parameters
// A, B, C, D it adds to the engine's own table, and the start values of every parameter
// (t, u, v, w, A..D), which the parameter fields show at start-up. The engine holds only
// the names and values it is given (engine/eval.h).
#pragma once

#include "engine/eval.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace morlaine {

// The parameters' start values.
inline constexpr double StartU = 5.0;
inline constexpr double StartV = 2.0;
inline constexpr double StartW = 1.0;
inline constexpr double StartT = 0.0;
inline constexpr double StartABCD = 0.0;

// Slots of the variables that the plot adds to the engine's own.
struct PlotVariableSlots {
    int32_t R = -1, Theta = -1, A = -1, B = -1, C = -1, D = -1;
};

// The program's start-up of the engine's table after StartEngine: registers r, theta and
// the parameters A, B, C, D (in this order they take slots 9 to 14) and gives t, u, v, w,
// A..D their start values. Returns the six slots, looked up by name.
inline PlotVariableSlots StartPlotVariables() {
    PlotVariableSlots found;
    struct Added {
        std::string_view Name;
        int32_t *Slot;
    };
    const Added added[] = {
        {"r", &found.R}, {"theta", &found.Theta}, {"A", &found.A},
        {"B", &found.B}, {"C", &found.C},         {"D", &found.D},
    };
    for (const Added &a : added) {
        AddVariable(a.Name);
        *a.Slot = FindVariable(a.Name);
    }
    SetVariable(SlotT, StartT);
    SetVariable(SlotU, StartU);
    SetVariable(SlotV, StartV);
    SetVariable(SlotW, StartW);
    for (const int32_t slot : {found.A, found.B, found.C, found.D}) {
        SetVariable(slot, StartABCD);
    }
    return found;
}

} // namespace morlaine
