// What a drag's travel gives: the view's camera (a left drag turns, a right drag moves the
// eye) and a dragged field's value, each from the value at the press and the total travel.
#include "plot/drag_travel.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace morlaine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ScrubCase {
    double Start;
    int32_t Dy; // down positive
    double Value;
};

const ScrubCase ScrubCases[] = {
    {5, -100, 5.5},
    {5, 100, 4.5},
    {5, 0, 5},
    {-4, -250, -3},
    // A start of 0 or not a number steps by 1.
    {0, -1000, 1},
    {-0.0, 1000, -1},
    {std::nan(""), -1000, std::nan("")},
    // One step towards zero gives 0 exactly, from either side.
    {1, 1000, 0},
    {-10, -1000, 0},
    {1e-300, 1000, 0},
    {1, 1500, -0.5},
    {100, 1, 99.9},
    {100, 6, 99.4},
    // The 80-bit product decides the last bit: 0.1 - 0.0085 lands just above 0.0915,
    // 0.1 + 0.0085 on the double just below 0.1085.
    {0.1, 85, 0.091500000000000012},
    {0.1, -85, 0.1085},
    // Extended precision holds the sum; the double it is stored as does not.
    {1e308, -2000, kInf},
};

class ScrubbedFromTable : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubbedFromTable, GivesTheStartMinusTheTravelInSteps) {
    const ScrubCase &c = GetParam();
    const double v = ScrubbedFrom(c.Start, c.Dy);
    if (std::isnan(c.Value)) {
        EXPECT_TRUE(std::isnan(v)) << v;
    } else {
        EXPECT_EQ(v, c.Value);
        EXPECT_EQ(std::signbit(v), std::signbit(c.Value));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrubbedFromTable, ::testing::ValuesIn(ScrubCases),
                         [](const ::testing::TestParamInfo<ScrubCase> &p) {
                             return test::NumberName(p.param.Start) + "_by_" +
                                    test::NumberName(p.param.Dy);
                         });

TEST(DragTravel, ALeftDragTurnsADegreeEveryFivePixels) {
    const struct {
        int32_t Dx, Dy;
        double RotZ, RotX;
    } cases[] = {
        {100, 0, 25, 30}, {0, -50, 45, 40}, {-7, 3, 46.4, 29.4}, {0, 0, 45, 30}, {1, 1, 44.8, 29.8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Dx) + ", " + std::to_string(c.Dy));
        double rotZ = 0;
        double rotX = 0;
        TurnedFrom(45, 30, c.Dx, c.Dy, rotZ, rotX);
        EXPECT_EQ(rotZ, c.RotZ);
        EXPECT_EQ(rotX, c.RotX);
    }
    EXPECT_EQ(TurnPixelsPerDegree, 5);
}

TEST(DragTravel, ARightDragMovesTheEyeAUnitEveryTenPixels) {
    const struct {
        int32_t Dy;
        double Dist;
    } cases[] = {{100, 30}, {-100, 10}, {-5, 19.5}, {0, 20}, {3, 20.3}};
    for (const auto &c : cases) {
        EXPECT_EQ(EyeMovedFrom(20, c.Dy), c.Dist) << c.Dy;
    }
    EXPECT_EQ(EyePixelsPerUnit, 10);
}

} // namespace
} // namespace morlaine
