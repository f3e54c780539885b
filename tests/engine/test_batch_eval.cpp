// The block evaluator and the maths kernel against the point-by-point engine: for every
// point of a block, the value, the status and the generator's steps must be those of
// EvaluateFormula, bit for bit, on every instruction set; and each kernel function's scalar
// form must be its block form on one point.
#include "cpu/vector_code.h"
#include "engine/batch_eval.h"
#include "engine/eval.h"
#include "engine/math_kernel.h"
#include "engine/routines.h"
#include "plot/plot_variables.h"
#include "support/bits.h"
#include "support/formula_maker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace morlaine::test {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The engine as the program's start-up leaves it, with the plot's variables (r, theta,
// A..D) that the random formulas use.
class BlockEvaluator : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        slots = StartPlotVariables();
    }
    void TearDown() override { cpu::UseIsa(cpu::BestIsa()); }

    // Runs the code on the first count points (x, y, r = y, one theta for all) as one block
    // and point by point from the same generator state: values and statuses must agree.
    void ExpectBlockMatches(const std::string &formula, const Code &code,
                            const std::vector<double> &xs, const std::vector<double> &ys,
                            double theta, int count, uint64_t firstPoint) {
        BatchVariables vars;
        for (int slot = 0; slot < VariableCapacity; ++slot) {
            vars.Scalars[slot] = Engine.VariableTable.Values[slot];
        }
        vars.Arrays[SlotX] = xs.data();
        vars.Arrays[SlotY] = ys.data();
        vars.Arrays[slots.R] = ys.data();
        vars.Scalars[slots.Theta] = theta;
        const uint32_t start = Engine.RandomState;
        PlanBatch(code, *plan);
        RunBatch(*plan, vars, count, firstPoint, start, *work, values.data(), status.data());

        Engine.RandomState = AdvanceRandom(start, firstPoint * plan->RndPerPoint);
        SetVariable(slots.Theta, theta);
        for (int i = 0; i < count; ++i) {
            SetVariable(SlotX, xs[i]);
            SetVariable(SlotY, ys[i]);
            SetVariable(slots.R, ys[i]);
            const double expected = EvaluateFormula(code);
            ASSERT_TRUE(SameBits(expected, values[i]))
                << formula << " at x=" << xs[i] << " y=" << ys[i] << ": " << expected << " vs "
                << values[i];
            ASSERT_EQ(Engine.EvalStatus, status[i]) << formula << " at x=" << xs[i];
        }
        Engine.RandomState = start;
    }

    PlotVariableSlots slots;
    std::unique_ptr<BatchPlan> plan = std::make_unique<BatchPlan>();
    std::unique_ptr<BatchWorkspace> work = std::make_unique<BatchWorkspace>();
    std::vector<double> values = std::vector<double>(BatchBlockSize);
    std::vector<int8_t> status = std::vector<int8_t>(BatchBlockSize);
};

// Points that no grid produces: NaN, infinities, signed zeros, tiny and huge values.
const double Specials[] = {
    0.0,   -0.0,   1.0, -1.0, 0.5, -0.5,   2.0,     1e-310, 1e20,    -1e20,
    1e300, -1e300, Inf, -Inf, NaN, 0x1p63, -0x1p63, 1000.0, -1000.0, 0.9999999999999999,
    3.0,   -7.25};

// The block evaluator alone, on points that no grid produces: NaN, infinities, signed
// zeros, tiny and huge values in every variable, blocks of every length.
TEST_F(BlockEvaluator, BlocksMatchPointByPointOnExtremeValues) {
    const auto &specials = Specials;
    std::mt19937 rng(99);
    std::uniform_int_distribution<size_t> pick(0, std::size(specials) - 1);
    std::uniform_real_distribution<double> real(-4, 4);
    FormulaMaker maker(31337);
    std::vector<double> xs(BatchBlockSize), ys(BatchBlockSize);
    Code code;
    for (int n = 0; n < 1500; ++n) {
        const std::string formula = maker.Make();
        CompileFormula(formula, code);
        if (Engine.EvalStatus != StatusOk) {
            continue;
        }
        const int count = 1 + n % BatchBlockSize;
        for (int i = 0; i < count; ++i) {
            xs[i] = (rng() & 1) != 0 ? specials[pick(rng)] : real(rng);
            ys[i] = (rng() & 1) != 0 ? specials[pick(rng)] : real(rng);
        }
        const double theta = specials[n % std::size(specials)];
        const uint64_t firstPoint = static_cast<uint64_t>(n) * 1000;
        ExpectBlockMatches(formula, code, xs, ys, theta, count, firstPoint);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Every row of the routine table alone, on every instruction set: on arrays of the special
// values (each with its neighbours of every kind, in whole vectors and in tails), and with
// a single value on either side of an operator. A row whose block form differs from its
// point form in one bit shows here, whatever its neighbours in a formula.
TEST_F(BlockEvaluator, EveryRowMatchesItsPointFormOnEveryInstructionSet) {
    std::vector<std::string> formulas;
    for (int k = 0; k < RoutineCount; ++k) {
        const std::string name(RoutineTable[k].Name);
        if (k < FunctionCount) {
            formulas.push_back(name + "(x)");
            formulas.push_back(name + "(theta)+y");
        } else if (RoutineTable[k].Arity == 2) {
            formulas.push_back("x" + name + "y");
            formulas.push_back("2" + name + "x");
            formulas.push_back("y" + name + "3");
        } else {
            formulas.push_back(std::string(1, name[1]) + "x");
            formulas.push_back(std::string(1, name[1]) + "(x*y)");
        }
    }
    std::vector<double> xs(BatchBlockSize), ys(BatchBlockSize);
    for (int i = 0; i < BatchBlockSize; ++i) {
        xs[i] = Specials[static_cast<size_t>(i) % std::size(Specials)];
        ys[i] = Specials[static_cast<size_t>(i / 3 + 5) % std::size(Specials)];
    }
    Code code;
    for (cpu::Isa isa : cpu::EveryIsa) {
        if (!cpu::UseIsa(isa)) {
            continue;
        }
        SCOPED_TRACE(cpu::IsaName(isa));
        for (const std::string &formula : formulas) {
            CompileFormula(formula, code);
            ASSERT_EQ(Engine.EvalStatus, StatusOk) << formula;
            for (int count : {BatchBlockSize, 7}) {
                ExpectBlockMatches(formula, code, xs, ys, 0.75, count, 3);
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// The jump must land where the engine's own generator gets by stepping.
TEST(RandomJump, JumpsMatchSteppingTheGenerator) {
    StartEngine();
    Code code;
    CompileFormula("rnd(1)", code);
    ASSERT_EQ(Engine.EvalStatus, StatusOk);
    for (uint64_t steps = 0; steps < 3000; ++steps) {
        ASSERT_EQ(AdvanceRandom(0, steps), Engine.RandomState) << steps;
        EvaluateFormula(code);
    }
    const uint32_t state = Engine.RandomState;
    EXPECT_EQ(AdvanceRandom(AdvanceRandom(0, 1000), 2000), state);
    // A whole period of 2^32 steps comes back to the start.
    EXPECT_EQ(AdvanceRandom(777, uint64_t{1} << 32), 777u);
}

// The kernel's values at the points the formula language pins down, on every instruction
// set: the point-by-point engine gives them and the block path with it.
TEST(MathKernel, PinnedValuesHoldOnEveryInstructionSet) {
    struct Case {
        const char *Formula;
        double Value;
        int32_t Status;
    };
    const Case cases[] = {
        {"2^0.5", 1.4142135623730951, 0},
        {"arcotg(1)", 2.356194490192345, 0},
        {"artg(1)", std::numbers::pi / 4, 0},
        {"log(100)", 2, 0},
        {"log(1000)", 3, 0},
        {"exp(0)", 1, 0},
        {"ln(1)", 0, 0},
        {"sh(0)", 0, 0},
        {"ch(0)", 1, 0},
        {"coth(0)", 0, StatusUndefined},
        {"arsin(1)", std::numbers::pi / 2, 0},
        {"arcos(-1)", std::numbers::pi, 0},
        {"sin(1e20)", 0, 0},
        {"cos(0)", 1, 0},
        {"sin(0)", 0, 0},
        {"tg(1e20)", 1e20, StatusUndefined},
        {"ln(0)", 0, StatusUndefined},
        {"sqrt(-4)", -4, StatusUndefined},
    };
    for (cpu::Isa isa : cpu::EveryIsa) {
        if (!cpu::UseIsa(isa)) {
            continue;
        }
        StartEngine();
        Code code;
        for (const Case &c : cases) {
            CompileFormula(c.Formula, code);
            ASSERT_EQ(Engine.EvalStatus, StatusOk) << c.Formula;
            const double v = EvaluateFormula(code);
            EXPECT_EQ(v, c.Value) << c.Formula << " on " << cpu::IsaName(isa);
            EXPECT_EQ(Engine.EvalStatus, c.Status) << c.Formula << " on " << cpu::IsaName(isa);
        }
        CompileFormula("th(1000)", code);
        EXPECT_TRUE(std::isnan(EvaluateFormula(code)));
        EXPECT_EQ(Engine.EvalStatus, StatusOk);
        // Polar angles of the default grid: corner, axes.
        EXPECT_EQ(mathk::Atan2(-10, -10), -3 * std::numbers::pi / 4) << cpu::IsaName(isa);
        EXPECT_EQ(mathk::Atan2(10, 0), std::numbers::pi / 2);
        EXPECT_EQ(mathk::Atan2(0, 10), 0.0);
        EXPECT_EQ(mathk::Atan2(0, -10), std::numbers::pi);
        EXPECT_EQ(mathk::Atan2(-10, 0), -std::numbers::pi / 2);
        EXPECT_EQ(mathk::Atan2(0, 0), 0.0);
    }
    cpu::UseIsa(cpu::BestIsa());
}

// The scalar form is the block form on one point, whatever the other points of the block
// hold: magnitudes from tiny to huge side by side, NaN and infinities, on every
// instruction set, in whole vectors and in the short tails of blocks of every length.
TEST(MathKernel, ScalarFormEqualsEveryLaneOfTheBlockForm) {
    const double specials[] = {0,    -0.0, 1e-310, 14.9, 15,   15.1, 1e13, 1e14,
                               1e15, 1e20, 1e300,  Inf,  -Inf, NaN,  710,  -745};
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    auto value = [&] {
        const uint64_t r = rng();
        if (r % 3 == 0) {
            return specials[(r >> 8) % std::size(specials)];
        }
        return std::ldexp(unit(rng), static_cast<int>((r >> 16) % 120) - 60);
    };
    using Block = void (*)(const double *, double *, std::size_t);
    using Scalar = double (*)(double);
    const std::pair<Block, Scalar> functions[] = {
        {mathk::SinBlock, mathk::Sin},   {mathk::CosBlock, mathk::Cos},
        {mathk::AtanBlock, mathk::Atan}, {mathk::ExpBlock, mathk::Exp},
        {mathk::LogBlock, mathk::Log},   {mathk::Log10Block, mathk::Log10},
    };
    std::vector<double> x(4096), y(4096), out(4096);
    for (cpu::Isa isa : cpu::EveryIsa) {
        if (!cpu::UseIsa(isa)) {
            continue;
        }
        for (double &v : x) {
            v = value();
        }
        for (double &v : y) {
            v = value();
        }
        // The whole array as one block, then again cut into pieces of 1 to 11 values: every
        // tail length of every vector width.
        auto check = [&](size_t first, size_t length) {
            for (const auto &[block, scalar] : functions) {
                block(x.data() + first, out.data(), length);
                for (size_t i = 0; i < length; ++i) {
                    ASSERT_TRUE(SameBits(out[i], scalar(x[first + i])))
                        << cpu::IsaName(isa) << " at " << x[first + i] << " of " << length;
                }
            }
            mathk::Atan2Block(x.data() + first, y.data() + first, out.data(), length);
            for (size_t i = 0; i < length; ++i) {
                ASSERT_TRUE(SameBits(out[i], mathk::Atan2(x[first + i], y[first + i])))
                    << cpu::IsaName(isa) << " of " << length;
            }
        };
        check(0, x.size());
        for (size_t first = 0, length = 1; first + length <= x.size();
             first += length, length = length % 11 + 1) {
            check(first, length);
        }
    }
    cpu::UseIsa(cpu::BestIsa());
}

} // namespace
} // namespace morlaine::test
