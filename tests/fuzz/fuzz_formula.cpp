// libFuzzer target: compiles any byte string as a formula and evaluates what compiles,
// with AddressSanitizer and UndefinedBehaviorSanitizer watching, and checks the engine's
// invariants after each step. What compiles is also run by the block evaluator over a few
// points, which must give every point the very bits and status of EvaluateFormula.

#include "engine/batch_eval.h"
#include "engine/eval.h"
#include "plot/plot_variables.h"
#include "support/bits.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using namespace morlaine;
using morlaine::test::SameBits;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void StartOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    StartEngine();
    StartPlotVariables();
}

// The points of the block run: x and y from the input (when it gives them) and values
// around them, the edges included.
constexpr int BlockPoints = 6;

void CheckBlockEvaluation(const Code &code) {
    const double x0 = VariableValue(SlotX);
    const double y0 = VariableValue(SlotY);
    const double xs[BlockPoints] = {x0, y0, -x0, 0.5, -0.0, x0 * y0};
    const double ys[BlockPoints] = {y0, x0, 1e300, -y0, 0.0, -1.0};

    static BatchPlan plan;
    static BatchWorkspace work;
    static BatchVariables variables;
    PlanBatch(code, plan);
    for (int slot = 0; slot < VariableCapacity; ++slot) {
        variables.Arrays[slot] = nullptr;
        variables.Scalars[slot] = slot < Engine.VariableTable.Count ? VariableValue(slot) : 0.0;
    }
    variables.Arrays[SlotX] = xs;
    variables.Arrays[SlotY] = ys;
    double values[BlockPoints];
    int8_t status[BlockPoints];
    const uint32_t randomStart = Engine.RandomState;
    RunBatch(plan, variables, BlockPoints, 0, randomStart, work, values, status);

    // Point by point, in order, from the same generator state.
    Engine.RandomState = randomStart;
    for (int p = 0; p < BlockPoints; ++p) {
        SetVariable(SlotX, xs[p]);
        SetVariable(SlotY, ys[p]);
        const double value = EvaluateFormula(code);
        Require(SameBits(value, values[p]));
        Require(Engine.EvalStatus == status[p]);
    }
    SetVariable(SlotX, x0);
    SetVariable(SlotY, y0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartOnce();
    // The first bytes, when present, pick the values of x and y, so that the routines
    // also see NaNs, infinities and huge or tiny arguments.
    if (size >= 17 && data[0] == '#') {
        double x = 0.0;
        double y = 0.0;
        std::memcpy(&x, data + 1, sizeof x);
        std::memcpy(&y, data + 9, sizeof y);
        SetVariable(SlotX, x);
        SetVariable(SlotY, y);
        data += 17;
        size -= 17;
    }
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    static Code code;
    CompileFormula(text, code);
    const int32_t status = Engine.EvalStatus;
    Require(status >= StatusPriority && status <= StatusUnexpectedEnd);
    Require(code.Count >= 0 && code.Count <= MaxCodeItems);
    Require(!StatusMessage(status).empty());
    if (status != StatusOk) {
        const size_t length = size < MaxFormulaLength ? size : MaxFormulaLength;
        Require(Engine.ErrorPosition >= 1 && Engine.ErrorPosition <= length + 1);
        return 0;
    }
    for (int32_t i = 0; i < code.Count; ++i) {
        const CodeItem &item = code.Items[i];
        switch (item.Kind) {
        case KindVariable:
            Require(item.Index < Engine.VariableTable.Count);
            break;
        case KindNumber:
            Require(item.Value >= 0.0);
            break;
        case KindRoutine:
            Require(item.Index < RoutineCount);
            break;
        default:
            Require(false);
        }
    }

    const double value = EvaluateFormula(code);
    const int32_t evalStatus = Engine.EvalStatus;
    Require(evalStatus == StatusOk || evalStatus == StatusUndefined ||
            evalStatus == StatusEvalStack);
    Require(Engine.ValueStack.Count >= 0 && Engine.ValueStack.Count < ValueStackCapacity);
    if (evalStatus == StatusEvalStack) {
        Require(std::isnan(value));
    }
    CheckBlockEvaluation(code);
    return 0;
}
