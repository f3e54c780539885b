// A fresh engine and a plot state with its defaults, as the window has them after its
// view's initialise handler.
#pragma once

#include "engine/eval.h"
#include "plot/plot_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace morlaine::test {

class PlotFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        plot = std::make_unique<PlotState>(); // 4 MiB: never on the stack
        SetupPlotDefaults(*plot);
    }

    // Compiles into the plot's code, as the formula box does on success.
    void Use(std::string_view formula) {
        CompileFormula(formula, plot->Code);
        ASSERT_EQ(Engine.EvalStatus, StatusOk) << formula;
        plot->FormulaText.Assign(formula);
    }

    void SetRanges(double xmin, double xmax, double ymin, double ymax, int32_t xsegs,
                   int32_t ysegs) {
        plot->Xmin = xmin;
        plot->Xmax = xmax;
        plot->Ymin = ymin;
        plot->Ymax = ymax;
        plot->Xsegs = xsegs;
        plot->Ysegs = ysegs;
    }

    std::unique_ptr<PlotState> plot;
};

} // namespace morlaine::test
