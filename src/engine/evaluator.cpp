#include "engine/routines.h"

namespace morlaine {

// One pass over the items: push a number, push a slot's value, or apply a routine through
// the routine table. A routine that finds fewer values than it takes ends the evaluation
// with StatusEvalStack and a NaN result, having touched nothing outside the stack. A code
// record that a successful compilation cannot produce (a count beyond the capacity, an
// unknown slot or routine number) is read safely too.
double EvaluateFormula(const Code &code) {
    ValueStackData &stack = Engine.ValueStack;
    double *const values = stack.Values;
    const double *const variables = Engine.VariableTable.Values;
    const int32_t count =
        code.Count < 0 ? 0 : (code.Count > MaxCodeItems ? MaxCodeItems : code.Count);
    int32_t status = StatusOk;
    int32_t depth = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CodeItem &item = code.Items[i];
        switch (item.Kind) {
        case KindVariable:
            values[depth++] = item.Index < VariableCapacity ? variables[item.Index] : math::NaN;
            break;
        case KindNumber:
            values[depth++] = item.Value;
            break;
        case KindRoutine: {
            if (item.Index >= RoutineCount) {
                break;
            }
            const RoutineEntry &routine = RoutineTable[item.Index];
            if (depth < routine.Arity) {
                stack.Count = 0;
                Engine.EvalStatus = StatusEvalStack;
                return math::NaN;
            }
            depth -= routine.Arity - 1;
            routine.Run(values + depth - 1, status);
            break;
        }
        default:
            break;
        }
    }
    if (depth == 0) {
        stack.Count = 0;
        Engine.EvalStatus = StatusEvalStack;
        return math::NaN;
    }
    stack.Count = depth - 1;
    Engine.EvalStatus = status;
    return values[depth - 1];
}

} // namespace morlaine
