#include "engine/batch_eval.h"

#include "cpu/vector_code.h"
#include "engine/math_kernel.h"
#include "engine/routines.h"

#include <algorithm>
#include <cstddef>
#include <utility>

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

// The per-point block form: the scalar routine on each point, which the compiler
// vectorises where the maths allows.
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
template <BlockKernel Kernel, KernelFinish From>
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

template <double (*Argument)(double), KernelFinish From>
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
template <SinCosFinish From>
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

// Routine K over a block, in the block form its row names: a (and b for an operator) holds
// at least one array.
template <int K>
MORLAINE_INLINE void RunRow(Operand a, Operand b, const RandomPlace &place, double *out,
                            Status *status, int n, BatchWorkspace &w) {
    constexpr RoutineEntry row = RoutineTable[K];
    constexpr BlockForm form = row.Block;
    const double *x = a.P;
    if constexpr (form.Kind == BlockKind::Kernel) {
        form.Kernel(x, out, static_cast<std::size_t>(n));
    } else if constexpr (form.Kind == BlockKind::KernelThen) {
        KernelThenLoop<form.Kernel, form.Finish>(x, out, status, n, w);
    } else if constexpr (form.Kind == BlockKind::AtanOf) {
        AtanThenLoop<form.Argument, form.Finish>(x, out, status, n, w);
    } else if constexpr (form.Kind == BlockKind::SinCos) {
        SinCosThenLoop<form.Pair>(x, out, status, n, w);
    } else if constexpr (form.Kind == BlockKind::Random) {
        RndLoop(a, place, out, n);
    } else if constexpr (row.Arity == 2) {
        EachPair<row.Binary>(a, b, out, status, n);
    } else {
        // Per point; an unchanged operand too (RunBatch keeps it without a copy).
        EachPoint<row.Unary>(x, out, status, n);
    }
}

// The dispatch over every row of the routine table, made at compile time: routine r runs
// RunRow<r>, and every row's form is inlined here.
template <int... K>
MORLAINE_INLINE void RunAnyRow(std::integer_sequence<int, K...>, Routine routine, Operand a,
                               Operand b, const RandomPlace &place, double *out, Status *status,
                               int n, BatchWorkspace &w) {
    (void)((routine == K && (RunRow<K>(a, b, place, out, status, n, w), true)) || ...);
}

// The routines' loops are exact IEEE arithmetic, never contracted into fused multiply-adds,
// so every vector width (MORLAINE_VECTOR_VERSIONS) gives the same bits.
MORLAINE_INLINE void RunRoutineBody(Routine routine, Operand a, Operand b, const RandomPlace &place,
                                    double *out, Status *status, int n, BatchWorkspace &w) {
    RunAnyRow(std::make_integer_sequence<int, RoutineCount>{}, routine, a, b, place, out, status, n,
              w);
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
            if (RoutineTable[item.Index].Block.Kind == BlockKind::Random) {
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
        const RoutineEntry &row = RoutineTable[routine];
        const int arity = row.Arity;
        const Operand a = stack[d];
        const Operand b = arity == 2 ? stack[d + 1] : Operand{nullptr, 0.0};
        top = d + 1;
        if (row.Block.Kind == BlockKind::Unchanged) {
            continue; // the value stays as it is, array or not
        }
        if (row.Block.Kind != BlockKind::Random && a.P == nullptr &&
            (arity == 1 || b.P == nullptr)) {
            // One value for the whole block: the routine itself computes it once. (rnd
            // takes a generator step per point even then.)
            double v[2] = {a.C, b.C};
            int32_t s = 0;
            row.Run(v, s);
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
