// Random formula texts over the whole formula language, for the differential tests that
// hold the block evaluator and the sampler to the point-by-point engine.
#pragma once

#include "engine/eval.h"
#include "engine/routines.h"

#include <cstdint>
#include <random>
#include <string>

namespace morlaine::test {

// Random formula texts built from the whole language: every function and operator, signs,
// comparisons, rnd, numbers that overflow or vanish, and codes short of operands.
class FormulaMaker {
public:
    explicit FormulaMaker(uint32_t seed) : rng_(seed) {}

    std::string Make() {
        std::string f = Expression(0);
        switch (Pick(20)) {
        case 0:
            return f.append("+"); // a binary operator short of its right operand
        case 1:
            return std::string("sin()*").append(f); // a function of nothing
        case 2:
            // Two values left: the last counts.
            return std::string("(").append(f).append(")(").append(Expression(2)).append(")");
        default:
            return f;
        }
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string Expression(int depth) {
        std::string e = Term(depth);
        const int terms = Pick(depth < 3 ? 4 : 2);
        for (int k = 0; k < terms; ++k) {
            e += OperatorTable[Pick(OperatorCount)].Text;
            e += Term(depth);
        }
        return e;
    }

    std::string Term(int depth) {
        const int s = Pick(8); // drawn before the atom's own picks
        std::string term = s == 0 ? "-" : (s == 1 ? "+" : "");
        term += Atom(depth);
        return term;
    }

    std::string Atom(int depth) {
        static const char *const vars[] = {"x", "y", "r", "theta", "u",  "v", "w", "t",
                                           "A", "B", "C", "D",     "pi", "e", "z"};
        static const char *const numbers[] = {"0",   "1",     "2",    "3",    "0.5",  "10",
                                              "1e5", "1e300", "1e20", "1000", "0.25", "7."};
        const int kind = Pick(depth < 4 ? 10 : 6);
        if (kind < 3) {
            return vars[Pick(15)];
        }
        if (kind < 5) {
            return numbers[Pick(12)];
        }
        if (kind < 6) {
            return Pick(2) == 0 ? "x" : "y";
        }
        if (kind < 9) {
            return std::string(RoutineTable[Pick(FunctionCount)].Name)
                .append("(")
                .append(Expression(depth + 1))
                .append(")");
        }
        return std::string("(").append(Expression(depth + 1)).append(")");
    }

    std::mt19937 rng_;
};

} // namespace morlaine::test
