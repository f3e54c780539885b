// Vector maths from SLEEF, in the instruction set cpu::CurrentIsa names. Each wrapper below
// is compiled for its own instruction set (target attribute), so the library as a whole
// still runs on any x86-64: only the wrappers of the set in use are ever called. The
// portable set, the only one of the portable build (MORLAINE_PORTABLE), calls SLEEF's
// scalar functions value by value.
#include "engine/math_kernel.h"

#include "cpu/vector_code.h"

#if !defined(MORLAINE_PORTABLE)
#include <immintrin.h>
#endif
#include <sleef.h>

namespace morlaine::mathk {
namespace {

using Unary = void (*)(const double *, double *, std::size_t);
using Binary = void (*)(const double *, const double *, double *, std::size_t);

using UnaryOne = double (*)(double);
using BinaryOne = double (*)(double, double);

struct Table {
    Unary Sin, Cos, Atan, Exp, Log, Log10;
    Binary Atan2;
    // The same functions on one value: the vector call on that value with every other lane
    // zero, which is what the block form computes for a block of one point.
    UnaryOne SinOne, CosOne, AtanOne, ExpOne, LogOne, Log10One;
    BinaryOne Atan2One;
};

#if !defined(MORLAINE_PORTABLE)
// The reduction class of a sine or cosine argument (a NaN is in the last class).
inline int TrigClass(double v) {
    const double a = v < 0 ? -v : v;
    return a < 15.0 ? 0 : (a < 1e14 ? 1 : 2);
}

// SLEEF declares its wider functions only when the compiler targets their instruction
// set; they are declared here for the wrappers, which alone are compiled for it.
#define MORLAINE_DECLARE(SUFFIX, TARGET, WIDTH, VEC)                                               \
    extern "C" {                                                                                   \
    __attribute__((target(TARGET))) VEC Sleef_sind##WIDTH##_u10##SUFFIX(VEC);                      \
    __attribute__((target(TARGET))) VEC Sleef_cosd##WIDTH##_u10##SUFFIX(VEC);                      \
    __attribute__((target(TARGET))) VEC Sleef_atand##WIDTH##_u10##SUFFIX(VEC);                     \
    __attribute__((target(TARGET))) VEC Sleef_expd##WIDTH##_u10##SUFFIX(VEC);                      \
    __attribute__((target(TARGET))) VEC Sleef_logd##WIDTH##_u10##SUFFIX(VEC);                      \
    __attribute__((target(TARGET))) VEC Sleef_log10d##WIDTH##_u10##SUFFIX(VEC);                    \
    __attribute__((target(TARGET))) VEC Sleef_atan2d##WIDTH##_u35##SUFFIX(VEC, VEC);               \
    }

// A short tail is run as a whole vector padded with zeros; each lane is computed on its
// own, so the padding has no effect on the lanes kept.
#define MORLAINE_UNARY(SUFFIX, TARGET, WIDTH, LOAD, STORE, FN)                                     \
    __attribute__((target(TARGET))) void FN##SUFFIX(const double *x, double *out, std::size_t n) { \
        std::size_t i = 0;                                                                         \
        for (; i + (WIDTH) <= n; i += (WIDTH)) {                                                   \
            STORE(out + i, Sleef_##FN##d##WIDTH##_u10##SUFFIX(LOAD(x + i)));                       \
        }                                                                                          \
        if (i < n) {                                                                               \
            alignas(64) double t[WIDTH] = {};                                                      \
            __builtin_memcpy(t, x + i, (n - i) * sizeof(double));                                  \
            STORE(t, Sleef_##FN##d##WIDTH##_u10##SUFFIX(LOAD(t)));                                 \
            __builtin_memcpy(out + i, t, (n - i) * sizeof(double));                                \
        }                                                                                          \
    }

// SLEEF's sine and cosine pick their argument reduction for the whole vector: the cheap one
// when every lane is below 15 in magnitude, a wider one when every lane is below 1e14, the
// full one otherwise; the three can differ in the last bit. So that a value's result does
// not depend on its neighbours, lanes of different classes are computed apart, each with
// the others zeroed (class 0, which never changes the choice): exactly what the value
// gets alone in a block of one.
#define MORLAINE_TRIG(SUFFIX, TARGET, WIDTH, LOAD, STORE, FN)                                      \
    __attribute__((target(TARGET))) void FN##SUFFIX(const double *x, double *out, std::size_t n) { \
        std::size_t i = 0;                                                                         \
        for (; i + (WIDTH) <= n; i += (WIDTH)) {                                                   \
            if (OneTrigClass##SUFFIX(x + i)) {                                                     \
                STORE(out + i, Sleef_##FN##d##WIDTH##_u10##SUFFIX(LOAD(x + i)));                   \
            } else {                                                                               \
                FN##SUFFIX##Mixed(x + i, out + i, WIDTH);                                          \
            }                                                                                      \
        }                                                                                          \
        if (i < n) {                                                                               \
            FN##SUFFIX##Mixed(x + i, out + i, n - i);                                              \
        }                                                                                          \
    }

// m <= WIDTH values of several classes (or a short tail): each class on its own.
#define MORLAINE_TRIG_MIXED(SUFFIX, TARGET, WIDTH, LOAD, STORE, FN)                                \
    __attribute__((target(TARGET))) void FN##SUFFIX##Mixed(const double *x, double *out,           \
                                                           std::size_t m) {                        \
        int cls[WIDTH] = {};                                                                       \
        unsigned present = 0;                                                                      \
        for (std::size_t k = 0; k < m; ++k) {                                                      \
            cls[k] = TrigClass(x[k]);                                                              \
            present |= 1u << cls[k];                                                               \
        }                                                                                          \
        alignas(64) double r[WIDTH] = {};                                                          \
        for (int c = 0; c < 3; ++c) {                                                              \
            if ((present & (1u << c)) == 0) {                                                      \
                continue;                                                                          \
            }                                                                                      \
            alignas(64) double u[WIDTH] = {};                                                      \
            for (std::size_t k = 0; k < m; ++k) {                                                  \
                u[k] = cls[k] == c ? x[k] : 0.0;                                                   \
            }                                                                                      \
            STORE(u, Sleef_##FN##d##WIDTH##_u10##SUFFIX(LOAD(u)));                                 \
            for (std::size_t k = 0; k < m; ++k) {                                                  \
                r[k] = cls[k] == c ? u[k] : r[k];                                                  \
            }                                                                                      \
        }                                                                                          \
        __builtin_memcpy(out, r, m * sizeof(double));                                              \
    }

#define MORLAINE_BINARY(SUFFIX, TARGET, WIDTH, LOAD, STORE, FN)                                    \
    __attribute__((target(TARGET))) void FN##SUFFIX(const double *a, const double *b, double *out, \
                                                    std::size_t n) {                               \
        std::size_t i = 0;                                                                         \
        for (; i + (WIDTH) <= n; i += (WIDTH)) {                                                   \
            STORE(out + i, Sleef_##FN##d##WIDTH##_u35##SUFFIX(LOAD(a + i), LOAD(b + i)));          \
        }                                                                                          \
        if (i < n) {                                                                               \
            alignas(64) double ta[WIDTH] = {};                                                     \
            alignas(64) double tb[WIDTH] = {};                                                     \
            __builtin_memcpy(ta, a + i, (n - i) * sizeof(double));                                 \
            __builtin_memcpy(tb, b + i, (n - i) * sizeof(double));                                 \
            STORE(ta, Sleef_##FN##d##WIDTH##_u35##SUFFIX(LOAD(ta), LOAD(tb)));                     \
            __builtin_memcpy(out + i, ta, (n - i) * sizeof(double));                               \
        }                                                                                          \
    }

// One value: the vector lane 0 holds it and the others zero, exactly the padded vector that
// the block forms above build for a block of one point (for sine and cosine, zero lanes are
// of class 0 and never change the reduction chosen for the value), without the round trip
// through memory and the class split that a block of one pays.
#define MORLAINE_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, FN)                                       \
    __attribute__((target(TARGET))) double FN##One##SUFFIX(double x) {                             \
        return FIRST(Sleef_##FN##d##WIDTH##_u10##SUFFIX(ZEXT(_mm_set_sd(x))));                     \
    }

#define MORLAINE_BINARY_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, FN)                                \
    __attribute__((target(TARGET))) double FN##One##SUFFIX(double a, double b) {                   \
        return FIRST(                                                                              \
            Sleef_##FN##d##WIDTH##_u35##SUFFIX(ZEXT(_mm_set_sd(a)), ZEXT(_mm_set_sd(b))));         \
    }

#define MORLAINE_ISA(SUFFIX, TARGET, WIDTH, VEC, LOAD, STORE, ZEXT, FIRST)                         \
    MORLAINE_DECLARE(SUFFIX, TARGET, WIDTH, VEC)                                                   \
    MORLAINE_TRIG_MIXED(SUFFIX, TARGET, WIDTH, LOAD, STORE, sin)                                   \
    MORLAINE_TRIG_MIXED(SUFFIX, TARGET, WIDTH, LOAD, STORE, cos)                                   \
    MORLAINE_TRIG(SUFFIX, TARGET, WIDTH, LOAD, STORE, sin)                                         \
    MORLAINE_TRIG(SUFFIX, TARGET, WIDTH, LOAD, STORE, cos)                                         \
    MORLAINE_UNARY(SUFFIX, TARGET, WIDTH, LOAD, STORE, atan)                                       \
    MORLAINE_UNARY(SUFFIX, TARGET, WIDTH, LOAD, STORE, exp)                                        \
    MORLAINE_UNARY(SUFFIX, TARGET, WIDTH, LOAD, STORE, log)                                        \
    MORLAINE_UNARY(SUFFIX, TARGET, WIDTH, LOAD, STORE, log10)                                      \
    MORLAINE_BINARY(SUFFIX, TARGET, WIDTH, LOAD, STORE, atan2)                                     \
    MORLAINE_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, sin)                                          \
    MORLAINE_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, cos)                                          \
    MORLAINE_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, atan)                                         \
    MORLAINE_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, exp)                                          \
    MORLAINE_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, log)                                          \
    MORLAINE_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, log10)                                        \
    MORLAINE_BINARY_ONE(SUFFIX, TARGET, WIDTH, ZEXT, FIRST, atan2)                                 \
    constexpr Table Table_##SUFFIX = {                                                             \
        sin##SUFFIX,    cos##SUFFIX,    atan##SUFFIX,     exp##SUFFIX,     log##SUFFIX,            \
        log10##SUFFIX,  atan2##SUFFIX,  sinOne##SUFFIX,   cosOne##SUFFIX,  atanOne##SUFFIX,        \
        expOne##SUFFIX, logOne##SUFFIX, log10One##SUFFIX, atan2One##SUFFIX};

// True when the WIDTH values at x are all of one reduction class.
__attribute__((target("sse2"))) inline bool OneTrigClasssse2(const double *x) {
    const __m128d a = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_loadu_pd(x));
    const int below15 = _mm_movemask_pd(_mm_cmplt_pd(a, _mm_set1_pd(15.0)));
    const int belowMax = _mm_movemask_pd(_mm_cmplt_pd(a, _mm_set1_pd(1e14)));
    return below15 == 3 || belowMax == 0 || (below15 == 0 && belowMax == 3);
}

__attribute__((target("avx2,fma"))) inline bool OneTrigClassavx2(const double *x) {
    const __m256d a = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_loadu_pd(x));
    const int below15 = _mm256_movemask_pd(_mm256_cmp_pd(a, _mm256_set1_pd(15.0), _CMP_LT_OQ));
    const int belowMax = _mm256_movemask_pd(_mm256_cmp_pd(a, _mm256_set1_pd(1e14), _CMP_LT_OQ));
    return below15 == 15 || belowMax == 0 || (below15 == 0 && belowMax == 15);
}

__attribute__((target("avx512f"))) inline bool OneTrigClassavx512f(const double *x) {
    const __m512d a = _mm512_abs_pd(_mm512_loadu_pd(x));
    const unsigned below15 = _mm512_cmp_pd_mask(a, _mm512_set1_pd(15.0), _CMP_LT_OQ);
    const unsigned belowMax = _mm512_cmp_pd_mask(a, _mm512_set1_pd(1e14), _CMP_LT_OQ);
    return below15 == 255 || belowMax == 0 || (below15 == 0 && belowMax == 255);
}

// SSE2 is part of x86-64: the sleef.h declarations serve.
#define MORLAINE_DECLARE_NOTHING(SUFFIX, TARGET, WIDTH, VEC)
#pragma push_macro("MORLAINE_DECLARE")
#undef MORLAINE_DECLARE
#define MORLAINE_DECLARE MORLAINE_DECLARE_NOTHING
// The 128-bit value of _mm_set_sd already has zero in its upper lane.
#define MORLAINE_SAME(V) (V)
MORLAINE_ISA(sse2, "sse2", 2, __m128d, _mm_loadu_pd, _mm_storeu_pd, MORLAINE_SAME, _mm_cvtsd_f64)
#undef MORLAINE_DECLARE
#pragma pop_macro("MORLAINE_DECLARE")

MORLAINE_ISA(avx2, "avx2,fma", 4, __m256d, _mm256_loadu_pd, _mm256_storeu_pd,
             _mm256_zextpd128_pd256, _mm256_cvtsd_f64)

MORLAINE_ISA(avx512f, "avx512f", 8, __m512d, _mm512_loadu_pd, _mm512_storeu_pd,
             _mm512_zextpd128_pd512, _mm512_cvtsd_f64)

#undef MORLAINE_ISA
#undef MORLAINE_SAME
#undef MORLAINE_ONE
#undef MORLAINE_BINARY_ONE
#undef MORLAINE_BINARY
#undef MORLAINE_TRIG
#undef MORLAINE_TRIG_MIXED
#undef MORLAINE_DECLARE_NOTHING
#undef MORLAINE_DECLARE
#undef MORLAINE_UNARY

#endif // !MORLAINE_PORTABLE

// The portable set: SLEEF's scalar functions on each value, so a block gives every value
// what the scalar form gives it.
template <auto F> void EachValue(const double *x, double *out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = F(x[i]);
    }
}

template <auto F> void EachValuePair(const double *a, const double *b, double *out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = F(a[i], b[i]);
    }
}

// (sleef.h declares the scalar functions with a const-qualified result.)
template <auto F> double OneValue(double x) {
    return F(x);
}
template <auto F> double OneValuePair(double a, double b) {
    return F(a, b);
}

constexpr Table Table_portable = {
    EachValue<Sleef_sin_u10>,       EachValue<Sleef_cos_u10>,      EachValue<Sleef_atan_u10>,
    EachValue<Sleef_exp_u10>,       EachValue<Sleef_log_u10>,      EachValue<Sleef_log10_u10>,
    EachValuePair<Sleef_atan2_u35>, OneValue<Sleef_sin_u10>,       OneValue<Sleef_cos_u10>,
    OneValue<Sleef_atan_u10>,       OneValue<Sleef_exp_u10>,       OneValue<Sleef_log_u10>,
    OneValue<Sleef_log10_u10>,      OneValuePair<Sleef_atan2_u35>,
};

// The table of the instruction set in use.
const Table &Current() {
#if !defined(MORLAINE_PORTABLE)
    switch (cpu::CurrentIsa()) {
    case cpu::Isa::Sse2:
        return Table_sse2;
    case cpu::Isa::Avx2:
        return Table_avx2;
    case cpu::Isa::Avx512:
        return Table_avx512f;
    case cpu::Isa::Portable:
        break;
    }
#endif
    return Table_portable;
}

} // namespace

void SinBlock(const double *x, double *out, std::size_t n) {
    Current().Sin(x, out, n);
}
void CosBlock(const double *x, double *out, std::size_t n) {
    Current().Cos(x, out, n);
}
void AtanBlock(const double *x, double *out, std::size_t n) {
    Current().Atan(x, out, n);
}
void ExpBlock(const double *x, double *out, std::size_t n) {
    Current().Exp(x, out, n);
}
void LogBlock(const double *x, double *out, std::size_t n) {
    Current().Log(x, out, n);
}
void Log10Block(const double *x, double *out, std::size_t n) {
    Current().Log10(x, out, n);
}
void Atan2Block(const double *y, const double *x, double *out, std::size_t n) {
    Current().Atan2(y, x, out, n);
}

#define MORLAINE_SCALAR(NAME)                                                                      \
    double NAME(double x) {                                                                        \
        return Current().NAME##One(x);                                                             \
    }
MORLAINE_SCALAR(Sin)
MORLAINE_SCALAR(Cos)
MORLAINE_SCALAR(Atan)
MORLAINE_SCALAR(Exp)
MORLAINE_SCALAR(Log)
MORLAINE_SCALAR(Log10)
#undef MORLAINE_SCALAR

double Atan2(double y, double x) {
    return Current().Atan2One(y, x);
}

} // namespace morlaine::mathk
