// The surface sampler: grid arithmetic, polar coordinates, stored heights and statistics.
#include "support/plot_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace morlaine::test {
namespace {

using std::numbers::pi;
constexpr double Inf = std::numeric_limits<double>::infinity();

using Sampler = PlotFixture;

// Heights are single precision: a coordinate sampled through the formula "x" comes back
// rounded to float.
double Stored(double value) {
    return static_cast<float>(value);
}

TEST_F(Sampler, GridPointsCarryCartesianAndPolarCoordinates) {
    struct Point {
        int i, j;
        double x, y, r, theta;
    };
    const double diag = std::sqrt(200.0);
    const Point points[] = {
        {0, 0, -10, -10, diag, -3 * pi / 4}, // corner
        {100, 50, 10, 0, 10, pi / 2},        // positive x axis
        {50, 100, 0, 10, 10, 0},             // positive y axis: theta is measured from it
        {0, 50, -10, 0, 10, -pi / 2},        // negative x axis
        {50, 0, 0, -10, 10, pi},             // negative y axis
        {50, 50, 0, 0, 0, 0},                // origin
        {100, 100, 10, 10, diag, pi / 4},
        {75, 25, 5, -5, std::sqrt(50.0), 3 * pi / 4},
    };
    const char *formulas[] = {"x", "y", "r", "theta"};
    for (int f = 0; f < 4; ++f) {
        Use(formulas[f]);
        SampleSurface(*plot);
        for (const Point &p : points) {
            const double expected[] = {p.x, p.y, p.r, p.theta};
            EXPECT_EQ(plot->Heights[p.i][p.j], Stored(expected[f]))
                << formulas[f] << " at (" << p.i << ", " << p.j << ")";
        }
    }
}

TEST_F(Sampler, VariablesKeepTheLastGridPoint) {
    Use("x");
    SetRanges(-3, 7, 2, -4, 10, 20);
    SampleSurface(*plot);
    EXPECT_EQ(VariableValue(SlotX), 7);
    EXPECT_EQ(VariableValue(SlotY), -4);
    EXPECT_EQ(VariableValue(plot->VarR), std::sqrt(65.0));
    EXPECT_EQ(VariableValue(plot->VarTheta), std::atan2(7.0, -4.0));
    // The parameters are not touched.
    EXPECT_EQ(VariableValue(SlotU), 5);
}

TEST_F(Sampler, SpanIsMultipliedByTheIndexBeforeTheDivision) {
    // (0.9 / 10) * 10 misses 0.9; (0.9 * 10) / 10 hits it.
    ASSERT_NE((0.9 / 10) * 10, 0.9);
    Use("x");
    SetRanges(0, 0.9, 0, 0.9, 10, 10);
    SampleSurface(*plot);
    EXPECT_EQ(VariableValue(SlotX), 0.9);
    EXPECT_EQ(VariableValue(SlotY), 0.9);
}

TEST_F(Sampler, RangesInAnyOrder) {
    struct Case {
        const char *what;
        double xmin, xmax;
        double first, last; // x of column 0 and of column Xsegs
    };
    const Case cases[] = {
        {"reversed", 10, -10, 10, -10},
        {"empty", 3, 3, 3, 3},
        {"ordinary", -1, 1, -1, 1},
    };
    Use("x");
    for (const Case &c : cases) {
        SetRanges(c.xmin, c.xmax, -10, 10, 20, 10);
        const SampleResult result = SampleSurface(*plot);
        EXPECT_EQ(result.Status, StatusOk) << c.what;
        EXPECT_EQ(result.SampleCount, 21 * 11) << c.what;
        for (int j = 0; j <= 10; ++j) {
            EXPECT_EQ(plot->Heights[0][j], c.first) << c.what;
            EXPECT_EQ(plot->Heights[20][j], c.last) << c.what;
        }
        EXPECT_EQ(plot->HeightMin, std::min(c.first, c.last)) << c.what;
        EXPECT_EQ(plot->HeightMax, std::max(c.first, c.last)) << c.what;
    }
}

TEST_F(Sampler, CellsOutsideTheGridKeepEarlierValues) {
    Use("1");
    SetRanges(-10, 10, -10, 10, 200, 200);
    SampleSurface(*plot);
    Use("2");
    SetRanges(-10, 10, -10, 10, 50, 50);
    SampleSurface(*plot);
    EXPECT_EQ(plot->Heights[50][50], 2);
    EXPECT_EQ(plot->Heights[51][0], 1);
    EXPECT_EQ(plot->Heights[0][51], 1);
    EXPECT_EQ(plot->Heights[200][200], 1);
    EXPECT_EQ(plot->Heights[201][0], 0);
}

TEST_F(Sampler, LargestGridFillsTheWholeBlock) {
    Use("x*y");
    SetRanges(-1, 1, -1, 1, MaxSegs, MaxSegs);
    const SampleResult result = SampleSurface(*plot);
    EXPECT_EQ(result.SampleCount, GridSize * GridSize);
    EXPECT_EQ(plot->Heights[0][0], 1);
    EXPECT_EQ(plot->Heights[GridSize - 1][0], -1);
    EXPECT_EQ(plot->Heights[GridSize - 1][GridSize - 1], 1);
    EXPECT_EQ(plot->HeightMin, -1);
    EXPECT_EQ(plot->HeightMax, 1);
}

// Statistics over the default grid (101 x 101 points, -10..10 on both axes).
struct StatsCase {
    const char *name;
    const char *formula;
    int32_t status; // of the last grid point
    int32_t count;
    double min, max, avg;
    double avgTolerance; // 0: exact
};

// Mean of sqrt(x_i) over the 51 columns with x_i >= 0, each rounded to float as stored.
double SqrtColumnsAverage() {
    double sum = 0;
    for (int i = 50; i <= 100; ++i) {
        sum += Stored(std::sqrt(-10 + (20.0 * i) / 100));
    }
    return sum / 51;
}

class SamplerStats : public PlotFixture, public ::testing::WithParamInterface<StatsCase> {};

TEST_P(SamplerStats, MatchTheStoredHeights) {
    const StatsCase &c = GetParam();
    Use(c.formula);
    const SampleResult result = SampleSurface(*plot);
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.SampleCount, c.count);
    EXPECT_EQ(plot->HeightMin, c.min);
    EXPECT_EQ(plot->HeightMax, c.max);
    if (std::isnan(c.avg)) {
        EXPECT_TRUE(std::isnan(plot->HeightAvg)) << plot->HeightAvg;
    } else if (c.avgTolerance == 0) {
        EXPECT_EQ(plot->HeightAvg, c.avg);
    } else {
        EXPECT_NEAR(plot->HeightAvg, c.avg, c.avgTolerance);
    }
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    DefaultGrid, SamplerStats,
    ::testing::Values(StatsCase{"XPlusY", "x+y", StatusOk, 10201, -20, 20, 0, 1e-9},
                      StatsCase{"Constant", "1", StatusOk, 10201, 1, 1, 1, 0},
                      // Every statistic uses the stored single value, not the double result.
                      StatsCase{"StoredSingle", "1/3", StatusOk, 10201, Stored(1.0 / 3),
                                Stored(1.0 / 3), Stored(1.0 / 3), 0},
                      // x < 0 fails and leaves x, which enters the extremes but not the average;
                      // the last point (10, 10) succeeds.
                      StatsCase{"SqrtOfX", "sqrt(x)", StatusOk, 51 * 101, -10,
                                Stored(std::sqrt(10.0)), SqrtColumnsAverage(), 1e-12},
                      // Only the last column fails: the status is the last point's.
                      StatsCase{"LastColumnFails", "1/(x<10)", StatusUndefined, 100 * 101, 1, 1, 1,
                                0},
                      // Fails everywhere; ln leaves its argument -1-r.
                      StatsCase{"FailsEverywhere", "ln(-1-r)", StatusUndefined, 0,
                                Stored(-1 - std::sqrt(200.0)), -1, NaN, 0},
                      // Beyond single precision: stored as infinities, which enter the extremes
                      // and, on success, the average.
                      StatsCase{"AllInfinite", "exp(100)", StatusOk, 10201, 1e30, Inf, Inf, 0},
                      StatsCase{"RisesToInfinity", "exp(x*10)", StatusOk, 10201,
                                Stored(std::exp(-100.0)), Inf, Inf, 0},
                      StatsCase{"FallsToMinusInfinity", "-exp(x*10)", StatusOk, 10201, -Inf,
                                -Stored(std::exp(-100.0)), -Inf, 0}),
    [](const ::testing::TestParamInfo<StatsCase> &param) { return param.param.name; });

// A not-a-number sample is stored but describes no height: it enters neither the
// extremes nor the average nor the count.
TEST_F(Sampler, NotANumberSamplesAreStoredButNotCounted) {
    struct Case {
        const char *formula;
        int nanColumn; // the column of NaN samples
        int32_t status;
        int32_t count;
        double min, max, avg;
    };
    // th(1000) is NaN with status 0; sqrt of it fails and leaves the NaN.
    const Case cases[] = {
        // Last column NaN, the largest value at the first column.
        {"-x+th(1000*(x>=10))", 100, StatusOk, 100 * 101, -9.8, 10, 0.1},
        // NaN in the middle: the maximum comes from before it.
        {"-x+th(1000*(x=0))", 50, StatusOk, 100 * 101, -10, 10, 0},
        {"-x+sqrt(th(1000*(x=0)))", 50, StatusOk, 100 * 101, -10, 10, 0},
    };
    for (const Case &c : cases) {
        Use(c.formula);
        const SampleResult result = SampleSurface(*plot);
        for (int j = 0; j <= 100; ++j) {
            EXPECT_TRUE(std::isnan(plot->Heights[c.nanColumn][j])) << c.formula << " j " << j;
        }
        EXPECT_EQ(result.Status, c.status) << c.formula;
        EXPECT_EQ(result.SampleCount, c.count) << c.formula;
        EXPECT_NEAR(plot->HeightMin, c.min, 1e-6) << c.formula;
        EXPECT_NEAR(plot->HeightMax, c.max, 1e-6) << c.formula;
        EXPECT_NEAR(plot->HeightAvg, c.avg, 1e-6) << c.formula;
    }
}

TEST_F(Sampler, OnlyNotANumberSamplesLeaveTheSeeds) {
    Use("sqrt(th(1000))");
    const SampleResult result = SampleSurface(*plot);
    EXPECT_EQ(result.Status, StatusUndefined);
    EXPECT_EQ(result.SampleCount, 0);
    EXPECT_TRUE(std::isnan(plot->Heights[0][0]));
    EXPECT_EQ(plot->HeightMin, 1e30);
    EXPECT_EQ(plot->HeightMax, -1e30);
    EXPECT_TRUE(std::isnan(plot->HeightAvg));
}

TEST_F(Sampler, EachRunReseedsTheStatistics) {
    Use("x+y");
    SampleSurface(*plot);
    Use("1");
    SampleSurface(*plot);
    EXPECT_EQ(plot->HeightMin, 1);
    EXPECT_EQ(plot->HeightMax, 1);
    EXPECT_EQ(plot->HeightAvg, 1);
}

TEST_F(Sampler, DefaultFormulaUsesTheParameters) {
    Use("cos(u*theta+v*sqrt(r)+w)");
    SampleSurface(*plot);
    const double x = -10, y = -10;
    const double expected =
        std::cos(5 * std::atan2(x, y) + 2 * std::sqrt(std::sqrt(x * x + y * y)) + 1);
    EXPECT_NEAR(plot->Heights[0][0], expected, 1e-6);
    EXPECT_GE(plot->HeightMin, -1);
    EXPECT_LE(plot->HeightMax, 1);
}

} // namespace
} // namespace morlaine::test
