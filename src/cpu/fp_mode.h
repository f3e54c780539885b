// The floating-point mode of the whole run: every exception masked, so that division by
// zero, overflow and invalid operations give infinities and NaNs and never trap; rounding to
// nearest; on x86 the x87 unit at 64-bit precision (control word 0x133F) and SSE without
// flush-to-zero. The evaluator, the samplers and the renderer rely on it.
//
// StartEngine sets it, as the first step of the program's start and of every test or tool
// that evaluates formulas; nothing else changes it. Worker threads take the mode of the
// thread that hands them work (cpu/workers.h), so the whole run computes under this one.
#pragma once

namespace morlaine::cpu {

// Sets the mode above on the calling thread and clears the pending exception flags.
void SetFloatingPointMode();

// True when no floating-point exception can trap.
bool FloatingPointExceptionsMasked();

} // namespace morlaine::cpu
