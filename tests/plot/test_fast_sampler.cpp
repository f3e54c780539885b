// The parallel sampler against the point-by-point sampler: for random formulas over the
// whole language and grids of many shapes, every stored height, statistic, status, the
// generator state and the variables must agree bit for bit. (The block evaluator on its
// own, and the maths kernel, are tested in tests/engine/test_batch_eval.cpp.)
#include "cpu/vector_code.h"
#include "cpu/workers.h"
#include "engine/eval.h"
#include "engine/routines.h"
#include "plot/plot_state.h"
#include "plot/sampler.h"
#include "support/bits.h"
#include "support/formula_maker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace morlaine::test {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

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

} // namespace
} // namespace morlaine::test
