#include "input/drag_handlers.h"

#include "engine/eval.h"
#include "platform/pointer.h"

#include <cmath>

namespace morlaine {

namespace {

constexpr std::string_view FieldNames[NumericFieldCount] = {
    "XminEdit",   "XmaxEdit", "YminEdit", "YmaxEdit", "ZminEdit", "ZmaxEdit",
    "ZscaleEdit", "XnbrSegs", "YnbrSegs", "UEdit",    "VEdit",    "WEdit",
    "TEdit",      "AEdit",    "BEdit",    "CEdit",    "DEdit",
};

} // namespace

std::string_view NumericFieldName(NumericField field) {
    return FieldNames[static_cast<int>(field)];
}

bool NumericFieldByName(std::string_view name, NumericField &field) {
    for (int i = 0; i < NumericFieldCount; ++i) {
        if (FieldNames[i] == name) {
            field = static_cast<NumericField>(i);
            return true;
        }
    }
    return false;
}

bool DragButtonOf(Qt::MouseButton button, uint8_t &dragButton) {
    switch (button) {
    case Qt::LeftButton:
        dragButton = 0;
        return true;
    case Qt::RightButton:
        dragButton = 1;
        return true;
    case Qt::MiddleButton:
        dragButton = 2;
        return true;
    default:
        return false;
    }
}

void TDragHandlers::BeginDrag(QWidget *window) {
    Last = {};
    PointerWarp.Start(window);
}

// ---------------------------------------------------------------------------------------
// View orbit and zoom

void TDragHandlers::SetupGLMouseDown(QWidget *view, Qt::MouseButton button) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    Plot.DragButton = dragButton;
    Plot.PressViewRotZ = Plot.ViewRotZ;
    Plot.PressViewRotX = Plot.ViewRotX;
    Plot.PressViewDist = Plot.ViewDist;
    BeginDrag(view);
}

void TDragHandlers::SetupGLMouseMove(QWidget *view) {
    int32_t dx = 0;
    int32_t dy = 0;
    if (!PointerWarp.GetDelta(dx, dy)) {
        return;
    }
    // The position just read is the newest: moves still queued for the view are stale.
    platform::DropQueuedPointerMoves(view);
    if (Last.Any && dx == Last.Dx && dy == Last.Dy) {
        return;
    }
    Last = {true, dx, dy};

    const double fdx = dx;
    const double fdy = dy;
    switch (Plot.DragButton) {
    case 0:
        Plot.ViewRotZ = Plot.PressViewRotZ - fdx / 5;
        Plot.ViewRotX = Plot.PressViewRotX - fdy / 5;
        break;
    case 1:
        Plot.ViewDist = Plot.PressViewDist + fdy / 10;
        break;
    default:
        break;
    }
    Host.SetupCamera();
    Host.Redraw();
}

void TDragHandlers::SetupGLMouseUp(Qt::MouseButton button) {
    uint8_t dragButton = 0;
    if (DragButtonOf(button, dragButton)) {
        PointerWarp.Stop();
    }
}

// ---------------------------------------------------------------------------------------
// Value scrubbing

void TDragHandlers::EditMouseDown(QWidget *sender, Qt::MouseButton button) {
    uint8_t dragButton = 0;
    NumericField field{};
    if (!DragButtonOf(button, dragButton) || !Host.FieldOf(sender, field)) {
        return;
    }
    Plot.ScrubIsCount = field == NumericField::XnbrSegs || field == NumericField::YnbrSegs;
    double start = 0.0;
    ScrubStartValue = Host.ReadNumber(Host.FieldText(sender), start) ? start : 1.0;
    BeginDrag(sender);
}

void TDragHandlers::EditMouseMove(QWidget *sender) {
    NumericField field{};
    const bool isField = Host.FieldOf(sender, field);
    if (isField) {
        platform::DropQueuedPointerMoves(sender);
    }
    // A start of zero or not a number steps by 1.
    const double start = ScrubStartValue;
    const double step = (start != 0.0 && !std::isnan(start)) ? std::fabs(start) : 1.0;

    int32_t dx = 0;
    int32_t dy = 0;
    if (!PointerWarp.GetDelta(dx, dy) || !isField) {
        return;
    }
    // A move that finds the pointer where the last handled one did is stale. A sideways
    // move is not: it leaves the value as it is but is handled like any other, rewriting
    // the text and, with "Dynamic change", resampling (a formula using rnd draws anew).
    if (Last.Any && dx == Last.Dx && dy == Last.Dy) {
        return;
    }
    Last = {true, dx, dy};

    // Only the vertical travel counts, in extended precision, stored as a double: the
    // 80-bit product decides the last bit, and so the third decimal shown when the value
    // lies on a half. The one travel whose exact result is 0, 1000 pixels towards zero,
    // gives 0 exactly: the rounded product would leave the start times 2^-64 there, and
    // Zscale would never quite reach 0.
    double v = 0.0;
    if (!(start != 0.0 && std::isfinite(start) && dy == (start > 0.0 ? 1000 : -1000))) {
        v = static_cast<double>(start - static_cast<long double>(dy) * step * 0.001L);
    }
    ApplyScrub(sender, field, v);
    if (Plot.DynamicChange) {
        Host.RepaintField(sender);
        Host.ComputeSurface();
    }
}

namespace {

// The other bound moved by a fraction of its magnitude: other + |other| * signedFraction.
double StepFrom(double other, double signedFraction) {
    return other + std::fabs(other) * signedFraction;
}

void SetParameter(double &param, int32_t slot, double v) {
    param = v;
    SetVariable(slot, v);
}

} // namespace

void TDragHandlers::ApplyScrub(QWidget *sender, NumericField field, double v) {
    PlotState &p = Plot;
    switch (field) {
    case NumericField::XminEdit:
        if (v > p.Xmax) {
            v = StepFrom(p.Xmax, -0.1);
        }
        p.Xmin = v;
        break;
    case NumericField::XmaxEdit:
        if (!(v >= p.Xmin)) {
            v = StepFrom(p.Xmin, 0.1);
        }
        p.Xmax = v;
        break;
    case NumericField::YminEdit:
        if (v > p.Ymax) {
            v = StepFrom(p.Ymax, -0.1);
        }
        p.Ymin = v;
        break;
    case NumericField::YmaxEdit:
        if (!(v >= p.Ymin)) {
            v = StepFrom(p.Ymin, 0.1);
        }
        p.Ymax = v;
        break;
    case NumericField::ZminEdit:
        if (v > p.Zmax) {
            v = StepFrom(p.Zmax, -0.01);
        }
        p.Zmin = v;
        break;
    case NumericField::ZmaxEdit:
        if (!(v >= p.Zmin)) {
            v = StepFrom(p.Zmin, 0.01);
        }
        p.Zmax = v;
        break;
    case NumericField::ZscaleEdit:
        if (!(v >= 0)) {
            v = 0;
        }
        p.Zscale = v;
        break;
    case NumericField::XnbrSegs:
        p.Xsegs = SegmentCount(v);
        break;
    case NumericField::YnbrSegs:
        p.Ysegs = SegmentCount(v);
        break;
    case NumericField::TEdit:
        SetParameter(p.ParamT, SlotT, v);
        break;
    case NumericField::UEdit:
        SetParameter(p.ParamU, SlotU, v);
        break;
    case NumericField::VEdit:
        SetParameter(p.ParamV, SlotV, v);
        break;
    case NumericField::WEdit:
        SetParameter(p.ParamW, SlotW, v);
        break;
    case NumericField::AEdit:
        SetParameter(p.ParamA, p.VarA, v);
        break;
    case NumericField::BEdit:
        SetParameter(p.ParamB, p.VarB, v);
        break;
    case NumericField::CEdit:
        SetParameter(p.ParamC, p.VarC, v);
        break;
    case NumericField::DEdit:
        SetParameter(p.ParamD, p.VarD, v);
        break;
    }
    // The text shows the value the plot state now holds.
    if (field == NumericField::XnbrSegs) {
        Host.SetFieldText(sender, Host.FormatCount(p.Xsegs));
    } else if (field == NumericField::YnbrSegs) {
        Host.SetFieldText(sender, Host.FormatCount(p.Ysegs));
    } else {
        Host.SetFieldText(sender, Host.FormatReal(v));
    }
}

void TDragHandlers::EditMouseUp(Qt::MouseButton button) {
    uint8_t dragButton = 0;
    if (!DragButtonOf(button, dragButton)) {
        return;
    }
    PointerWarp.Stop();
    Host.ComputeSurface();
}

} // namespace morlaine
