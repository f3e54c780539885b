// The instruction set of the program's vector code, decided once, here: at first use, the
// best set the processor runs (AVX-512F, AVX2 with FMA, or SSE2, which every x86-64 has); the
// portable build (MORLAINE_PORTABLE, the default off x86-64) has Portable alone. Whatever has
// a version per set asks CurrentIsa: the maths kernel (engine/math_kernel.h) and the loops
// written with MORLAINE_VECTOR_VERSIONS below. UseIsa switches every one of them to another
// set the processor runs, so that the tests run every version on a machine that has it.
//
// The versions of a function must give the same bits: such code uses only exactly rounded
// operations and is compiled without contraction into fused multiply-adds
// (-ffp-contract=off).
#pragma once

namespace morlaine::cpu {

// Sse2, Avx2 and Avx512 are x86-64 vector widths; Portable is code for the compiler's target
// alone, which every processor runs (the only set of the portable build; on x86-64 the
// vector loops run their baseline version for it, the maths kernel SLEEF's scalar functions).
enum class Isa { Sse2 = 0, Avx2 = 1, Avx512 = 2, Portable = 3 };
inline constexpr Isa EveryIsa[] = {Isa::Portable, Isa::Sse2, Isa::Avx2, Isa::Avx512};

// The set in use: BestIsa until UseIsa chooses another.
Isa CurrentIsa();
// The best set this processor runs.
Isa BestIsa();
// Whether this processor (and this build) runs the set.
bool Supports(Isa isa);
// Switches all vector code to another set the processor runs. Not thread-safe: call only
// while no vector code runs. Returns false, changing nothing, when the processor lacks it.
bool UseIsa(Isa isa);
const char *IsaName(Isa isa);

} // namespace morlaine::cpu

// Defines NAME(args...), which runs BODY(args...) compiled for the set in use. BODY is an
// inline function marked [[gnu::always_inline]]: each version is a copy of it compiled for
// its set, and what BODY inlines is compiled with it. A call costs a switch over CurrentIsa;
// give a version whole columns or blocks, not single points.
#if defined(MORLAINE_PORTABLE)
#define MORLAINE_VECTOR_VERSIONS(NAME, BODY)                                                       \
    template <class... Args> inline decltype(auto) NAME(Args &&...args) {                          \
        return BODY(static_cast<Args &&>(args)...);                                                \
    }
#else
#define MORLAINE_VECTOR_VERSIONS(NAME, BODY)                                                       \
    template <class... Args>                                                                       \
    __attribute__((target("avx512f"))) decltype(auto) NAME##Avx512(Args &&...args) {               \
        return BODY(static_cast<Args &&>(args)...);                                                \
    }                                                                                              \
    template <class... Args>                                                                       \
    __attribute__((target("avx2,fma"))) decltype(auto) NAME##Avx2(Args &&...args) {                \
        return BODY(static_cast<Args &&>(args)...);                                                \
    }                                                                                              \
    template <class... Args> decltype(auto) NAME##Baseline(Args &&...args) {                       \
        return BODY(static_cast<Args &&>(args)...);                                                \
    }                                                                                              \
    template <class... Args> inline decltype(auto) NAME(Args &&...args) {                          \
        switch (::morlaine::cpu::CurrentIsa()) {                                                   \
        case ::morlaine::cpu::Isa::Avx512:                                                         \
            return NAME##Avx512(static_cast<Args &&>(args)...);                                    \
        case ::morlaine::cpu::Isa::Avx2:                                                           \
            return NAME##Avx2(static_cast<Args &&>(args)...);                                      \
        case ::morlaine::cpu::Isa::Sse2:                                                           \
        case ::morlaine::cpu::Isa::Portable:                                                       \
            break;                                                                                 \
        }                                                                                          \
        return NAME##Baseline(static_cast<Args &&>(args)...);                                      \
    }
#endif
