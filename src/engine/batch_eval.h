// Block evaluation of a compiled formula: each item of the code runs over a whole block of
// points before the next item, so that dispatch is paid once per item per block and the
// operators become loops the compiler vectorises.
//
// The contract: for every point of a block, the value and status are bit for bit those
// that EvaluateFormula gives for that point with the same variable values, and rnd takes
// the very generator steps that the point-by-point evaluation in sampling order takes.
// The routines share their maths with the point-by-point evaluator (engine/routines.h,
// engine/math_kernel.h).
//
// A plan is only read once made: any number of threads can run blocks of the same plan at
// once, each with a workspace of its own. Nothing here allocates or touches the engine's
// global stack or status.
#pragma once

#include "engine/eval.h"

#include <cstdint>

namespace morlaine {

inline constexpr int BatchBlockSize = 256;

// A compiled code read once for block evaluation: its items up to the first routine that
// would find too few operands, with the stack depth of every item resolved.
struct BatchPlan {
    struct Step {
        uint8_t Kind;    // KindVariable, KindNumber or KindRoutine
        uint8_t Index;   // slot or routine number
        uint16_t Depth;  // stack place the step writes (0-based)
        uint16_t RndNth; // for rnd: its rank among the rnd steps
        double Value;    // KindNumber
    };
    int32_t StepCount = 0;
    Step Steps[MaxCodeItems] = {};
    // Steps of rnd per point: the generator advances this many times per evaluation.
    int32_t RndPerPoint = 0;
    // True when every point ends with StatusEvalStack and a NaN value (an empty code, an
    // empty stack at the end, or a routine short of operands).
    bool StackFault = false;
    // Variable slots the code reads.
    bool Reads[VariableCapacity] = {};
};

void PlanBatch(const Code &code, BatchPlan &plan);

// The values of the variables for one block. A slot with an array has one value per
// point; every other slot holds Scalars[slot] for the whole block.
struct BatchVariables {
    const double *Arrays[VariableCapacity] = {};
    double Scalars[VariableCapacity] = {};
};

// A thread's scratch: the block value stack and temporaries (about 520 KiB, of which a
// formula touches only the places its depth reaches). Keep it static or on the heap.
struct BatchWorkspace {
    alignas(64) double Stack[ValueStackCapacity][BatchBlockSize];
    alignas(64) double Temp[3][BatchBlockSize];
};

// The generator state after `steps` rnd steps from `state`.
uint32_t AdvanceRandom(uint32_t state, uint64_t steps);

// Evaluates the plan on n <= BatchBlockSize points. firstPoint is the sampling index of the
// block's first point and randomStart the generator state before the first point of the
// whole run: the k-th rnd step of point p takes generator step p * RndPerPoint + k.
// Writes each point's value to values[i] and its EvalStatus to status[i].
void RunBatch(const BatchPlan &plan, const BatchVariables &variables, int n, uint64_t firstPoint,
              uint32_t randomStart, BatchWorkspace &work, double *values, int8_t *status);

} // namespace morlaine
