#include "engine/routines.h"

namespace morlaine {
namespace {

using UnaryMath = double (*)(double, int32_t &);
using BinaryMath = double (*)(double, double, int32_t &);

template <UnaryMath F> void UnaryStep(double *operands, int32_t &status) {
    operands[0] = F(operands[0], status);
}

template <BinaryMath F> void BinaryStep(double *operands, int32_t &status) {
    operands[0] = F(operands[0], operands[1], status);
}

void RndStep(double *operands, int32_t &) {
    operands[0] = math::Rnd(operands[0], Engine.RandomState);
}

} // namespace

const RoutineEntry RoutineTable[RoutineCount] = {
    {"abs", 1, UnaryStep<math::Abs>},
    {"sqr", 1, UnaryStep<math::Sqr>},
    {"sqrt", 1, UnaryStep<math::Sqrt>},
    {"int", 1, UnaryStep<math::Int>},
    {"frac", 1, UnaryStep<math::Frac>},
    {"rnd", 1, RndStep},
    {"ln", 1, UnaryStep<math::Ln>},
    {"log", 1, UnaryStep<math::Log>},
    {"exp", 1, UnaryStep<math::Exp>},
    {"sh", 1, UnaryStep<math::Sh>},
    {"ch", 1, UnaryStep<math::Ch>},
    {"th", 1, UnaryStep<math::Th>},
    {"coth", 1, UnaryStep<math::Coth>},
    {"arsh", 1, UnaryStep<math::Arsh>},
    {"arch", 1, UnaryStep<math::Arch>},
    {"arth", 1, UnaryStep<math::Arth>},
    {"arcoth", 1, UnaryStep<math::Arcoth>},
    {"sin", 1, UnaryStep<math::Sin>},
    {"cos", 1, UnaryStep<math::Cos>},
    {"tg", 1, UnaryStep<math::Tg>},
    {"cotg", 1, UnaryStep<math::Cotg>},
    {"arsin", 1, UnaryStep<math::Arsin>},
    {"arcos", 1, UnaryStep<math::Arcos>},
    {"artg", 1, UnaryStep<math::Artg>},
    {"arcotg", 1, UnaryStep<math::Arcotg>},
    {"sgn", 1, UnaryStep<math::Sgn>},
    {"^", 2, BinaryStep<math::Power>},
    {"*", 2, BinaryStep<math::Multiply>},
    {"/", 2, BinaryStep<math::Divide>},
    {"+", 2, BinaryStep<math::Add>},
    {"-", 2, BinaryStep<math::Subtract>},
    {"|", 2, BinaryStep<math::Maximum>},
    {"&", 2, BinaryStep<math::Minimum>},
    {"@", 2, BinaryStep<math::FuzzyXor>},
    {"=", 2, BinaryStep<math::Equal>},
    {">", 2, BinaryStep<math::Greater>},
    {"<", 2, BinaryStep<math::Less>},
    {"<>", 2, BinaryStep<math::NotEqual>},
    {">=", 2, BinaryStep<math::GreaterEqual>},
    {"<=", 2, BinaryStep<math::LessEqual>},
    {"(+)", 1, UnaryStep<math::Plus>},
    {"(-)", 1, UnaryStep<math::Minus>},
};

std::string_view RoutineName(int routine) {
    if (routine < 0 || routine >= RoutineCount) {
        return {};
    }
    return RoutineTable[routine].Name;
}

} // namespace morlaine
