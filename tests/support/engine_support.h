// Helpers shared by the engine's tests: a fresh engine per test, compiling and evaluating
// texts, code listings, and comparing doubles bit for bit or by units in the last place.
#pragma once

#include "engine/eval.h"
#include "plot/plot_variables.h"
#include "support/bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace morlaine::test {

class EngineTest : public ::testing::Test {
protected:
    // The engine as the program's start-up leaves it.
    void SetUp() override {
        StartEngine();
        StartPlotVariables();
    }
};

inline std::string NumberText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The items of a code as words separated by blanks: a variable by its name, a number by
// its shortest text, a routine by its name ("x 1 (+) +").
inline std::string Listing(const Code &code) {
    std::string text;
    for (int32_t i = 0; i < code.Count; ++i) {
        const CodeItem &item = code.Items[i];
        if (i > 0) {
            text += ' ';
        }
        switch (item.Kind) {
        case KindVariable:
            text += VariableName(item.Index);
            break;
        case KindNumber:
            text += NumberText(item.Value);
            break;
        case KindRoutine:
            text += RoutineName(item.Index);
            break;
        default:
            text += "<kind " + std::to_string(item.Kind) + ">";
        }
    }
    return text;
}

struct Outcome {
    double Value;
    int32_t Status;
};

// Compiles a text that must compile, and evaluates it once.
inline Outcome Evaluate(std::string_view text) {
    Code code;
    CompileFormula(text, code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk) << "compiling " << text;
    const double value = EvaluateFormula(code);
    return {value, Engine.EvalStatus};
}

// Distance in units in the last place between two finite doubles of any sign.
inline uint64_t UlpDistance(double a, double b) {
    auto ordered = [](double x) {
        const auto bits = std::bit_cast<int64_t>(x);
        return bits < 0 ? INT64_MIN - bits : bits;
    };
    const int64_t oa = ordered(a);
    const int64_t ob = ordered(b);
    return oa > ob ? static_cast<uint64_t>(oa) - static_cast<uint64_t>(ob)
                   : static_cast<uint64_t>(ob) - static_cast<uint64_t>(oa);
}

} // namespace morlaine::test
