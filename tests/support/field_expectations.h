// The plot value and formula variable each numeric field is expected to set, written out
// here independently of the field table, for the tests of the table and of the drags.
#pragma once

#include "engine/eval.h"
#include "plot/plot_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace morlaine::test {

struct ExpectedField {
    std::string_view Field;
    double (*Value)(const PlotState &p);
    int32_t (*Slot)(const PlotState &p); // -1 for a field without a formula variable
};

constexpr int32_t NoSlot(const PlotState & /*p*/) {
    return -1;
}

inline constexpr ExpectedField ExpectedFields[] = {
    {"XminEdit", [](const PlotState &p) { return p.Xmin; }, NoSlot},
    {"XmaxEdit", [](const PlotState &p) { return p.Xmax; }, NoSlot},
    {"YminEdit", [](const PlotState &p) { return p.Ymin; }, NoSlot},
    {"YmaxEdit", [](const PlotState &p) { return p.Ymax; }, NoSlot},
    {"ZminEdit", [](const PlotState &p) { return p.Zmin; }, NoSlot},
    {"ZmaxEdit", [](const PlotState &p) { return p.Zmax; }, NoSlot},
    {"ZscaleEdit", [](const PlotState &p) { return p.Zscale; }, NoSlot},
    {"XnbrSegs", [](const PlotState &p) { return double(p.Xsegs); }, NoSlot},
    {"YnbrSegs", [](const PlotState &p) { return double(p.Ysegs); }, NoSlot},
    {"TEdit", [](const PlotState &p) { return p.ParamT; }, [](const PlotState &) { return SlotT; }},
    {"UEdit", [](const PlotState &p) { return p.ParamU; }, [](const PlotState &) { return SlotU; }},
    {"VEdit", [](const PlotState &p) { return p.ParamV; }, [](const PlotState &) { return SlotV; }},
    {"WEdit", [](const PlotState &p) { return p.ParamW; }, [](const PlotState &) { return SlotW; }},
    {"AEdit", [](const PlotState &p) { return p.ParamA; },
     [](const PlotState &p) { return p.VarA; }},
    {"BEdit", [](const PlotState &p) { return p.ParamB; },
     [](const PlotState &p) { return p.VarB; }},
    {"CEdit", [](const PlotState &p) { return p.ParamC; },
     [](const PlotState &p) { return p.VarC; }},
    {"DEdit", [](const PlotState &p) { return p.ParamD; },
     [](const PlotState &p) { return p.VarD; }},
};

// One step of a field drag: the total vertical travel since the press and what the field
// then holds.
struct DragStep {
    int32_t Dy;       // down positive
    double Value;     // value stored in the plot state
    const char *Text; // text of the field
};

inline const ExpectedField &ExpectedFor(std::string_view field) {
    for (const ExpectedField &e : ExpectedFields) {
        if (e.Field == field) {
            return e;
        }
    }
    ADD_FAILURE() << "no such field " << field;
    return ExpectedFields[0];
}
inline double ExpectedValueOf(const PlotState &p, std::string_view field) {
    return ExpectedFor(field).Value(p);
}
inline int32_t ExpectedSlotOf(const PlotState &p, std::string_view field) {
    return ExpectedFor(field).Slot(p);
}

} // namespace morlaine::test
