// The plot state after the plot half of the view's initialise handler.
#include "support/plot_fixture.h"

#include <cmath>
#include <string>

namespace morlaine::test {
namespace {

using PlotDefaults = PlotFixture;

// Checks the state that the fixture hands to each test before anything is sampled: plot fields,
// formula text, height grid and the engine's variable table. Numbers and variable slots are listed
// as rows of a name, a member pointer and an expected value, so one loop can check them and name
// the row that fails. The later tests move on to the engine, where the extra variables must have
// their slots before the default formula can compile.
TEST_F(PlotDefaults, NumericFieldsHoldTheirDefaults) {
    struct Case {
        const char *name;
        double PlotState::*field;
        double expected;
    };
    const Case cases[] = {
        {"Xmin", &PlotState::Xmin, -10},
        {"Xmax", &PlotState::Xmax, 10},
        {"Ymin", &PlotState::Ymin, -10},
        {"Ymax", &PlotState::Ymax, 10},
        {"Zmin", &PlotState::Zmin, -10},
        {"Zmax", &PlotState::Zmax, 10},
        {"Zscale", &PlotState::Zscale, 1},
        {"HeightMax", &PlotState::HeightMax, -1e30},
        {"HeightMin", &PlotState::HeightMin, 1e30},
        {"HeightAvg", &PlotState::HeightAvg, 0},
        {"ViewDist", &PlotState::ViewDist, 30},
        {"ViewRotZ", &PlotState::ViewRotZ, 45},
        {"ViewRotX", &PlotState::ViewRotX, 60},
        {"PressViewDist", &PlotState::PressViewDist, 0},
        {"ParamU", &PlotState::ParamU, 5},
        {"ParamV", &PlotState::ParamV, 2},
        {"ParamW", &PlotState::ParamW, 1},
        {"ParamT", &PlotState::ParamT, 0},
        {"ParamA", &PlotState::ParamA, 0},
        {"ParamD", &PlotState::ParamD, 0},
    };
    // Comparison is exact, with no tolerance. HeightMax at -1e30 and HeightMin at 1e30 are
    // deliberately inverted, so the first ordinary height replaces both.
    for (const Case &c : cases) {
        EXPECT_EQ((*plot).*c.field, c.expected) << c.name;
    }
    EXPECT_EQ(plot->Xsegs, 100);
    EXPECT_EQ(plot->Ysegs, 100);
    EXPECT_EQ(plot->DrawMethod, 0);
    EXPECT_EQ(plot->DragButton, 0);
}

TEST_F(PlotDefaults, DisplayFlagsMatchTheToolbar) {
    EXPECT_TRUE(plot->ColourBands);
    EXPECT_TRUE(plot->ShowFaces);
    EXPECT_FALSE(plot->ShowWires);
    EXPECT_FALSE(plot->Lighting);
    EXPECT_FALSE(plot->ScrubIsCount);
    // Switched on by the window's create handler, not here.
    EXPECT_FALSE(plot->DynamicChange);
}

TEST_F(PlotDefaults, FormulaIsSetButNotCompiled) {
    EXPECT_EQ(plot->FormulaText.View(), "cos(u*theta+v*sqrt(r)+w)");
    EXPECT_EQ(plot->FormulaText.Length, 24);
    // Setting the text generates no code; that takes a separate compile.
    EXPECT_EQ(plot->Code.Count, 0);
}

TEST_F(PlotDefaults, GridStartsAsAFlatPlane) {
    for (int i = 0; i < GridSize; ++i) {
        for (int j = 0; j < GridSize; ++j) {
            if (plot->Heights[i][j] != 0.0f) {
                // FAIL returns from the test, so a bad grid reports its first non-zero cell
                // instead of one failure per cell.
                FAIL() << "Heights[" << i << "][" << j << "] = " << plot->Heights[i][j];
            }
        }
    }
}

TEST_F(PlotDefaults, ExtraVariablesTakeSlotsNineToFourteen) {
    struct Case {
        const char *name;
        int32_t PlotState::*slot;
        int32_t expected;
    };
    const Case cases[] = {
        {"r", &PlotState::VarR, 9},  {"theta", &PlotState::VarTheta, 10},
        {"A", &PlotState::VarA, 11}, {"B", &PlotState::VarB, 12},
        {"C", &PlotState::VarC, 13}, {"D", &PlotState::VarD, 14},
    };
    for (const Case &c : cases) {
        EXPECT_EQ((*plot).*c.slot, c.expected) << c.name;
        // The stored slot and the lookup by name must agree, or formulas would use a different
        // variable from the one the plot writes.
        EXPECT_EQ(FindVariable(c.name), c.expected) << c.name;
    }
    // Slots count from 0, so D in slot 14 is the last of 15 entries.
    EXPECT_EQ(Engine.VariableTable.Count, 15);
}

TEST_F(PlotDefaults, ParameterVariablesHoldTheParameterFields) {
    struct Case {
        const char *name;
        double expected;
    };
    // These literals repeat the ParamU, ParamV and ParamW defaults of 5, 2 and 1, so a changed
    // default must be edited in both tests.
    const Case cases[] = {{"u", 5}, {"v", 2}, {"w", 1}, {"t", 0}, {"A", 0},
                          {"B", 0}, {"C", 0}, {"D", 0}, {"z", 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(VariableValue(FindVariable(c.name)), c.expected) << c.name;
    }
}

TEST_F(PlotDefaults, DefaultFormulaCompilesAgainstTheNewVariables) {
    // Compiling into a local leaves the plot's own Code empty.
    Code code;
    CompileFormula(plot->FormulaText.View(), code);
    // The status is shared engine state, so it is read before the next compile can replace it.
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
    // A to D are written in lower case here, unlike in the lookups above, and must still compile.
    CompileFormula("r+theta+a+b+c+d", code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
}

} // namespace
} // namespace morlaine::test
