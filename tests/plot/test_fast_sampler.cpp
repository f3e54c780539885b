// The block evaluator and the parallel sampler against the point-by-point engine: for
// random formulas over the whole language and grids of many shapes, every stored height,
// statistic, status, the generator state and the variables must agree bit for bit.
#include "cpu/vector_code.h"
#include "cpu/workers.h"
#include "engine/batch_eval.h"
#include "engine/eval.h"
#include "engine/math_kernel.h"
#include "engine/routines.h"
#include "plot/plot_state.h"
#include "plot/sampler.h"
#include "support/bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace morlaine::test {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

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
        std::string sign;
        const int s = Pick(8);
        if (s == 0) {
            sign = "-";
        } else if (s == 1) {
            sign = "+";
        }
        return sign + Atom(depth);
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

struct Grid {
    double Xmin, Xmax, Ymin, Ymax;
    int32_t Xsegs, Ysegs;
};

// What a sampling leaves behind.
struct Outcome {
    std::vector<float> Heights;
    double Min = 0, Max = 0, Avg = 0;
    SampleResult Result;
    uint32_t Random = 0;
    int32_t EvalStatus = 0;
    double Variables[VariableCapacity] = {};
};

class FastSampler : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        plot = std::make_unique<PlotState>();
        SetupPlotDefaults(*plot);
    }

    void TearDown() override {
        cpu::UseIsa(cpu::BestIsa());
        cpu::LimitWorkers(cpu::WorkerCount());
    }

    Outcome Run(bool fast) {
        Outcome o;
        o.Result = fast ? SampleSurface(*plot) : SampleSurfaceSequential(*plot);
        for (int32_t i = 0; i <= plot->Xsegs; ++i) {
            o.Heights.insert(o.Heights.end(), plot->Heights[i], plot->Heights[i] + plot->Ysegs + 1);
        }
        o.Min = plot->HeightMin;
        o.Max = plot->HeightMax;
        o.Avg = plot->HeightAvg;
        o.Random = Engine.RandomState;
        o.EvalStatus = Engine.EvalStatus;
        std::memcpy(o.Variables, Engine.VariableTable.Values, sizeof o.Variables);
        return o;
    }

    // Samples the formula both ways from the same engine state and compares everything.
    void Compare(const std::string &formula, const Grid &g) {
        plot->Xmin = g.Xmin;
        plot->Xmax = g.Xmax;
        plot->Ymin = g.Ymin;
        plot->Ymax = g.Ymax;
        plot->Xsegs = g.Xsegs;
        plot->Ysegs = g.Ysegs;
        const auto saved = std::make_unique<EngineState>(Engine);
        const Outcome seq = Run(false);
        Engine = *saved;
        std::memset(plot->Heights, 0x7f, sizeof plot->Heights); // nothing carried over
        const Outcome fast = Run(true);
        std::ostringstream text;
        text << formula << " over " << g.Xsegs << "x" << g.Ysegs << " [" << g.Xmin << "," << g.Xmax
             << "]x[" << g.Ymin << "," << g.Ymax << "]";
        const std::string where = text.str();
        ASSERT_EQ(seq.Heights.size(), fast.Heights.size());
        for (size_t p = 0; p < seq.Heights.size(); ++p) {
            ASSERT_TRUE(SameBits(seq.Heights[p], fast.Heights[p]))
                << where << " at point " << p << ": " << seq.Heights[p] << " vs "
                << fast.Heights[p];
        }
        EXPECT_TRUE(SameBits(seq.Min, fast.Min)) << where << ": " << seq.Min << " vs " << fast.Min;
        EXPECT_TRUE(SameBits(seq.Max, fast.Max)) << where << ": " << seq.Max << " vs " << fast.Max;
        EXPECT_TRUE(SameBits(seq.Avg, fast.Avg)) << where << ": " << seq.Avg << " vs " << fast.Avg;
        EXPECT_EQ(seq.Result.SampleCount, fast.Result.SampleCount) << where;
        EXPECT_EQ(seq.Result.Status, fast.Result.Status) << where;
        EXPECT_EQ(seq.EvalStatus, fast.EvalStatus) << where;
        EXPECT_EQ(seq.Random, fast.Random) << where;
        for (int slot = 0; slot < VariableCapacity; ++slot) {
            EXPECT_TRUE(SameBits(seq.Variables[slot], fast.Variables[slot]))
                << where << " variable " << slot;
        }
    }

    bool Compile(const std::string &formula) {
        CompileFormula(formula, plot->Code);
        return Engine.EvalStatus == StatusOk;
    }

    std::unique_ptr<PlotState> plot;
};

const Grid Shapes[] = {
    {-10, 10, -10, 10, 100, 100}, // the default grid
    {-10, 10, -10, 10, 10, 10},   // the smallest
    {-3, 7, 2, -4, 37, 300},      // y reversed, columns longer than a block
    {5, -5, -1, 1, 300, 11},      // x reversed
    {2, 2, -10, 10, 12, 600},     // empty x range
    {-10, 10, 0, 0, 257, 13},     // empty y range
    {0, 0, 0, 0, 10, 10},         // a single point, repeated
    {-1e-300, 1e-300, -1, 1, 64, 1023},
    {-1e300, 1e300, -1e300, 1e300, 50, 50}, // r overflows
    {-3, 7, -10, 10, 10, 1023},             // the bounds of the counts together
};

TEST_F(FastSampler, RandomFormulasMatchThePointByPointSampler) {
    FormulaMaker maker(20261214);
    // Parameters holding a NaN and an infinity reach the formulas through A and B.
    SetVariable(plot->VarA, NaN);
    SetVariable(plot->VarB, Inf);
    SetVariable(plot->VarC, -0.0);
    SetVariable(SlotT, 1e-310);
    int compiled = 0;
    for (int n = 0; n < 600; ++n) {
        const std::string formula = maker.Make();
        if (!Compile(formula)) {
            continue;
        }
        ++compiled;
        const Grid &g = Shapes[n % std::size(Shapes)];
        Compare(formula, g);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(compiled, 400);
}

// Formulas chosen for their edges: every routine once, domain errors, NaN and infinite
// samples, stack faults, zeros of both signs (ties of the extremes), rnd.
TEST_F(FastSampler, ChosenFormulasMatchOnEveryShape) {
    const char *const formulas[] = {
        "cos(u*theta+v*sqrt(r)+w)",
        "x+y",
        "sqrt(x)",
        "1",
        "exp(100)+x",
        "th(1000)*x",
        "x/y",
        "0*x",
        "-(0*x)",
        "x*0-0",
        "ln(x)+log(y)",
        "rnd(1)",
        "rnd(x)+rnd(y)*rnd(r)",
        "x>y",
        "(x<=y)+(x<>y)*2-(x=y)|(x>=0)&(y<0)@0.5",
        "(-2)^x+x^y+x^0.5+0^y+y^-1",
        "abs(x)+sqr(y)+int(x)+frac(y)+sgn(x)",
        "sh(x)+ch(y)+th(x)+coth(y)",
        "arsh(x)+arch(y)+arth(x/10)+arcoth(y)",
        "sin(x*1e20)+cos(y)+tg(x)+cotg(y)",
        "arsin(x/10)+arcos(y/10)+artg(x)+arcotg(y)",
        "arsin(x)+arcos(y)",
        "x+",
        "sin()",
        "-()",
        "rnd(1)+sin()",
        "()",
        "(x)(y)",
        "A+x",
        "B*x",
        "x*sqrt(-1)+sqrt(4)",
        "theta",
        "r",
        "sqr(sqr(sqr(x)))*1e300",
    };
    for (const char *formula : formulas) {
        ASSERT_TRUE(Compile(formula)) << formula;
        for (const Grid &g : Shapes) {
            Compare(formula, g);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Every routine of the routine table alone, on arrays and next to constants: a routine
// that the block evaluator leaves out cannot hide behind its neighbours.
TEST_F(FastSampler, EveryRoutineOfTheTableMatchesAlone) {
    std::vector<std::string> formulas = {"-x", "+y", "-(2)", "+(x*y)"};
    for (int k = 0; k < FunctionCount; ++k) {
        const std::string name(RoutineTable[k].Name);
        formulas.push_back(name + "(x/3)");
        formulas.push_back(name + "(y*theta)");
        formulas.push_back(name + "(0.5)+x");
    }
    for (const OperatorEntry &op : OperatorTable) {
        const std::string text(op.Text);
        formulas.push_back("x" + text + "y/4");
        formulas.push_back("2" + text + "x");
        formulas.push_back("y" + text + "3");
    }
    for (const std::string &formula : formulas) {
        ASSERT_TRUE(Compile(formula)) << formula;
        for (const Grid &g : {Shapes[0], Shapes[2]}) {
            Compare(formula, g);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// The same on every instruction set this processor has and on one and on all threads:
// the point-by-point engine follows the kernel's choice, so they agree on each.
TEST_F(FastSampler, EveryInstructionSetAndThreadCountAgrees) {
    FormulaMaker maker(7);
    std::vector<std::string> formulas = {"cos(u*theta+v*sqrt(r)+w)", "rnd(x)*sin(y)"};
    while (formulas.size() < 40) {
        std::string f = maker.Make();
        if (Compile(f)) {
            formulas.push_back(f);
        }
    }
    for (cpu::Isa isa : cpu::EveryIsa) {
        if (!cpu::UseIsa(isa)) {
            continue;
        }
        for (int threads : {1, 2, 3}) {
            cpu::LimitWorkers(threads);
            for (size_t k = 0; k < formulas.size(); ++k) {
                ASSERT_TRUE(Compile(formulas[k]));
                Compare(formulas[k], Shapes[(k + threads) % std::size(Shapes)]);
                if (k < 2 && threads < 3) {
                    Compare(formulas[k], Grid{-10, 10, -10, 10, 1023, 1023});
                }
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// r and theta are kept from one sampling to the next while the grid stays the same: after
// each change below, one that keeps them and one that must not, the sampler still gives
// what the point-by-point run computes afresh.
TEST_F(FastSampler, ResamplingAfterEachChangeMatches) {
    // Each grid below differs from the one before it in one number alone.
    const Grid grid = Shapes[0];
    const Grid g1{-9.5, 10, -10, 10, 100, 100};
    const Grid g2{-9.5, 10.5, -10, 10, 100, 100};
    const Grid g3{-9.5, 10.5, -9.5, 10, 100, 100};
    const Grid g4{-9.5, 10.5, -9.5, 10.5, 100, 100};
    const Grid g5{-9.5, 10.5, -9.5, 10.5, 101, 100};
    const Grid g6{-9.5, 10.5, -9.5, 10.5, 101, 99};
    const char *const standard = "cos(u*theta+v*sqrt(r)+w)";
    const cpu::Isa best = cpu::BestIsa();
    struct Step {
        const char *What;
        const char *Formula;
        Grid G;
        double U;
        cpu::Isa Isa;
    };
    const Step steps[] = {
        {"neither r nor theta read", "x+y", grid, StartU, best},
        {"r read first", "r", grid, StartU, best},
        {"theta read, r kept", "theta+r", grid, StartU, best},
        {"both kept", standard, grid, StartU, best},
        {"a dragged parameter", standard, grid, 5.25, best},
        {"another x start", standard, g1, 5.25, best},
        {"another x end", standard, g2, 5.25, best},
        {"another y start", standard, g3, 5.25, best},
        {"another y end", standard, g4, 5.25, best},
        {"more columns", standard, g5, 5.25, best},
        {"fewer rows", standard, g6, 5.25, best},
        {"the grid back, theta read first", "theta", grid, 5.25, best},
        {"r read, theta kept", "theta*r", grid, 5.25, best},
        {"the portable maths", "theta-r", grid, 5.25, cpu::Isa::Portable},
        {"the best maths again", "theta-r", grid, 5.25, best},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.What);
        ASSERT_TRUE(cpu::UseIsa(step.Isa));
        SetVariable(SlotU, step.U);
        ASSERT_TRUE(Compile(step.Formula));
        Compare(step.Formula, step.G);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The block evaluator alone, on points that no grid produces: NaN, infinities, signed
// zeros, tiny and huge values in every variable, blocks of every length.
TEST_F(FastSampler, BlocksMatchPointByPointOnExtremeValues) {
    const double specials[] = {
        0.0,   -0.0,   1.0, -1.0, 0.5, -0.5,   2.0,     1e-310, 1e20,    -1e20,
        1e300, -1e300, Inf, -Inf, NaN, 0x1p63, -0x1p63, 1000.0, -1000.0, 0.9999999999999999,
        3.0,   -7.25};
    std::mt19937 rng(99);
    std::uniform_int_distribution<size_t> pick(0, std::size(specials) - 1);
    std::uniform_real_distribution<double> real(-4, 4);
    FormulaMaker maker(31337);
    auto plan = std::make_unique<BatchPlan>();
    auto work = std::make_unique<BatchWorkspace>();
    std::vector<double> xs(BatchBlockSize), ys(BatchBlockSize), values(BatchBlockSize);
    std::vector<int8_t> status(BatchBlockSize);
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
        BatchVariables vars;
        for (int slot = 0; slot < VariableCapacity; ++slot) {
            vars.Scalars[slot] = Engine.VariableTable.Values[slot];
        }
        vars.Arrays[SlotX] = xs.data();
        vars.Arrays[SlotY] = ys.data();
        vars.Arrays[plot->VarR] = ys.data();
        vars.Scalars[plot->VarTheta] = specials[n % std::size(specials)];
        const uint32_t start = Engine.RandomState;
        const uint64_t firstPoint = static_cast<uint64_t>(n) * 1000;
        PlanBatch(code, *plan);
        RunBatch(*plan, vars, count, firstPoint, start, *work, values.data(), status.data());

        Engine.RandomState = AdvanceRandom(start, firstPoint * plan->RndPerPoint);
        SetVariable(plot->VarTheta, specials[n % std::size(specials)]);
        for (int i = 0; i < count; ++i) {
            SetVariable(SlotX, xs[i]);
            SetVariable(SlotY, ys[i]);
            SetVariable(plot->VarR, ys[i]);
            const double expected = EvaluateFormula(code);
            ASSERT_TRUE(SameBits(expected, values[i]))
                << formula << " at x=" << xs[i] << " y=" << ys[i] << ": " << expected << " vs "
                << values[i];
            ASSERT_EQ(Engine.EvalStatus, status[i]) << formula << " at x=" << xs[i];
        }
        Engine.RandomState = start;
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
