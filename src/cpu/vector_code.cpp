// The instruction set of the vector code: detected once, switched by UseIsa.
#include "cpu/vector_code.h"

#include <initializer_list>

namespace morlaine::cpu {
namespace {

// Chosen on first use (also when first used from another static initialiser).
Isa &Chosen() {
    static Isa isa = BestIsa();
    return isa;
}

} // namespace

bool Supports(Isa isa) {
    switch (isa) {
    case Isa::Portable:
        return true;
#if defined(MORLAINE_PORTABLE)
    case Isa::Sse2:
    case Isa::Avx2:
    case Isa::Avx512:
        return false;
#else
    case Isa::Avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f");
    case Isa::Avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case Isa::Sse2:
        return true;
#endif
    }
    return false;
}

Isa BestIsa() {
    for (const Isa isa : {Isa::Avx512, Isa::Avx2, Isa::Sse2}) {
        if (Supports(isa)) {
            return isa;
        }
    }
    return Isa::Portable;
}

Isa CurrentIsa() {
    return Chosen();
}

bool UseIsa(Isa isa) {
    if (!Supports(isa)) {
        return false;
    }
    Chosen() = isa;
    return true;
}

const char *IsaName(Isa isa) {
    switch (isa) {
    case Isa::Portable:
        return "portable";
    case Isa::Avx512:
        return "avx512f";
    case Isa::Avx2:
        return "avx2";
    case Isa::Sse2:
        return "sse2";
    }
    return "?";
}

} // namespace morlaine::cpu
