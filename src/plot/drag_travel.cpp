#include "plot/drag_travel.h"

#include <cmath>

namespace morlaine {

void TurnedFrom(double fromRotZ, double fromRotX, int32_t dx, int32_t dy, double &rotZ,
                double &rotX) {
    rotZ = fromRotZ - static_cast<double>(dx) / TurnPixelsPerDegree;
    rotX = fromRotX - static_cast<double>(dy) / TurnPixelsPerDegree;
}

double EyeMovedFrom(double fromDist, int32_t dy) {
    return fromDist + static_cast<double>(dy) / EyePixelsPerUnit;
}

double ScrubbedFrom(double start, int32_t dy) {
    const double step = (start != 0.0 && !std::isnan(start)) ? std::fabs(start) : 1.0;
    // The 80-bit product decides the last bit, and so the third decimal shown when the
    // value lies on a half. Towards zero by exactly one step the rounded product would
    // leave the start times 2^-64, and Zscale would never quite reach 0.
    if (start != 0.0 && std::isfinite(start) &&
        dy == (start > 0.0 ? ScrubPixelsPerStep : -ScrubPixelsPerStep)) {
        return 0.0;
    }
    constexpr long double perPixel = 1.0L / ScrubPixelsPerStep;
    return static_cast<double>(start - static_cast<long double>(dy) * step * perPixel);
}

} // namespace morlaine
