#include "engine/batch_eval.h"

#include "engine/math_kernel.h"
#include "engine/routines.h"

#include <algorithm>

namespace morlaine {
namespace {

// One place of the block stack: an array of per-point values, or one value for all.
struct Operand {
    const double *P;
    double C;
};

using Status = int8_t;

// The loops below are inlined into the routine dispatchers, which are compiled once per
// vector width.
#define MORLAINE_INLINE __attribute__((always_inline)) inline

// Keeps the last domain error of each point, as the point-by-point evaluator does.
MORLAINE_INLINE void Note(Status *status, int i, int32_t s) {
    status[i] = s != 0 ? static_cast<Status>(s) : status[i];
}

using UnaryMath = double (*)(double, int32_t &);
using BinaryMath = double (*)(double, double, int32_t &);

template <UnaryMath F>
MORLAINE_INLINE void UnaryLoop(const double *x, double *out, Status *status, int n) {
    for (int i = 0; i < n; ++i) {
        int32_t s = 0;
        out[i] = F(x[i], s);
        Note(status, i, s);
    }
}

template <BinaryMath F>
MORLAINE_INLINE void BinaryLoop(Operand a, Operand b, double *out, Status *status, int n) {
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

// Routine numbers below are those of RoutineTable: abs 0 .. sgn 25, ^ 26 .. <= 39, the
// signs 40 and 41.

// Routines whose maths needs a kernel value: the kernel runs on the whole block, then the
// routine's "From" part finishes each point exactly as the point-by-point routine does.
MORLAINE_INLINE void SinCosLoop(bool cosine, const double *x, double *out, int n,
                                BatchWorkspace &w) {
    double *k = w.Temp[0];
    if (cosine) {
        mathk::CosBlock(x, k, static_cast<std::size_t>(n));
    } else {
        mathk::SinBlock(x, k, static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
        out[i] = math::TrigFrom(x[i], k[i]);
    }
}

MORLAINE_INLINE void TgLoop(bool cotangent, const double *x, double *out, Status *status, int n,
                            BatchWorkspace &w) {
    double *sv = w.Temp[0];
    double *cv = w.Temp[1];
    mathk::SinBlock(x, sv, static_cast<std::size_t>(n));
    mathk::CosBlock(x, cv, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double s = math::TrigFrom(x[i], sv[i]);
        const double c = math::TrigFrom(x[i], cv[i]);
        int32_t st = 0;
        out[i] = cotangent ? math::CotgFrom(x[i], s, c, st) : math::TgFrom(x[i], s, c, st);
        Note(status, i, st);
    }
}

MORLAINE_INLINE void LogLoop(bool decimal, const double *x, double *out, Status *status, int n,
                             BatchWorkspace &w) {
    double *k = w.Temp[0];
    if (decimal) {
        mathk::Log10Block(x, k, static_cast<std::size_t>(n));
    } else {
        mathk::LogBlock(x, k, static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
        int32_t s = 0;
        out[i] = math::LogFrom(x[i], k[i], s);
        Note(status, i, s);
    }
}

MORLAINE_INLINE void HyperbolicLoop(int routine, const double *x, double *out, Status *status,
                                    int n, BatchWorkspace &w) {
    double *e = w.Temp[0];
    mathk::ExpBlock(x, e, static_cast<std::size_t>(n));
    switch (routine) {
    case 9:
        for (int i = 0; i < n; ++i) {
            out[i] = math::ShFrom(e[i]);
        }
        break;
    case 10:
        for (int i = 0; i < n; ++i) {
            out[i] = math::ChFrom(e[i]);
        }
        break;
    case 11:
        for (int i = 0; i < n; ++i) {
            out[i] = math::ThFrom(e[i]);
        }
        break;
    default:
        for (int i = 0; i < n; ++i) {
            int32_t s = 0;
            out[i] = math::CothFrom(x[i], e[i], s);
            Note(status, i, s);
        }
        break;
    }
}

// arsin and arcos: the arc tangent of an argument made from x, finished per point.
template <double (*Argument)(double), double (*From)(double, double, int32_t &)>
MORLAINE_INLINE void AtanThenLoop(const double *x, double *out, Status *status, int n, double *t) {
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

MORLAINE_INLINE void ArcLoop(int routine, const double *x, double *out, Status *status, int n,
                             BatchWorkspace &w) {
    double *t = w.Temp[0];
    const auto count = static_cast<std::size_t>(n);
    switch (routine) {
    case 21:
        AtanThenLoop<math::ArsinAtanArgument, math::ArsinFrom>(x, out, status, n, t);
        break;
    case 22:
        AtanThenLoop<math::ArcosAtanArgument, math::ArcosFrom>(x, out, status, n, t);
        break;
    case 23:
        mathk::AtanBlock(x, out, count);
        break;
    default:
        for (int i = 0; i < n; ++i) {
            t[i] = math::ArcotgAtanArgument(x[i]);
        }
        mathk::AtanBlock(t, t, count);
        for (int i = 0; i < n; ++i) {
            out[i] = math::ArcotgFrom(x[i], t[i]);
        }
        break;
    }
}

// The routines' loops are compiled for the widest vectors the processor has (chosen when
// the program loads). They are exact IEEE arithmetic, never contracted into fused
// multiply-adds, so every version gives the same bits.
#define MORLAINE_WIDEST __attribute__((target_clones("avx512f", "avx2", "default")))

MORLAINE_WIDEST void RunUnary(int routine, const double *x, double *out, Status *status, int n,
                              BatchWorkspace &w) {
    switch (routine) {
    case 0:
        return UnaryLoop<math::Abs>(x, out, status, n);
    case 1:
        return UnaryLoop<math::Sqr>(x, out, status, n);
    case 2:
        return UnaryLoop<math::Sqrt>(x, out, status, n);
    case 3:
        return UnaryLoop<math::Int>(x, out, status, n);
    case 4:
        return UnaryLoop<math::Frac>(x, out, status, n);
    case 6:
        return LogLoop(false, x, out, status, n, w);
    case 7:
        return LogLoop(true, x, out, status, n, w);
    case 8:
        return mathk::ExpBlock(x, out, static_cast<std::size_t>(n));
    case 9:
    case 10:
    case 11:
    case 12:
        return HyperbolicLoop(routine, x, out, status, n, w);
    case 13:
        return UnaryLoop<math::Arsh>(x, out, status, n);
    case 14:
        return UnaryLoop<math::Arch>(x, out, status, n);
    case 15:
        return UnaryLoop<math::Arth>(x, out, status, n);
    case 16:
        return UnaryLoop<math::Arcoth>(x, out, status, n);
    case 17:
        return SinCosLoop(false, x, out, n, w);
    case 18:
        return SinCosLoop(true, x, out, n, w);
    case 19:
        return TgLoop(false, x, out, status, n, w);
    case 20:
        return TgLoop(true, x, out, status, n, w);
    case 21:
    case 22:
    case 23:
    case 24:
        return ArcLoop(routine, x, out, status, n, w);
    case 25:
        return UnaryLoop<math::Sgn>(x, out, status, n);
    case 40:
        return UnaryLoop<math::Plus>(x, out, status, n);
    case 41:
        return UnaryLoop<math::Minus>(x, out, status, n);
    default:
        return;
    }
}

MORLAINE_WIDEST void RunBinary(int routine, Operand a, Operand b, double *out, Status *status,
                               int n) {
    switch (routine) {
    case 26:
        return BinaryLoop<math::Power>(a, b, out, status, n);
    case 27:
        return BinaryLoop<math::Multiply>(a, b, out, status, n);
    case 28:
        return BinaryLoop<math::Divide>(a, b, out, status, n);
    case 29:
        return BinaryLoop<math::Add>(a, b, out, status, n);
    case 30:
        return BinaryLoop<math::Subtract>(a, b, out, status, n);
    case 31:
        return BinaryLoop<math::Maximum>(a, b, out, status, n);
    case 32:
        return BinaryLoop<math::Minimum>(a, b, out, status, n);
    case 33:
        return BinaryLoop<math::FuzzyXor>(a, b, out, status, n);
    case 34:
        return BinaryLoop<math::Equal>(a, b, out, status, n);
    case 35:
        return BinaryLoop<math::Greater>(a, b, out, status, n);
    case 36:
        return BinaryLoop<math::Less>(a, b, out, status, n);
    case 37:
        return BinaryLoop<math::NotEqual>(a, b, out, status, n);
    case 38:
        return BinaryLoop<math::GreaterEqual>(a, b, out, status, n);
    case 39:
        return BinaryLoop<math::LessEqual>(a, b, out, status, n);
    default:
        return;
    }
}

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
        const int routine = step.Index;
        double *out = work.Stack[d];
        top = d + 1;
        if (routine == RoutineRnd) {
            // Point p's step: state before it is start advanced p * R + nth times; the
            // next point's is R steps further.
            const auto perPoint = static_cast<uint64_t>(plan.RndPerPoint);
            uint32_t state = AdvanceRandom(randomStart, firstPoint * perPoint + step.RndNth);
            // s -> a s + c applied R times, as one affine step.
            const uint32_t strideC = AdvanceRandom(0u, perPoint);
            const uint32_t strideA = AdvanceRandom(1u, perPoint) - strideC;
            const Operand x = stack[d];
            for (int i = 0; i < n; ++i) {
                uint32_t s = state;
                out[i] = math::Rnd(x.P != nullptr ? x.P[i] : x.C, s);
                state = strideA * state + strideC;
            }
            stack[d] = {out, 0.0};
            continue;
        }
        const int arity = RoutineTable[routine].Arity;
        if (arity == 1) {
            const Operand x = stack[d];
            if (routine == RoutinePlusSign) {
                continue; // the value stays as it is, array or not
            }
            if (x.P == nullptr) {
                // One value for the whole block: the routine itself computes it once.
                double v[1] = {x.C};
                int32_t s = 0;
                RoutineTable[routine].Run(v, s);
                if (s != 0) {
                    Fill(status, n, s);
                }
                stack[d] = {nullptr, v[0]};
                continue;
            }
            RunUnary(routine, x.P, out, status, n, work);
            stack[d] = {out, 0.0};
        } else {
            const Operand a = stack[d];
            const Operand b = stack[d + 1];
            if (a.P == nullptr && b.P == nullptr) {
                double v[2] = {a.C, b.C};
                int32_t s = 0;
                RoutineTable[routine].Run(v, s);
                if (s != 0) {
                    Fill(status, n, s);
                }
                stack[d] = {nullptr, v[0]};
                continue;
            }
            RunBinary(routine, a, b, out, status, n);
            stack[d] = {out, 0.0};
        }
    }
    const Operand result = stack[top - 1];
    if (result.P != nullptr) {
        std::copy_n(result.P, n, values);
    } else {
        std::fill_n(values, n, result.C);
    }
}

} // namespace morlaine
