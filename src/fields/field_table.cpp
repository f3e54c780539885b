/*
 * Reads, writes and formats plot values through the member pointers in a FieldTable row, so the
 * row functions need no code per field. A drag enters at ScrubField, which guards the value,
 * stores it through StoreFieldValue and formats the result. StoreFieldValue applies no range guard
 * itself.
 */
#include "fields/field_table.h"
#include "fields/number_text.h"

#include <algorithm>
#include <cmath>

namespace morlaine {

const FieldRow *FindField(std::string_view name) {
    for (const FieldRow &row : FieldTable) {
        if (name == row.Name)
            return &row;
    }
    return nullptr;
}

int32_t FieldVariableSlot(const FieldRow &row, const PlotState &plot) {
    if (row.Kind != FieldKind::Parameter)
        return -1;
    // A to D look their slot up in the plot on each call, so a changed assignment takes effect at
    // once.
    return row.SlotField != nullptr ? plot.*row.SlotField : row.FixedSlot;
}

double FieldValue(const FieldRow &row, const PlotState &plot) {
    return row.Kind == FieldKind::Count ? plot.*row.Count : plot.*row.Real;
}

std::string FieldText(const FieldRow &row, const PlotState &plot) {
    return row.Kind == FieldKind::Count ? FormatCount(plot.*row.Count) : FormatReal(plot.*row.Real);
}

void StoreFieldValue(const FieldRow &row, PlotState &plot, double value) {
    switch (row.Kind) {
    case FieldKind::Real:
        plot.*row.Real = value;
        break;
    case FieldKind::Count:
        plot.*row.Count = SegmentCount(value);
        break;
    case FieldKind::Parameter:
        plot.*row.Real = value;
        SetVariable(FieldVariableSlot(row, plot), value);
        break;
    }
}

std::string ScrubField(const FieldRow &row, PlotState &plot, double v) {
    switch (row.Guard) {
    case ScrubGuard::None:
        break;
    case ScrubGuard::AtMostPartner:
        // With Xmax 10 and step -0.1, dragging Xmin to 12 stores 9; a zero partner gives exactly
        // 0.
        if (const double partner = plot.*row.Partner; v > partner)
            v = partner + std::fabs(partner) * row.PartnerStep;
        break;
    case ScrubGuard::AtLeastPartner:
        // The negated test also catches a NaN v.
        if (const double partner = plot.*row.Partner; !(v >= partner))
            v = partner + std::fabs(partner) * row.PartnerStep;
        break;
    case ScrubGuard::NotNegative:
        if (!(v >= 0))
            v = 0;
        break;
    }
    StoreFieldValue(row, plot, v);
    // Formatted from the plot, not v, since SegmentCount may have changed a count.
    return FieldText(row, plot);
}

void KeepFieldInvariants(PlotState &plot) {
    plot.Xsegs = std::clamp(plot.Xsegs, MinSegs, MaxSegs);
    plot.Ysegs = std::clamp(plot.Ysegs, MinSegs, MaxSegs);
    if (!(plot.Zscale >= 0))
        plot.Zscale = 0;
}

} // namespace morlaine
