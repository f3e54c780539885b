// The z range fit: half-widths limited to 3:1, bounds in unscaled height units, and no
// change at all when the statistics give no usable range.
#include "support/plot_fixture.h"

#include <cmath>
#include <limits>

namespace morlaine::test {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using ZFit = PlotFixture;

void SetStatistics(PlotState &plot, double min, double max, double avg) {
    plot.HeightMin = min;
    plot.HeightMax = max;
    plot.HeightAvg = avg;
}

TEST_F(ZFit, FitsTheRangeToTheStatistics) {
    struct Case {
        double min, max, avg;
        double zscale, zmin, zmax;
    };
    const Case cases[] = {
        {-1, 1, 0, 2, -2, 2},
        {-1, 9, 0, 1, -2, 6},  // the upper half-width is cut to 3
        {-9, 1, 0, 1, -6, 2},  // the lower half-width is cut to 3
        {9, 11, 10, 2, 8, 12}, // bounds are not multiplied by the new scale
        {-3, 1, 0, 1, -6, 2},  // exactly 3:1 is kept
        {-1, 3, 0, 1, -2, 6},
        {-1, Inf, 0, 1, -2, 6}, // an infinite maximum is cut to three times the other side
        {-Inf, 1, 0, 1, -6, 2},
        {0, 0.5, 0.25, 8, -0.25, 0.75},
    };
    for (const Case &c : cases) {
        SetStatistics(*plot, c.min, c.max, c.avg);
        EXPECT_TRUE(FitZRange(*plot)) << c.min << " " << c.max << " " << c.avg;
        EXPECT_EQ(plot->Zscale, c.zscale) << c.min << " " << c.max << " " << c.avg;
        EXPECT_EQ(plot->Zmin, c.zmin) << c.min << " " << c.max << " " << c.avg;
        EXPECT_EQ(plot->Zmax, c.zmax) << c.min << " " << c.max << " " << c.avg;
    }
}

TEST_F(ZFit, DegenerateStatisticsChangeNothing) {
    struct Case {
        const char *what;
        double min, max, avg;
    };
    const Case cases[] = {
        {"constant surface: infinite scale", 1, 1, 1},
        {"constant zero surface", 0, 0, 0},
        {"no valid sample: not-a-number average", -5, 5, NaN},
        {"only not-a-number samples: the seeds", 1e30, -1e30, NaN},
        {"infinite average", 1, Inf, Inf},
        {"all samples +inf: the minimum keeps its seed", 1e30, Inf, Inf},
        {"both extremes infinite: zero scale", -Inf, Inf, 0},
        {"bounds overflow", -1e308, 1e308, 0},
    };
    for (const Case &c : cases) {
        plot->Zscale = 0.5;
        plot->Zmin = -3;
        plot->Zmax = 7;
        SetStatistics(*plot, c.min, c.max, c.avg);
        EXPECT_FALSE(FitZRange(*plot)) << c.what;
        EXPECT_EQ(plot->Zscale, 0.5) << c.what;
        EXPECT_EQ(plot->Zmin, -3) << c.what;
        EXPECT_EQ(plot->Zmax, 7) << c.what;
    }
}

TEST_F(ZFit, FitsASampledSurface) {
    Use("x+y");
    SampleSurface(*plot);
    ASSERT_TRUE(FitZRange(*plot));
    EXPECT_NEAR(plot->Zscale, 0.1, 1e-12);
    EXPECT_NEAR(plot->Zmin, -40, 1e-9);
    EXPECT_NEAR(plot->Zmax, 40, 1e-9);
    // The fit never resamples.
    EXPECT_EQ(plot->Heights[100][100], 20);
}

TEST_F(ZFit, RefusesAfterASamplingWithoutValidSamples) {
    Use("ln(-1-r)");
    SampleSurface(*plot);
    EXPECT_FALSE(FitZRange(*plot));
    EXPECT_EQ(plot->Zscale, 1);
    EXPECT_EQ(plot->Zmin, -10);
    EXPECT_EQ(plot->Zmax, 10);
}

} // namespace
} // namespace morlaine::test
