// What a mouse drag's travel gives, from the values at the drag's start and its total
// travel in pixels since the button went down (dx to the right, dy down). Every value is
// computed from the start, never from the last move, so moves that are dropped lose
// nothing and a pointer back at the start gives the start exactly.
#pragma once

#include <cstdint>

namespace morlaine {

// A left drag on the view turns by one degree every TurnPixelsPerDegree pixels; a right
// drag moves the eye one unit every EyePixelsPerUnit pixels. The view's keys step by the
// same travel.
inline constexpr int32_t TurnPixelsPerDegree = 5;
inline constexpr int32_t EyePixelsPerUnit = 10;
// A field drag of ScrubPixelsPerStep pixels up adds the start value's magnitude (1 from a
// start of 0 or not a number).
inline constexpr int32_t ScrubPixelsPerStep = 1000;

// The view's angles after a left drag: both lowered, rotZ by dx / 5 and rotX by dy / 5
// degrees.
void TurnedFrom(double fromRotZ, double fromRotX, int32_t dx, int32_t dy, double &rotZ,
                double &rotX);
// The eye's distance after a right drag: dy / 10 units further away.
double EyeMovedFrom(double fromDist, int32_t dy);
// A field's value after a drag from start: start - dy x step / 1000, step being |start|
// (1 for a start of 0 or not a number), computed in extended precision and stored as a
// double. The one travel whose exact result is 0, 1000 pixels towards zero from a finite
// start, gives 0 exactly.
double ScrubbedFrom(double start, int32_t dy);

} // namespace morlaine
