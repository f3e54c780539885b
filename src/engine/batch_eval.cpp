#include "engine/batch_eval.h"

#include "cpu/vector_code.h"
#include "engine/math_kernel.h"
#include "engine/routines.h"

#include <algorithm>
#include <cstddef>

namespace morlaine {
namespace {

// One place of the block stack: an array of per-point values, or one value for all.
struct Operand {
    const double *P;
    double C;
};

using Status = int8_t;

// The loops below are inlined into the routine dispatcher, which is compiled once per
// vector width.
#define MORLAINE_INLINE __attribute__((always_inline)) inline

// Keeps the last domain error of each point, as the point-by-point evaluator does.
MORLAINE_INLINE void Note(Status *status, int i, int32_t s) {
    status[i] = s != 0 ? static_cast<Status>(s) : status[i];
}

using UnaryMath = double (*)(double, int32_t &);
using BinaryMath = double (*)(double, double, int32_t &);

// The fallback of every routine without a loop of its own: the scalar routine on each
// point, which the compiler vectorises where the maths allows.
template <UnaryMath F>
MORLAINE_INLINE void EachPoint(const double *x, double *out, Status *status, int n) {
    for (int i = 0; i < n; ++i) {
        int32_t s = 0;
        out[i] = F(x[i], s);
        Note(status, i, s);
    }
}

template <BinaryMath F>
MORLAINE_INLINE void EachPair(Operand a, Operand b, double *out, Status *status, int n) {
    if (a.P != nullptr && b.P != nullptr) {
        for (int i = 0; i < n; ++i) {
            int32_t s = 0;
            out[i] = F(a.P[i], b.P[i], s);
            Note(status, i, s);
        }
    } else if (a.P != nullptr) {
        const double c = b.C;
        for (int i = 0; i < n; ++i) {
            int32_t s = 0;
            out[i] = F(a.P[i], c, s);
            Note(status, i, s);
        }
    } else {
        const double c = a.C;
        for (int i = 0; i < n; ++i) {
            int32_t s = 0;
            out[i] = F(c, b.P[i], s);
            Note(status, i, s);
        }
    }
}

// Routines whose maths needs a kernel value: the kernel runs on the whole block (on x, or
// on an argument made from x), then the routine's "From" part finishes each point exactly
// as the point-by-point routine does.
using BlockKernel = void (*)(const double *, double *, std::size_t);
using Finish = double (*)(double x, double kernelValue, int32_t &status);

template <BlockKernel Kernel, Finish From>
MORLAINE_INLINE void KernelThenLoop(const double *x, double *out, Status *status, int n,
                                    BatchWorkspace &w) {
    double *k = w.Temp[0];
    Kernel(x, k, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        int32_t s = 0;
        out[i] = From(x[i], k[i], s);
        Note(status, i, s);
    }
}

template <double (*Argument)(double), Finish From>
MORLAINE_INLINE void AtanThenLoop(const double *x, double *out, Status *status, int n,
                                  BatchWorkspace &w) {
    double *t = w.Temp[0];
    for (int i = 0; i < n; ++i) {
        t[i] = Argument(x[i]);
    }
    mathk::AtanBlock(t, t, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        int32_t s = 0;
        out[i] = From(x[i], t[i], s);
        Note(status, i, s);
    }
}

// tg and cotg need both the sine and the cosine.
template <double (*From)(double, double, double, int32_t &)>
MORLAINE_INLINE void SinCosThenLoop(const double *x, double *out, Status *status, int n,
                                    BatchWorkspace &w) {
    double *sv = w.Temp[0];
    double *cv = w.Temp[1];
    mathk::SinBlock(x, sv, static_cast<std::size_t>(n));
    mathk::CosBlock(x, cv, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double s = math::TrigFrom(x[i], sv[i]);
        const double c = math::TrigFrom(x[i], cv[i]);
        int32_t st = 0;
        out[i] = From(x[i], s, c, st);
        Note(status, i, st);
    }
}

// The "From" parts in the one shape KernelThenLoop calls.
double TrigFinish(double x, double k, int32_t &) {
    return math::TrigFrom(x, k);
}
double ShFinish(double, double e, int32_t &) {
    return math::ShFrom(e);
}
double ChFinish(double, double e, int32_t &) {
    return math::ChFrom(e);
}
double ThFinish(double, double e, int32_t &) {
    return math::ThFrom(e);
}
double ArcotgFinish(double x, double t, int32_t &) {
    return math::ArcotgFrom(x, t);
}

// rnd: point p's k-th step takes generator step p * RndPerPoint + k from the run's start.
struct RandomPlace {
    uint32_t Start;      // generator state before the run's first point
    uint64_t FirstPoint; // sampling index of the block's first point
    uint64_t PerPoint;   // rnd steps per point
    uint64_t Nth;        // this step's rank among them
};

MORLAINE_INLINE void RndLoop(Operand x, const RandomPlace &place, double *out, int n) {
    uint32_t state = AdvanceRandom(place.Start, place.FirstPoint * place.PerPoint + place.Nth);
    // s -> a s + c applied PerPoint times, as one affine step.
    const uint32_t strideC = AdvanceRandom(0u, place.PerPoint);
    const uint32_t strideA = AdvanceRandom(1u, place.PerPoint) - strideC;
    for (int i = 0; i < n; ++i) {
        uint32_t s = state;
        out[i] = math::Rnd(x.P != nullptr ? x.P[i] : x.C, s);
        state = strideA * state + strideC;
    }
}

// The routines' loops are exact IEEE arithmetic, never contracted into fused multiply-adds,
// so every vector width (MORLAINE_VECTOR_VERSIONS) gives the same bits.
// One routine over a block: a (and b for an operator) holds at least one array.
MORLAINE_INLINE void RunRoutineBody(Routine routine, Operand a, Operand b, const RandomPlace &place,
                                    double *out, Status *status, int n, BatchWorkspace &w) {
    const double *x = a.P;
    switch (routine) {
    case RoutineAbs:
        return EachPoint<math::Abs>(x, out, status, n);
    case RoutineSqr:
        return EachPoint<math::Sqr>(x, out, status, n);
    case RoutineSqrt:
        return EachPoint<math::Sqrt>(x, out, status, n);
    case RoutineInt:
        return EachPoint<math::Int>(x, out, status, n);
    case RoutineFrac:
        return EachPoint<math::Frac>(x, out, status, n);
    case RoutineRnd:
        return RndLoop(a, place, out, n);
    case RoutineLn:
        return KernelThenLoop<mathk::LogBlock, math::LogFrom>(x, out, status, n, w);
    case RoutineLog:
        return KernelThenLoop<mathk::Log10Block, math::LogFrom>(x, out, status, n, w);
    case RoutineExp:
        return mathk::ExpBlock(x, out, static_cast<std::size_t>(n));
    case RoutineSh:
        return KernelThenLoop<mathk::ExpBlock, ShFinish>(x, out, status, n, w);
    case RoutineCh:
        return KernelThenLoop<mathk::ExpBlock, ChFinish>(x, out, status, n, w);
    case RoutineTh:
        return KernelThenLoop<mathk::ExpBlock, ThFinish>(x, out, status, n, w);
    case RoutineCoth:
        return KernelThenLoop<mathk::ExpBlock, math::CothFrom>(x, out, status, n, w);
    case RoutineArsh:
        return EachPoint<math::Arsh>(x, out, status, n);
    case RoutineArch:
        return EachPoint<math::Arch>(x, out, status, n);
    case RoutineArth:
        return EachPoint<math::Arth>(x, out, status, n);
    case RoutineArcoth:
        return EachPoint<math::Arcoth>(x, out, status, n);
    case RoutineSin:
        return KernelThenLoop<mathk::SinBlock, TrigFinish>(x, out, status, n, w);
    case RoutineCos:
        return KernelThenLoop<mathk::CosBlock, TrigFinish>(x, out, status, n, w);
    case RoutineTg:
        return SinCosThenLoop<math::TgFrom>(x, out, status, n, w);
    case RoutineCotg:
        return SinCosThenLoop<math::CotgFrom>(x, out, status, n, w);
    case RoutineArsin:
        return AtanThenLoop<math::ArsinAtanArgument, math::ArsinFrom>(x, out, status, n, w);
    case RoutineArcos:
        return AtanThenLoop<math::ArcosAtanArgument, math::ArcosFrom>(x, out, status, n, w);
    case RoutineArtg:
        return mathk::AtanBlock(x, out, static_cast<std::size_t>(n));
    case RoutineArcotg:
        return AtanThenLoop<math::ArcotgAtanArgument, ArcotgFinish>(x, out, status, n, w);
    case RoutineSgn:
        return EachPoint<math::Sgn>(x, out, status, n);
    case RoutinePower:
        return EachPair<math::Power>(a, b, out, status, n);
    case RoutineMultiply:
        return EachPair<math::Multiply>(a, b, out, status, n);
    case RoutineDivide:
        return EachPair<math::Divide>(a, b, out, status, n);
    case RoutineAdd:
        return EachPair<math::Add>(a, b, out, status, n);
    case RoutineSubtract:
        return EachPair<math::Subtract>(a, b, out, status, n);
    case RoutineMaximum:
        return EachPair<math::Maximum>(a, b, out, status, n);
    case RoutineMinimum:
        return EachPair<math::Minimum>(a, b, out, status, n);
    case RoutineFuzzyXor:
        return EachPair<math::FuzzyXor>(a, b, out, status, n);
    case RoutineEqual:
        return EachPair<math::Equal>(a, b, out, status, n);
    case RoutineGreater:
        return EachPair<math::Greater>(a, b, out, status, n);
    case RoutineLess:
        return EachPair<math::Less>(a, b, out, status, n);
    case RoutineNotEqual:
        return EachPair<math::NotEqual>(a, b, out, status, n);
    case RoutineGreaterEqual:
        return EachPair<math::GreaterEqual>(a, b, out, status, n);
    case RoutineLessEqual:
        return EachPair<math::LessEqual>(a, b, out, status, n);
    case RoutinePlusSign:
        return EachPoint<math::Plus>(x, out, status, n);
    case RoutineMinusSign:
        return EachPoint<math::Minus>(x, out, status, n);
    }
}
MORLAINE_VECTOR_VERSIONS(RunRoutine, RunRoutineBody)

void Fill(Status *status, int n, int32_t s) {
    std::fill_n(status, n, static_cast<Status>(s));
}

} // namespace

uint32_t AdvanceRandom(uint32_t state, uint64_t steps) {
    // The step s -> a s + c composed with itself: a^2 s + (a c + c).
    uint32_t a = math::RandomMultiplier;
    uint32_t c = math::RandomIncrement;
    while (steps != 0) {
        if ((steps & 1u) != 0) {
            state = a * state + c;
        }
        c = a * c + c;
        a = a * a;
        steps >>= 1;
    }
    return state;
}

void PlanBatch(const Code &code, BatchPlan &plan) {
    plan.StepCount = 0;
    plan.RndPerPoint = 0;
    plan.StackFault = false;
    std::fill_n(plan.Reads, VariableCapacity, false);
    const int32_t count =
        code.Count < 0 ? 0 : (code.Count > MaxCodeItems ? MaxCodeItems : code.Count);
    int depth = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CodeItem &item = code.Items[i];
        BatchPlan::Step step{item.Kind, item.Index, 0, 0, item.Value};
        if (item.Kind == KindVariable || item.Kind == KindNumber) {
            step.Depth = static_cast<uint16_t>(depth++);
            if (item.Kind == KindVariable && item.Index < VariableCapacity) {
                plan.Reads[item.Index] = true;
            }
        } else if (item.Kind == KindRoutine && item.Index < RoutineCount) {
            const int arity = RoutineTable[item.Index].Arity;
            if (depth < arity) {
                // The point-by-point evaluation stops here with a stack fault; the rnd
                // steps before this item have run.
                plan.StackFault = true;
                return;
            }
            depth -= arity - 1;
            step.Depth = static_cast<uint16_t>(depth - 1);
            if (item.Index == RoutineRnd) {
                step.RndNth = static_cast<uint16_t>(plan.RndPerPoint++);
            }
        } else {
            continue;
        }
        plan.Steps[plan.StepCount++] = step;
    }
    plan.StackFault = depth == 0;
}

void RunBatch(const BatchPlan &plan, const BatchVariables &variables, int n, uint64_t firstPoint,
              uint32_t randomStart, BatchWorkspace &work, double *values, int8_t *status) {
    if (n <= 0) {
        return;
    }
    Fill(status, n, StatusOk);
    if (plan.StackFault) {
        std::fill_n(values, n, math::NaN);
        Fill(status, n, StatusEvalStack);
        return;
    }
    Operand stack[ValueStackCapacity];
    int top = 0;
    for (int32_t k = 0; k < plan.StepCount; ++k) {
        const BatchPlan::Step &step = plan.Steps[k];
        const int d = step.Depth;
        if (step.Kind == KindNumber) {
            stack[d] = {nullptr, step.Value};
            top = d + 1;
            continue;
        }
        if (step.Kind == KindVariable) {
            if (step.Index >= VariableCapacity) {
                stack[d] = {nullptr, math::NaN};
            } else if (variables.Arrays[step.Index] != nullptr) {
                stack[d] = {variables.Arrays[step.Index], 0.0};
            } else {
                stack[d] = {nullptr, variables.Scalars[step.Index]};
            }
            top = d + 1;
            continue;
        }
        const auto routine = static_cast<Routine>(step.Index);
        const int arity = RoutineTable[routine].Arity;
        const Operand a = stack[d];
        const Operand b = arity == 2 ? stack[d + 1] : Operand{nullptr, 0.0};
        top = d + 1;
        if (routine == RoutinePlusSign) {
            continue; // the value stays as it is, array or not
        }
        if (routine != RoutineRnd && a.P == nullptr && (arity == 1 || b.P == nullptr)) {
            // One value for the whole block: the routine itself computes it once. (rnd
            // takes a generator step per point even then.)
            double v[2] = {a.C, b.C};
            int32_t s = 0;
            RoutineTable[routine].Run(v, s);
            if (s != 0) {
                Fill(status, n, s);
            }
            stack[d] = {nullptr, v[0]};
            continue;
        }
        const RandomPlace place{randomStart, firstPoint, static_cast<uint64_t>(plan.RndPerPoint),
                                step.RndNth};
        double *out = work.Stack[d];
        RunRoutine(routine, a, b, place, out, status, n, work);
        stack[d] = {out, 0.0};
    }
    const Operand result = stack[top - 1];
    if (result.P != nullptr) {
        std::copy_n(result.P, n, values);
    } else {
        std::fill_n(values, n, result.C);
    }
}

} // namespace morlaine
