/*
 * Supplies the table through which the evaluator applies a routine by its number, with the arity
 * it needs to find the operands on the stack. Each row's step works in place: it reads its
 * operands from the stack slots it is given and leaves the result in the lowest one. The steps
 * share one status, which the evaluator sets to StatusOk before the pass and stores in the engine
 * after it. A compile-time check ties row positions to routine numbers, since lookups go by
 * position alone.
 */
#include "engine/routines.h"

namespace morlaine {
namespace {

using UnaryMath = double (*)(double, int32_t &);
using BinaryMath = double (*)(double, double, int32_t &);

template <UnaryMath F> void UnaryStep(double *operands, int32_t &status) {
    operands[0] = F(operands[0], status);
}

// The evaluator lowers its depth before the call, so both operands lie at and just above the new
// top. With five values on the stack and Arity 2, depth becomes 4 and operands points at
// values[3]; the result replaces values[3], and values[4] is left behind as a dead slot.
template <BinaryMath F> void BinaryStep(double *operands, int32_t &status) {
    operands[0] = F(operands[0], operands[1], status);
}

// Needs its own step because math::Rnd takes the engine's random state where the other functions
// take the status; the status stays as it was.
void RndStep(double *operands, int32_t &) {
    operands[0] = math::Rnd(operands[0], Engine.RandomState);
}

} // namespace

// Arity must match the step: a BinaryStep row marked 1 would read a slot above the top of the
// stack.
constexpr RoutineEntry RoutineTable[RoutineCount] = {
    {RoutineAbs, "abs", 1, UnaryStep<math::Abs>},
    {RoutineSqr, "sqr", 1, UnaryStep<math::Sqr>},
    {RoutineSqrt, "sqrt", 1, UnaryStep<math::Sqrt>},
    {RoutineInt, "int", 1, UnaryStep<math::Int>},
    {RoutineFrac, "frac", 1, UnaryStep<math::Frac>},
    {RoutineRnd, "rnd", 1, RndStep},
    {RoutineLn, "ln", 1, UnaryStep<math::Ln>},
    {RoutineLog, "log", 1, UnaryStep<math::Log>},
    {RoutineExp, "exp", 1, UnaryStep<math::Exp>},
    {RoutineSh, "sh", 1, UnaryStep<math::Sh>},
    {RoutineCh, "ch", 1, UnaryStep<math::Ch>},
    {RoutineTh, "th", 1, UnaryStep<math::Th>},
    {RoutineCoth, "coth", 1, UnaryStep<math::Coth>},
    {RoutineArsh, "arsh", 1, UnaryStep<math::Arsh>},
    {RoutineArch, "arch", 1, UnaryStep<math::Arch>},
    {RoutineArth, "arth", 1, UnaryStep<math::Arth>},
    {RoutineArcoth, "arcoth", 1, UnaryStep<math::Arcoth>},
    {RoutineSin, "sin", 1, UnaryStep<math::Sin>},
    {RoutineCos, "cos", 1, UnaryStep<math::Cos>},
    {RoutineTg, "tg", 1, UnaryStep<math::Tg>},
    {RoutineCotg, "cotg", 1, UnaryStep<math::Cotg>},
    {RoutineArsin, "arsin", 1, UnaryStep<math::Arsin>},
    {RoutineArcos, "arcos", 1, UnaryStep<math::Arcos>},
    {RoutineArtg, "artg", 1, UnaryStep<math::Artg>},
    {RoutineArcotg, "arcotg", 1, UnaryStep<math::Arcotg>},
    {RoutineSgn, "sgn", 1, UnaryStep<math::Sgn>},
    {RoutinePower, OperatorOf(RoutinePower).Text, 2, BinaryStep<math::Power>},
    {RoutineMultiply, OperatorOf(RoutineMultiply).Text, 2, BinaryStep<math::Multiply>},
    {RoutineDivide, OperatorOf(RoutineDivide).Text, 2, BinaryStep<math::Divide>},
    {RoutineAdd, OperatorOf(RoutineAdd).Text, 2, BinaryStep<math::Add>},
    {RoutineSubtract, OperatorOf(RoutineSubtract).Text, 2, BinaryStep<math::Subtract>},
    {RoutineMaximum, OperatorOf(RoutineMaximum).Text, 2, BinaryStep<math::Maximum>},
    {RoutineMinimum, OperatorOf(RoutineMinimum).Text, 2, BinaryStep<math::Minimum>},
    {RoutineFuzzyXor, OperatorOf(RoutineFuzzyXor).Text, 2, BinaryStep<math::FuzzyXor>},
    {RoutineEqual, OperatorOf(RoutineEqual).Text, 2, BinaryStep<math::Equal>},
    {RoutineGreater, OperatorOf(RoutineGreater).Text, 2, BinaryStep<math::Greater>},
    {RoutineLess, OperatorOf(RoutineLess).Text, 2, BinaryStep<math::Less>},
    {RoutineNotEqual, OperatorOf(RoutineNotEqual).Text, 2, BinaryStep<math::NotEqual>},
    {RoutineGreaterEqual, OperatorOf(RoutineGreaterEqual).Text, 2, BinaryStep<math::GreaterEqual>},
    {RoutineLessEqual, OperatorOf(RoutineLessEqual).Text, 2, BinaryStep<math::LessEqual>},
    {RoutinePlusSign, "(+)", 1, UnaryStep<math::Plus>},
    {RoutineMinusSign, "(-)", 1, UnaryStep<math::Minus>},
};

namespace {
// Runs at compile time only. RoutineAbs is 0 and RoutineSqr is 1, so swapping their rows would put
// Id 1 at position 0 and stop the build, instead of letting formulas run the wrong function.
constexpr bool EachRowAtItsNumber() {
    for (int k = 0; k < RoutineCount; ++k) {
        if (RoutineTable[k].Id != k) {
            return false;
        }
    }
    return true;
}
} // namespace
static_assert(EachRowAtItsNumber(), "a row of RoutineTable stands at another routine's number");

// A number outside 0 to RoutineCount - 1 gives an empty view, so callers may pass an unchecked
// one.
std::string_view RoutineName(int routine) {
    if (routine < 0 || routine >= RoutineCount) {
        return {};
    }
    return RoutineTable[routine].Name;
}

} // namespace morlaine
