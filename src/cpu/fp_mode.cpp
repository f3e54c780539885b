#include "cpu/fp_mode.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#include <xmmintrin.h>
#endif

namespace morlaine::cpu {

#if defined(__x86_64__) || defined(__i386__)
namespace {
// x87: all six exceptions masked, 64-bit mantissa, round to nearest.
constexpr fpu_control_t X87Mode = 0x133F;
constexpr unsigned SseMasks = 0x1F80; // MXCSR exception mask bits
} // namespace
#endif

void SetFloatingPointMode() {
    // The default environment masks every exception and rounds to nearest, in SSE without
    // flush-to-zero; then the x87 unit gets the run's control word.
    std::fesetenv(FE_DFL_ENV);
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t cw = X87Mode;
    _FPU_SETCW(cw);
#elif defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
}

bool FloatingPointExceptionsMasked() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t cw = 0;
    _FPU_GETCW(cw);
    return (cw & 0x3F) == 0x3F && (_mm_getcsr() & SseMasks) == SseMasks;
#elif defined(__GLIBC__)
    return fegetexcept() == 0;
#else
    return true;
#endif
}

} // namespace morlaine::cpu
