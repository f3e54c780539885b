// Floating-point mode of the whole run: every floating-point exception masked, so that
// division by zero, overflow and invalid operations give infinities and NaNs and never
// trap. Set once at start-up, before any window exists.
#pragma once

namespace morlaine::platform {

// Masks all floating-point exceptions (SSE and, on x86, the x87 unit with 64-bit
// precision and round to nearest) and clears the pending flags.
void MaskFloatingPointExceptions();

// True when no floating-point exception can trap.
bool FloatingPointExceptionsMasked();

} // namespace morlaine::platform
