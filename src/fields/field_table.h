// The numeric fields of the main window, one row each: which plot value each shows and sets,
// the formula variable that holds the same value, and the kind of number. The rows are in
// the order RefreshFields writes them, and the guard a drag applies before storing. Pure
// functions over the plot state; no widgets. A new field is one row here (and its widget
// in the window's layout, named as the row).
#pragma once

#include "plot/plot_state.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morlaine {

enum class FieldKind : uint8_t {
    Real,      // a plot value with no formula variable (Xmin .. Zscale)
    Count,     // a segment count, MinSegs..MaxSegs
    Parameter, // a parameter, also held in its formula variable
};

// What a drag does to a value before it is stored: a minimum stays at or below its
// maximum, a maximum at or above its minimum, the z scale at or above 0. A count is kept in
// MinSegs..MaxSegs by SegmentCount when it is stored, a parameter is not guarded.
enum class ScrubGuard : uint8_t {
    None,
    AtMostPartner,  // if v > partner: v := partner + |partner| * PartnerStep
    AtLeastPartner, // if not (v >= partner): v := partner + |partner| * PartnerStep
    NotNegative,    // if not (v >= 0): v := 0
};

struct FieldRow {
    const char *Name;    // object name of the field in the window
    const char *Caption; // its label
    FieldKind Kind;
    double PlotState::*Real;       // Real and Parameter rows
    int32_t PlotState::*Count;     // Count rows
    int32_t FixedSlot;             // the variable slot of T, U, V, W; else -1
    int32_t PlotState::*SlotField; // the plot field keeping the slot of A .. D
    ScrubGuard Guard = ScrubGuard::None;
    double PlotState::*Partner = nullptr; // the other bound of a range row
    double PartnerStep = 0.0; // signed fraction of the partner's magnitude a guard steps by
};

namespace detail {
constexpr FieldRow RealRow(const char *name, const char *caption, double PlotState::*value,
                           ScrubGuard guard = ScrubGuard::None,
                           double PlotState::*partner = nullptr, double partnerStep = 0.0) {
    return {name, caption, FieldKind::Real, value,   nullptr,
            -1,   nullptr, guard,           partner, partnerStep};
}
// A minimum, kept at or below its maximum by stepping back fraction of its magnitude.
constexpr FieldRow MinRow(const char *name, const char *caption, double PlotState::*value,
                          double PlotState::*maximum, double fraction) {
    return RealRow(name, caption, value, ScrubGuard::AtMostPartner, maximum, -fraction);
}
// A maximum, kept at or above its minimum by stepping forward fraction of its magnitude.
constexpr FieldRow MaxRow(const char *name, const char *caption, double PlotState::*value,
                          double PlotState::*minimum, double fraction) {
    return RealRow(name, caption, value, ScrubGuard::AtLeastPartner, minimum, fraction);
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

inline constexpr std::array FieldTable{
    detail::MaxRow("XmaxEdit", "Xmax", &PlotState::Xmax, &PlotState::Xmin, 0.1),
    detail::MaxRow("YmaxEdit", "Ymax", &PlotState::Ymax, &PlotState::Ymin, 0.1),
    detail::MaxRow("ZmaxEdit", "Zmax", &PlotState::Zmax, &PlotState::Zmin, 0.01),
    detail::MinRow("XminEdit", "Xmin", &PlotState::Xmin, &PlotState::Xmax, 0.1),
    detail::MinRow("YminEdit", "Ymin", &PlotState::Ymin, &PlotState::Ymax, 0.1),
    detail::MinRow("ZminEdit", "Zmin", &PlotState::Zmin, &PlotState::Zmax, 0.01),
    detail::CountRow("XnbrSegs", "XnbrSegs", &PlotState::Xsegs),
    detail::CountRow("YnbrSegs", "YnbrSegs", &PlotState::Ysegs),
    detail::RealRow("ZscaleEdit", "Zscale", &PlotState::Zscale, ScrubGuard::NotNegative),
    detail::ParamRow("TEdit", "T", &PlotState::ParamT, SlotT),
    detail::ParamRow("UEdit", "U", &PlotState::ParamU, SlotU),
    detail::ParamRow("VEdit", "V", &PlotState::ParamV, SlotV),
    detail::ParamRow("WEdit", "W", &PlotState::ParamW, SlotW),
    detail::ParamRow("AEdit", "A", &PlotState::ParamA, &PlotState::VarA),
    detail::ParamRow("BEdit", "B", &PlotState::ParamB, &PlotState::VarB),
    detail::ParamRow("CEdit", "C", &PlotState::ParamC, &PlotState::VarC),
    detail::ParamRow("DEdit", "D", &PlotState::ParamD, &PlotState::VarD),
};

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

// A dragged value v for the row: the row's guard applied (comparing with the partner's
// value of this moment), then stored as StoreFieldValue does. Returns the text the field
// then shows, which is the value the plot state now holds.
std::string ScrubField(const FieldRow &row, PlotState &plot, double v);

// The invariants every field writer keeps: counts in MinSegs..MaxSegs, and a Zscale that is
// negative or not a number becomes 0.
void KeepFieldInvariants(PlotState &plot);

} // namespace morlaine
