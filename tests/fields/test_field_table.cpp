// The field table: which field sets which plot value and formula variable, the guard a
// drag applies before storing, the segment counts' rule and the invariants every writer
// of the fields keeps. The drag handlers and the window use these as they are.
#include "engine/eval.h"
#include "fields/field_table.h"
#include "fields/number_text.h"
#include "plot/drag_travel.h"
#include "plot/plot_state.h"
#include "support/field_expectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace morlaine {
namespace {

using test::DragStep;
using test::ExpectedFields;
using test::ExpectedSlotOf;
using test::ExpectedValueOf;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");

// The same double, a not-a-number matching any other.
bool SameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A plot at the program's start-up defaults, the engine started with it.
std::unique_ptr<PlotState> StartedPlot() {
    StartEngine();
    auto plot = std::make_unique<PlotState>();
    SetupPlotDefaults(*plot);
    return plot;
}

TEST(FieldTableRows, NameEveryFieldOnce) {
    ASSERT_EQ(FieldTable.size(), std::size(ExpectedFields));
    for (const test::ExpectedField &e : ExpectedFields) {
        const FieldRow *row = FindField(e.Field);
        ASSERT_NE(row, nullptr) << e.Field;
        EXPECT_EQ(row->Name, e.Field);
    }
    EXPECT_EQ(FindField("Formula"), nullptr);
}

// ---------------------------------------------------------------------------------------
// The guard of a dragged value: the field at start, the value v dragged to, the other
// bound's value at that moment -> the value stored and the text the field then shows.

struct GuardCase {
    const char *Name;
    std::string_view Field;
    double Start;                         // the field's value before v
    double Value;                         // v
    double PlotState::*Partner = nullptr; // the other bound of a range field
    double PartnerValue = 0;
    double Stored = 0;
    const char *Text = "";
};

const GuardCase GuardCases[] = {
    {"MinBelowItsMaxKept", "XminEdit", -10, 5, &PlotState::Xmax, 10, 5, "     5.000"},
    {"MinAtItsMaxKept", "XminEdit", -10, 10, &PlotState::Xmax, 10, 10, "    10.000"},
    {"MinAboveItsMaxStepsBackATenth", "XminEdit", -10, 11, &PlotState::Xmax, 10, 9, "     9.000"},
    {"MinAboveANegativeMax", "XminEdit", -20, 11, &PlotState::Xmax, -10, -11, "   -11.000"},
    {"MinMeetsAZeroMax", "XminEdit", -10, 1, &PlotState::Xmax, 0, 0, "     0.000"},
    // Not a number is not above the maximum: the minimum's guard lets it through.
    {"MinNotANumberPasses", "XminEdit", -10, kNan, &PlotState::Xmax, 10, kNan, "       Nan"},
    {"MaxAboveItsMinKept", "XmaxEdit", 10, -5, &PlotState::Xmin, -10, -5, "    -5.000"},
    {"MaxAtItsMinKept", "XmaxEdit", 10, -10, &PlotState::Xmin, -10, -10, "   -10.000"},
    {"MaxBelowItsMinStepsForwardATenth", "XmaxEdit", 10, -11, &PlotState::Xmin, -10, -9,
     "    -9.000"},
    {"MaxNotANumberStepsForward", "XmaxEdit", 10, kNan, &PlotState::Xmin, -10, -9, "    -9.000"},
    {"MaxMeetsAZeroMin", "XmaxEdit", 10, -1, &PlotState::Xmin, 0, 0, "     0.000"},
    {"YminStepsBackATenth", "YminEdit", -10, 11, &PlotState::Ymax, 10, 9, "     9.000"},
    {"YmaxStepsForwardATenth", "YmaxEdit", 10, -11, &PlotState::Ymin, -10, -9, "    -9.000"},
    {"ZminStepsBackAHundredth", "ZminEdit", -10, 11, &PlotState::Zmax, 10, 9.9, "     9.900"},
    {"ZmaxStepsForwardAHundredth", "ZmaxEdit", 10, -11, &PlotState::Zmin, -10, -9.9, "    -9.900"},
    {"ZscaleNegativeIsZero", "ZscaleEdit", 1, -0.5, nullptr, 0, 0, "     0.000"},
    {"ZscaleNotANumberIsZero", "ZscaleEdit", 1, kNan, nullptr, 0, 0, "     0.000"},
    {"ZscalePositiveKept", "ZscaleEdit", 1, 2.5, nullptr, 0, 2.5, "     2.500"},
    {"CountHalfToEvenUp", "XnbrSegs", 100, 99.5, nullptr, 0, 100, "       100"},
    {"CountHalfToEvenDown", "XnbrSegs", 100, 98.5, nullptr, 0, 98, "        98"},
    {"CountBelowTheRange", "XnbrSegs", 100, 5, nullptr, 0, 10, "        10"},
    {"CountAboveTheRange", "YnbrSegs", 100, 1e9, nullptr, 0, 1023, "      1023"},
    {"CountNotANumber", "YnbrSegs", 100, kNan, nullptr, 0, 10, "        10"},
    {"ParameterUnguarded", "UEdit", 5, -1e6, nullptr, 0, -1e6, "-1000000.000"},
    {"RegisteredParameter", "DEdit", 0, -0.5, nullptr, 0, -0.5, "    -0.500"},
    {"ParameterInExponentForm", "AEdit", 0, 1e40, nullptr, 0, 1e40, " 1.0E+0040"},
    {"ParameterInfinite", "TEdit", 0, kInf, nullptr, 0, kInf, "      +Inf"},
};

class GuardTable : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardTable, StoresTheGuardedValueAndShowsIt) {
    const GuardCase &c = GetParam();
    const std::unique_ptr<PlotState> plot = StartedPlot();
    const FieldRow *row = FindField(c.Field);
    ASSERT_NE(row, nullptr);
    StoreFieldValue(*row, *plot, c.Start);
    if (c.Partner != nullptr) {
        (*plot).*c.Partner = c.PartnerValue;
    }

    EXPECT_EQ(ScrubField(*row, *plot, c.Value), c.Text);
    EXPECT_PRED2(SameValue, ExpectedValueOf(*plot, c.Field), c.Stored);
    EXPECT_EQ(FieldText(*row, *plot), c.Text);
    if (const int32_t slot = ExpectedSlotOf(*plot, c.Field); slot >= 0) {
        EXPECT_PRED2(SameValue, VariableValue(slot), c.Stored);
    }
    if (c.Partner != nullptr) {
        EXPECT_EQ((*plot).*c.Partner, c.PartnerValue); // the other bound is left alone
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardTable, ::testing::ValuesIn(GuardCases),
                         [](const ::testing::TestParamInfo<GuardCase> &p) {
                             return std::string(p.param.Name);
                         });

// ---------------------------------------------------------------------------------------
// A field drag's steps, from the start the field's text gives: each total travel dy
// dragged from the start (ScrubbedFrom) and guarded against the plot of that moment.

struct DragCase {
    const char *Name;
    std::string_view Field;
    void (*Prepare)(PlotState &plot); // may be null
    const char *StartText;            // the field's text at the press; its value's when null
    double StartValue;
    std::vector<DragStep> Steps;
};

const DragCase DragCases[] = {
    {"UTenthPerHundredPixels",
     "UEdit",
     nullptr,
     nullptr,
     5,
     {{-100, 5.5, "     5.500"}, {100, 4.5, "     4.500"}, {0, 5, "     5.000"}}},
    {"TFromZeroByItsUnit", "TEdit", nullptr, nullptr, 0, {{-1000, 1, "     1.000"}}},
    {"DUsesItsRegisteredSlot",
     "DEdit",
     nullptr,
     nullptr,
     0,
     {{-1000, 1, "     1.000"}, {500, -0.5, "    -0.500"}}},
    {"XminStepsBackATenthOfXmax",
     "XminEdit",
     nullptr,
     nullptr,
     -10,
     {{-100, -9, "    -9.000"}, {-2000, 10, "    10.000"}, {-2100, 9, "     9.000"}}},
    {"XmaxStepsForwardATenthOfXmin",
     "XmaxEdit",
     nullptr,
     nullptr,
     10,
     {{2000, -10, "   -10.000"}, {2100, -9, "    -9.000"}}},
    {"XminMeetsAZeroXmax",
     "XminEdit",
     [](PlotState &p) { p.Xmax = 0; },
     nullptr,
     -10,
     {{-1100, 0, "     0.000"}}},
    {"YminStepsBackATenthOfYmax", "YminEdit", nullptr, nullptr, -10, {{-2100, 9, "     9.000"}}},
    {"ZminStepsBackAHundredthOfZmax",
     "ZminEdit",
     nullptr,
     nullptr,
     -10,
     {{-2100, 9.9, "     9.900"}}},
    {"ZmaxStepsForwardAHundredthOfZmin",
     "ZmaxEdit",
     nullptr,
     nullptr,
     10,
     {{2100, -9.9, "    -9.900"}}},
    {"ZscaleStopsAtZero",
     "ZscaleEdit",
     nullptr,
     nullptr,
     1,
     {{1000, 0, "     0.000"}, {1500, 0, "     0.000"}, {-400, 1.4, "     1.400"}}},
    {"XnbrSegsRoundsAndClamps",
     "XnbrSegs",
     nullptr,
     nullptr,
     100,
     {{1, 100, "       100"},
      {6, 99, "        99"},
      {5, 100, "       100"}, // 99.5: the half goes to the even neighbour
      {15, 98, "        98"}, // 98.5 likewise
      {5000, 10, "        10"},
      {-100000, 1023, "      1023"}}},
    {"YnbrSegsClampsToo", "YnbrSegs", nullptr, nullptr, 100, {{950, 10, "        10"}}},
    // On a half the 80-bit product decides the third decimal shown: 0.1 - 0.0085 lands
    // just above 0.0915, 0.1 + 0.0085 on the double just below 0.1085.
    {"HalvesRoundAsTheExtendedProductFalls",
     "TEdit",
     nullptr,
     "0.1",
     0.1,
     {{85, 0.091500000000000012, "     0.092"}, {-85, 0.1085, "     0.108"}}},
};

class DragTable : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragTable, FollowsTheVerticalTravel) {
    const DragCase &c = GetParam();
    const std::unique_ptr<PlotState> plot = StartedPlot();
    if (c.Prepare != nullptr) {
        c.Prepare(*plot);
    }
    const FieldRow *row = FindField(c.Field);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Kind == FieldKind::Count, c.Field == "XnbrSegs" || c.Field == "YnbrSegs");
    const std::string text = c.StartText != nullptr ? c.StartText : FieldText(*row, *plot);
    double start = 0;
    ASSERT_TRUE(ReadNumber(text, start)) << text;
    EXPECT_EQ(start, c.StartValue);

    const int32_t slot = ExpectedSlotOf(*plot, c.Field);
    for (const DragStep &step : c.Steps) {
        SCOPED_TRACE("dy " + std::to_string(step.Dy));
        EXPECT_EQ(ScrubField(*row, *plot, ScrubbedFrom(start, step.Dy)), step.Text);
        EXPECT_EQ(ExpectedValueOf(*plot, c.Field), step.Value);
        if (slot >= 0) {
            EXPECT_EQ(VariableValue(slot), step.Value);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DragTable, ::testing::ValuesIn(DragCases),
                         [](const ::testing::TestParamInfo<DragCase> &p) {
                             return std::string(p.param.Name);
                         });

// ---------------------------------------------------------------------------------------
// The counts' rule and the invariants of every writer.

TEST(FieldTable, CountsRoundHalfToEvenAndStayInRange) {
    const struct {
        double In;
        int32_t Out;
    } cases[] = {{10.5, 10},     {11.5, 12},         {12.4999, 12}, {1022.5, 1022}, {1023.4, 1023},
                 {1023.5, 1023}, {5e9, 1023},        {kInf, 1023},  {-kInf, 10},    {9.5, 10},
                 {-3, 10},       {std::nan(""), 10}, {100, 100}};
    for (const auto &c : cases)
        EXPECT_EQ(SegmentCount(c.In), c.Out) << c.In;
}

TEST(FieldTable, InvariantsClampCountsAndZscale) {
    auto plot = std::make_unique<PlotState>();
    plot->Xsegs = 5000;
    plot->Ysegs = -4;
    plot->Zscale = std::nan("");
    KeepFieldInvariants(*plot);
    EXPECT_EQ(plot->Xsegs, 1023);
    EXPECT_EQ(plot->Ysegs, 10);
    EXPECT_EQ(plot->Zscale, 0);
    plot->Zscale = -0.5;
    KeepFieldInvariants(*plot);
    EXPECT_EQ(plot->Zscale, 0);
    plot->Zscale = kInf; // only the z fit may leave it so; the fields keep it
    KeepFieldInvariants(*plot);
    EXPECT_EQ(plot->Zscale, kInf);
}

} // namespace
} // namespace morlaine
