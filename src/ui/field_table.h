// The seventeen numeric fields of the main window: which plot value each shows and sets,
// the formula variable that holds the same value, and the kind of number. The rows are in
// the order RefreshFields writes them. Pure functions over the plot state; no widgets.
#pragma once

#include "plot/plot_state.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morlaine {

enum class FieldKind : uint8_t {
    Real,      // a plot value with no formula variable (Xmin .. Zscale)
    Count,     // a segment count, 10..1023
    Parameter, // a parameter, also held in its formula variable
};

struct FieldRow {
    const char *Name;    // object name of the field in the window
    const char *Caption; // its label
    FieldKind Kind;
    double PlotState::*Real;       // Real and Parameter rows
    int32_t PlotState::*Count;     // Count rows
    int32_t FixedSlot;             // the variable slot of T, U, V, W; else -1
    int32_t PlotState::*SlotField; // the plot field keeping the slot of A .. D
};

namespace detail {
constexpr FieldRow RealRow(const char *name, const char *caption, double PlotState::*value) {
    return {name, caption, FieldKind::Real, value, nullptr, -1, nullptr};
}
constexpr FieldRow CountRow(const char *name, const char *caption, int32_t PlotState::*value) {
    return {name, caption, FieldKind::Count, nullptr, value, -1, nullptr};
}
constexpr FieldRow ParamRow(const char *name, const char *caption, double PlotState::*value,
                            int32_t slot) {
    return {name, caption, FieldKind::Parameter, value, nullptr, slot, nullptr};
}
constexpr FieldRow ParamRow(const char *name, const char *caption, double PlotState::*value,
                            int32_t PlotState::*slotField) {
    return {name, caption, FieldKind::Parameter, value, nullptr, -1, slotField};
}
} // namespace detail

inline constexpr std::array<FieldRow, 17> FieldTable{{
    detail::RealRow("XmaxEdit", "Xmax", &PlotState::Xmax),
    detail::RealRow("YmaxEdit", "Ymax", &PlotState::Ymax),
    detail::RealRow("ZmaxEdit", "Zmax", &PlotState::Zmax),
    detail::RealRow("XminEdit", "Xmin", &PlotState::Xmin),
    detail::RealRow("YminEdit", "Ymin", &PlotState::Ymin),
    detail::RealRow("ZminEdit", "Zmin", &PlotState::Zmin),
    detail::CountRow("XnbrSegs", "XnbrSegs", &PlotState::Xsegs),
    detail::CountRow("YnbrSegs", "YnbrSegs", &PlotState::Ysegs),
    detail::RealRow("ZscaleEdit", "Zscale", &PlotState::Zscale),
    detail::ParamRow("TEdit", "T", &PlotState::ParamT, SlotT),
    detail::ParamRow("UEdit", "U", &PlotState::ParamU, SlotU),
    detail::ParamRow("VEdit", "V", &PlotState::ParamV, SlotV),
    detail::ParamRow("WEdit", "W", &PlotState::ParamW, SlotW),
    detail::ParamRow("AEdit", "A", &PlotState::ParamA, &PlotState::VarA),
    detail::ParamRow("BEdit", "B", &PlotState::ParamB, &PlotState::VarB),
    detail::ParamRow("CEdit", "C", &PlotState::ParamC, &PlotState::VarC),
    detail::ParamRow("DEdit", "D", &PlotState::ParamD, &PlotState::VarD),
}};

// The row of a field by its object name, or nullptr.
const FieldRow *FindField(std::string_view name);

// The formula variable slot of a parameter row, -1 for the others.
int32_t FieldVariableSlot(const FieldRow &row, const PlotState &plot);

// The row's plot value as a double (a count converted).
double FieldValue(const FieldRow &row, const PlotState &plot);

// The text the field shows for the row's plot value: a count or a real in number text.
std::string FieldText(const FieldRow &row, const PlotState &plot);

// Stores an accepted value into the row's plot value: reals as they are, counts through
// SegmentCount, parameters together with their formula variable (SetVariable).
void StoreFieldValue(const FieldRow &row, PlotState &plot, double value);

// The invariants every field writer keeps: counts in 10..1023, and a Zscale that is
// negative or not a number becomes 0.
void KeepFieldInvariants(PlotState &plot);

} // namespace morlaine
