// The engine's 42 routines: the scalar maths of each one, and the routine table, whose row
// holds all that is known of a routine: its name, its operand count, its point form (the
// stack step EvaluateFormula applies) and its block form (how engine/batch_eval.cpp runs it
// over a block, from which that file's dispatch is generated).
//
// Each math function is pure: operands in, result out, and a domain error reported by
// setting status to StatusUndefined (the function then returns the value the routine
// leaves on the stack). Only rnd reads and advances a state, which it is handed.
//
// Numbers: sin, cos, arctan, exp, ln and log10 come from the engine's maths kernel
// (engine/math_kernel.h), which the block evaluator (engine/batch_eval.h) shares: a routine
// that needs one of them is split into the kernel call and a "From" part that finishes the
// result, and the block evaluator runs the kernel over a block and then the same "From"
// part, so both give the very same bits. The other transcendental values (the logarithms
// inside arsh .. arcoth, pow) come from the double libm functions. A routine built of
// several steps carries its intermediate arithmetic in `Extended` (the x87 80-bit format
// on x86) and rounds once to double at the end.
#pragma once

#include "engine/eval.h"
#include "engine/math_kernel.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace morlaine {

using Extended = long double;

namespace math {

inline constexpr Extended PiX = 3.14159265358979323846264338327950288L;
inline constexpr Extended HalfPiX = PiX / 2;
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Beyond this magnitude a finite argument of sin and cos gives 0 (the x87 range of fsin).
inline constexpr double TrigLimit = 0x1p63;
// Integral exponents below this magnitude are raised by square-and-multiply.
inline constexpr double PowerLoopLimit = 0x1p31;

// Natural logarithm of a non-negative extended value, as accurate as the double libm
// allows: near 1 the difference s - 1 is exact in Extended, so log1p keeps the digits
// that rounding s to double first would lose; outside the double range the long double
// logarithm is used (a rare path).
inline double LogOfExtended(Extended s) {
    if (s >= 0.5L && s <= 2.0L) {
        return std::log1p(static_cast<double>(s - 1.0L));
    }
    if (s > static_cast<Extended>(DBL_MAX) || (s > 0.0L && s < static_cast<Extended>(DBL_MIN))) {
        return static_cast<double>(std::log(s));
    }
    return std::log(static_cast<double>(s));
}

inline double Abs(double x, int32_t &) {
    return std::fabs(x);
}
inline double Sqr(double x, int32_t &) {
    return x * x;
}

inline double Sqrt(double x, int32_t &status) {
    if (!(x >= 0.0)) {
        status = StatusUndefined;
        return x;
    }
    return std::sqrt(x);
}

inline double Int(double x, int32_t &) {
    return std::trunc(x);
}
inline double Frac(double x, int32_t &) {
    return x - std::trunc(x);
}

// The generator of rnd: state := state * RandomMultiplier + RandomIncrement, modulo 2^32.
inline constexpr uint32_t RandomMultiplier = 134775813u;
inline constexpr uint32_t RandomIncrement = 1u;

// Advances the generator and returns x * k / 65535 for its next k in 0..65534.
inline double Rnd(double x, uint32_t &state) {
    state = state * RandomMultiplier + RandomIncrement;
    const auto k = static_cast<uint32_t>((static_cast<uint64_t>(state) * 65535u) >> 32);
    return static_cast<double>(static_cast<Extended>(x) * k / 65535.0L);
}

// ln and log given the kernel's logarithm of x.
inline double LogFrom(double x, double logValue, int32_t &status) {
    if (!(x > 0.0)) {
        status = StatusUndefined;
        return x;
    }
    return logValue;
}

inline double Ln(double x, int32_t &status) {
    return LogFrom(x, mathk::Log(x), status);
}

// The kernel's decimal logarithm (within 1 ulp, like its other functions), not ln x / ln 10:
// it gives a power of ten its exact exponent (log(1000) is 3, where the double quotient
// gives 2.9999999999999996).
inline double Log(double x, int32_t &status) {
    return LogFrom(x, mathk::Log10(x), status);
}

inline double Exp(double x, int32_t &) {
    return mathk::Exp(x);
}

// The hyperbolic functions take E = exp(x) as a double and combine E and 1/E.
inline double ShFrom(double expX) {
    const Extended e = expX;
    return static_cast<double>((e - 1.0L / e) / 2.0L);
}

inline double ChFrom(double expX) {
    const Extended e = expX;
    return static_cast<double>((e + 1.0L / e) / 2.0L);
}

inline double ThFrom(double expX) {
    const Extended e = expX;
    return static_cast<double>((e - 1.0L / e) / (e + 1.0L / e));
}

inline double CothFrom(double x, double expX, int32_t &status) {
    const double e = expX;
    if (e == 1.0 || std::isnan(e)) {
        status = StatusUndefined;
        return x;
    }
    const Extended ex = e;
    return static_cast<double>((ex + 1.0L / ex) / (ex - 1.0L / ex));
}

inline double Sh(double x, int32_t &) {
    return ShFrom(mathk::Exp(x));
}
inline double Ch(double x, int32_t &) {
    return ChFrom(mathk::Exp(x));
}
inline double Th(double x, int32_t &) {
    return ThFrom(mathk::Exp(x));
}
inline double Coth(double x, int32_t &status) {
    return CothFrom(x, mathk::Exp(x), status);
}

// ln |x + sqrt(x^2 + 1)|; for large negative x the sum cancels to 0 and the result is -inf.
inline double Arsh(double x, int32_t &) {
    const Extended xx = x;
    return LogOfExtended(std::fabs(xx + std::sqrt(xx * xx + 1.0L)));
}

inline double Arch(double x, int32_t &status) {
    if (!(x >= 1.0)) {
        status = StatusUndefined;
        return x;
    }
    const Extended xx = x;
    return LogOfExtended(std::fabs(xx + std::sqrt(xx * xx - 1.0L)));
}

// 1/2 ln |(1 + x) / (1 - x)|, for arth and arcoth alike.
inline double HalfLogRatio(double x) {
    const Extended xx = x;
    return 0.5 * LogOfExtended(std::fabs((1.0L + xx) / (1.0L - xx)));
}

inline double Arth(double x, int32_t &status) {
    if (std::fabs(x) >= 1.0) {
        status = StatusUndefined;
        return x;
    }
    return HalfLogRatio(x);
}

inline double Arcoth(double x, int32_t &status) {
    if (!(std::fabs(x) > 1.0)) {
        status = StatusUndefined;
        return x;
    }
    return HalfLogRatio(x);
}

// sin or cos of x given the kernel's value of it: 0 for a finite x beyond TrigLimit.
inline double TrigFrom(double x, double kernelValue) {
    const double a = std::fabs(x);
    if (a >= TrigLimit && a != std::numeric_limits<double>::infinity()) {
        return 0.0;
    }
    return kernelValue;
}

inline double SinValue(double x) {
    return TrigFrom(x, mathk::Sin(x));
}

inline double CosValue(double x) {
    return TrigFrom(x, mathk::Cos(x));
}

inline double Sin(double x, int32_t &) {
    return SinValue(x);
}
inline double Cos(double x, int32_t &) {
    return CosValue(x);
}

// tg and cotg given s = SinValue(x) and c = CosValue(x).
inline double TgFrom(double x, double s, double c, int32_t &status) {
    if (c == 0.0 || std::isnan(c)) {
        status = StatusUndefined;
        return x;
    }
    return s / c;
}

inline double CotgFrom(double x, double s, double c, int32_t &status) {
    if (s == 0.0 || std::isnan(s)) {
        status = StatusUndefined;
        return x;
    }
    return c / s;
}

inline double Tg(double x, int32_t &status) {
    return TgFrom(x, SinValue(x), CosValue(x), status);
}

inline double Cotg(double x, int32_t &status) {
    return CotgFrom(x, SinValue(x), CosValue(x), status);
}

// arctan(x / sqrt(1 - x^2)) for |x| < 1, where 1 - x^2 is formed as (1 - x)(1 + x), which
// extended precision holds without the cancellation of 1 - x*x near |x| = 1.
inline double ArsinRatio(double x) {
    const Extended xx = x;
    return static_cast<double>(xx / std::sqrt((1.0L - xx) * (1.0L + xx)));
}

// The argument whose arctangent arsin takes (0 where it takes none), and arsin given the
// kernel's arctangent of it.
inline double ArsinAtanArgument(double x) {
    return std::fabs(x) < 1.0 ? ArsinRatio(x) : 0.0;
}

inline double ArsinFrom(double x, double atanValue, int32_t &status) {
    const double a = std::fabs(x);
    if (a < 1.0) {
        return atanValue;
    }
    if (a == 1.0) {
        return static_cast<double>(x * HalfPiX);
    }
    if (a > 1.0) {
        status = StatusUndefined;
    }
    return x; // |x| > 1 stays; a NaN passes through
}

// pi/2 - arctan(x / sqrt(1 - x^2)); for x > 0 that difference is arctan(sqrt(1 - x^2) / x),
// which keeps its digits where the difference would cancel (x near 1). The argument of
// that arctangent (0 where none is taken), and arcos given the kernel's arctangent of it.
inline double ArcosAtanArgument(double x) {
    if (!(std::fabs(x) < 1.0)) {
        return 0.0;
    }
    if (x > 0.0) {
        const Extended xx = x;
        return static_cast<double>(std::sqrt((1.0L - xx) * (1.0L + xx)) / xx);
    }
    return ArsinRatio(x);
}

inline double ArcosFrom(double x, double atanValue, int32_t &status) {
    const double a = std::fabs(x);
    if (a < 1.0) {
        if (x > 0.0) {
            return atanValue;
        }
        return static_cast<double>(HalfPiX - static_cast<Extended>(atanValue));
    }
    if (a == 1.0) {
        return static_cast<double>((1.0L - x) * HalfPiX);
    }
    if (a > 1.0) {
        status = StatusUndefined;
    }
    return x;
}

inline double Arsin(double x, int32_t &status) {
    return ArsinFrom(x, mathk::Atan(ArsinAtanArgument(x)), status);
}

inline double Arcos(double x, int32_t &status) {
    return ArcosFrom(x, mathk::Atan(ArcosAtanArgument(x)), status);
}

inline double Artg(double x, int32_t &) {
    return mathk::Atan(x);
}

// arctan x + pi/2, so arcotg(1) = 3 pi / 4. For x < 0 the sum is -arctan(1/x), which
// keeps its digits where the sum would cancel. The argument of that arctangent, and
// arcotg given the kernel's arctangent of it.
inline double ArcotgAtanArgument(double x) {
    return x < 0.0 ? 1.0 / x : x;
}

inline double ArcotgFrom(double x, double atanValue) {
    if (x < 0.0) {
        return -atanValue;
    }
    return static_cast<double>(static_cast<Extended>(atanValue) + HalfPiX);
}

inline double Arcotg(double x, int32_t &) {
    return ArcotgFrom(x, mathk::Atan(ArcotgAtanArgument(x)));
}

inline double Sgn(double x, int32_t &) {
    if (x > 0.0) {
        return 1.0;
    }
    if (x < 0.0) {
        return -1.0;
    }
    return 0.0;
}

// a to the power b. An integral b below 2^31 in magnitude is raised by square-and-multiply
// with every product rounded to double; a larger, infinite or NaN b gets the IEEE pow
// value. A non-integral b: exp(b ln a) for a > 0 (pow gives it correctly rounded, without
// rounding the product b ln a first); 0 for a zero or NaN base; 1 and a domain error for a
// negative base.
inline double Power(double a, double b, int32_t &status) {
    const double fraction = b - std::trunc(b); // NaN for an infinite or NaN b
    if (fraction == 0.0 || std::isnan(fraction)) {
        if (!(std::fabs(b) < PowerLoopLimit)) {
            return std::pow(a, b);
        }
        if (b < 0.0) {
            a = 1.0 / a;
            b = -b;
        }
        auto n = static_cast<uint32_t>(b);
        double r = 1.0;
        while (n > 0) {
            if ((n & 1u) != 0) {
                r = r * a;
            }
            n /= 2;
            a = a * a;
        }
        return r;
    }
    if (a > 0.0) {
        return std::pow(a, b);
    }
    if (a < 0.0) {
        status = StatusUndefined;
        return 1.0;
    }
    return 0.0; // a zero or NaN base
}

// + and * give the left operand's NaN when both are NaN (mathk::AddLeftNaN), whichever
// way the compiler orders the operands of the commutative instruction.
inline double Multiply(double a, double b, int32_t &) {
    return mathk::MulLeftNaN(a, b);
}

inline double Divide(double a, double b, int32_t &status) {
    if (b == 0.0 || std::isnan(b)) {
        status = StatusUndefined;
        return a;
    }
    return a / b;
}

inline double Add(double a, double b, int32_t &) {
    return mathk::AddLeftNaN(a, b);
}
inline double Subtract(double a, double b, int32_t &) {
    return a - b;
}

// max(p, q) = p if p > q, otherwise q; min(p, q) = q if p >= q, otherwise p. With a NaN
// operand the maximum is the second and the minimum the first operand.
inline double MaxOf(double p, double q) {
    return p > q ? p : q;
}
inline double MinOf(double p, double q) {
    return p >= q ? q : p;
}

// | gives b if b > a, otherwise a; & gives a if b >= a, otherwise b.
inline double Maximum(double a, double b, int32_t &) {
    return MaxOf(b, a);
}
inline double Minimum(double a, double b, int32_t &) {
    return MinOf(b, a);
}

inline double FuzzyXor(double a, double b, int32_t &) {
    return MinOf(MaxOf(a, b), 1.0 - MinOf(a, b));
}

// Comparisons give 1 or 0; an unordered pair (a NaN operand) counts as equal, so =, >
// and >= give 1 and <>, < and <= give 0.
inline double Equal(double a, double b, int32_t &) {
    return !(a < b || a > b) ? 1.0 : 0.0;
}
inline double Greater(double a, double b, int32_t &) {
    return !(a <= b) ? 1.0 : 0.0;
}
inline double Less(double a, double b, int32_t &) {
    return a < b ? 1.0 : 0.0;
}
inline double NotEqual(double a, double b, int32_t &) {
    return (a < b || a > b) ? 1.0 : 0.0;
}
inline double GreaterEqual(double a, double b, int32_t &) {
    return !(a < b) ? 1.0 : 0.0;
}
inline double LessEqual(double a, double b, int32_t &) {
    return a <= b ? 1.0 : 0.0;
}

inline double Plus(double x, int32_t &) {
    return x;
}
inline double Minus(double x, int32_t &) {
    return -x;
}

} // namespace math

// One stack step: operands points at the routine's first operand (x, or a with b after
// it); the result replaces it. The evaluator has checked that the operands exist and
// removes the consumed ones itself.
using RoutineStep = void (*)(double *operands, int32_t &status);

// A routine's maths in the shapes the rows name: one argument, or the operands a and b.
using UnaryMath = double (*)(double x, int32_t &status);
using BinaryMath = double (*)(double a, double b, int32_t &status);
// A kernel's block form (engine/math_kernel.h): out[i] = f(x[i]) for i < n.
using BlockKernel = void (*)(const double *x, double *out, std::size_t n);
// A routine's result at x given a kernel's value there.
using KernelFinish = double (*)(double x, double kernelValue, int32_t &status);
// tg and cotg: the result at x given its sine and cosine.
using SinCosFinish = double (*)(double x, double s, double c, int32_t &status);

// How a routine runs over a block of points (engine/batch_eval.cpp). Each form gives every
// point the very bits of the routine's point form.
enum class BlockKind : uint8_t {
    PerPoint,   // the point form on each point (on each pair for an operator)
    Kernel,     // Kernel over the block: its values are the results
    KernelThen, // Kernel over the block, then Finish on each point
    AtanOf,     // the kernel's arctangent of Argument(x) over the block, then Finish
    SinCos,     // the kernel's sine and cosine over the block, then Pair on each point
    Random,     // rnd: each point takes its own generator steps, in sampling order
    Unchanged,  // (+): the operand stays as it is, array or single value
};

struct BlockForm {
    BlockKind Kind = BlockKind::PerPoint;
    BlockKernel Kernel = nullptr;
    double (*Argument)(double) = nullptr;
    KernelFinish Finish = nullptr;
    SinCosFinish Pair = nullptr;
};

// A routine's row: its number, its name, how many operands it takes, its point form and
// its block form.
struct RoutineEntry {
    Routine Id; // the row's own number, checked when the table is compiled
    std::string_view Name;
    uint8_t Arity;
    RoutineStep Run;   // the point form, on the value stack
    UnaryMath Unary;   // the maths of a per-point block form, one operand
    BinaryMath Binary; // the maths of a per-pair block form, two operands
    BlockForm Block;
};

namespace rows {

template <UnaryMath F> void UnaryStep(double *operands, int32_t &status) {
    operands[0] = F(operands[0], status);
}

template <BinaryMath F> void BinaryStep(double *operands, int32_t &status) {
    operands[0] = F(operands[0], operands[1], status);
}

inline void RndStep(double *operands, int32_t &) {
    operands[0] = math::Rnd(operands[0], Engine.RandomState);
}

// The finishing parts of the maths in the one shape a kernel form calls.
template <double (*F)(double)> double OfKernelValue(double, double kernelValue, int32_t &) {
    return F(kernelValue);
}
template <double (*F)(double, double)>
double OfPointAndKernel(double x, double kernelValue, int32_t &) {
    return F(x, kernelValue);
}

// Block forms other than the per-point one.
template <BlockKernel K> constexpr BlockForm KernelAlone() {
    return {BlockKind::Kernel, K, nullptr, nullptr, nullptr};
}
template <BlockKernel K, KernelFinish F> constexpr BlockForm KernelThen() {
    return {BlockKind::KernelThen, K, nullptr, F, nullptr};
}
template <double (*Argument)(double), KernelFinish F> constexpr BlockForm AtanThen() {
    return {BlockKind::AtanOf, nullptr, Argument, F, nullptr};
}
template <SinCosFinish F> constexpr BlockForm SinCosThen() {
    return {BlockKind::SinCos, nullptr, nullptr, nullptr, F};
}

// A function or sign of one operand; an operator, named by its OperatorTable text.
template <UnaryMath F>
constexpr RoutineEntry Function(Routine id, std::string_view name, BlockForm block = {}) {
    return {id, name, 1, UnaryStep<F>, F, nullptr, block};
}
template <BinaryMath F> constexpr RoutineEntry Operator(Routine id) {
    return {id, OperatorOf(id).Text, 2, BinaryStep<F>, nullptr, F, {}};
}

} // namespace rows

// Routines 0..41 in order, row k describing routine k; names 0 .. FunctionCount - 1 are the
// function names the compiler accepts, the operators' names are their OperatorTable text.
// A row without a block form runs its maths on each point of a block.
inline constexpr RoutineEntry RoutineTable[RoutineCount] = {
    rows::Function<math::Abs>(RoutineAbs, "abs"),
    rows::Function<math::Sqr>(RoutineSqr, "sqr"),
    rows::Function<math::Sqrt>(RoutineSqrt, "sqrt"),
    rows::Function<math::Int>(RoutineInt, "int"),
    rows::Function<math::Frac>(RoutineFrac, "frac"),
    {RoutineRnd, "rnd", 1, rows::RndStep, nullptr, nullptr, {BlockKind::Random}},
    rows::Function<math::Ln>(RoutineLn, "ln", rows::KernelThen<mathk::LogBlock, math::LogFrom>()),
    rows::Function<math::Log>(RoutineLog, "log",
                              rows::KernelThen<mathk::Log10Block, math::LogFrom>()),
    rows::Function<math::Exp>(RoutineExp, "exp", rows::KernelAlone<mathk::ExpBlock>()),
    rows::Function<math::Sh>(
        RoutineSh, "sh", rows::KernelThen<mathk::ExpBlock, rows::OfKernelValue<math::ShFrom>>()),
    rows::Function<math::Ch>(
        RoutineCh, "ch", rows::KernelThen<mathk::ExpBlock, rows::OfKernelValue<math::ChFrom>>()),
    rows::Function<math::Th>(
        RoutineTh, "th", rows::KernelThen<mathk::ExpBlock, rows::OfKernelValue<math::ThFrom>>()),
    rows::Function<math::Coth>(RoutineCoth, "coth",
                               rows::KernelThen<mathk::ExpBlock, math::CothFrom>()),
    rows::Function<math::Arsh>(RoutineArsh, "arsh"),
    rows::Function<math::Arch>(RoutineArch, "arch"),
    rows::Function<math::Arth>(RoutineArth, "arth"),
    rows::Function<math::Arcoth>(RoutineArcoth, "arcoth"),
    rows::Function<math::Sin>(
        RoutineSin, "sin",
        rows::KernelThen<mathk::SinBlock, rows::OfPointAndKernel<math::TrigFrom>>()),
    rows::Function<math::Cos>(
        RoutineCos, "cos",
        rows::KernelThen<mathk::CosBlock, rows::OfPointAndKernel<math::TrigFrom>>()),
    rows::Function<math::Tg>(RoutineTg, "tg", rows::SinCosThen<math::TgFrom>()),
    rows::Function<math::Cotg>(RoutineCotg, "cotg", rows::SinCosThen<math::CotgFrom>()),
    rows::Function<math::Arsin>(RoutineArsin, "arsin",
                                rows::AtanThen<math::ArsinAtanArgument, math::ArsinFrom>()),
    rows::Function<math::Arcos>(RoutineArcos, "arcos",
                                rows::AtanThen<math::ArcosAtanArgument, math::ArcosFrom>()),
    rows::Function<math::Artg>(RoutineArtg, "artg", rows::KernelAlone<mathk::AtanBlock>()),
    rows::Function<math::Arcotg>(
        RoutineArcotg, "arcotg",
        rows::AtanThen<math::ArcotgAtanArgument, rows::OfPointAndKernel<math::ArcotgFrom>>()),
    rows::Function<math::Sgn>(RoutineSgn, "sgn"),
    rows::Operator<math::Power>(RoutinePower),
    rows::Operator<math::Multiply>(RoutineMultiply),
    rows::Operator<math::Divide>(RoutineDivide),
    rows::Operator<math::Add>(RoutineAdd),
    rows::Operator<math::Subtract>(RoutineSubtract),
    rows::Operator<math::Maximum>(RoutineMaximum),
    rows::Operator<math::Minimum>(RoutineMinimum),
    rows::Operator<math::FuzzyXor>(RoutineFuzzyXor),
    rows::Operator<math::Equal>(RoutineEqual),
    rows::Operator<math::Greater>(RoutineGreater),
    rows::Operator<math::Less>(RoutineLess),
    rows::Operator<math::NotEqual>(RoutineNotEqual),
    rows::Operator<math::GreaterEqual>(RoutineGreaterEqual),
    rows::Operator<math::LessEqual>(RoutineLessEqual),
    rows::Function<math::Plus>(RoutinePlusSign, "(+)", {BlockKind::Unchanged}),
    rows::Function<math::Minus>(RoutineMinusSign, "(-)"),
};

namespace rows {
// True when every row stands at its own number and a form other than the per-point one
// belongs to a routine of one operand. (The makers above give each form its maths.)
constexpr bool EveryRowInPlace() {
    for (int k = 0; k < RoutineCount; ++k) {
        const RoutineEntry &row = RoutineTable[k];
        if (row.Id != k || row.Arity < 1 || row.Arity > 2 ||
            (row.Block.Kind != BlockKind::PerPoint && row.Arity != 1)) {
            return false;
        }
    }
    return true;
}
} // namespace rows
static_assert(rows::EveryRowInPlace(),
              "a row of RoutineTable stands at another routine's number or has another shape");

} // namespace morlaine
