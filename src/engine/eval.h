// The formula engine's interface: variable table, compiler, evaluator, status messages.
//
// The engine is one global state (`Engine`) operated by free functions, as the program's
// only user-interface thread uses it. Nothing here throws or allocates: every outcome is
// a value in `Engine.EvalStatus`, and every table and stack has a fixed size.
#pragma once

#include <cstdint>
#include <string_view>

namespace morlaine {

// ---------------------------------------------------------------------------------------
// Variable table

inline constexpr int VariableCapacity = 32;
inline constexpr int VariableKeyLength = 7;
// Keys are stored as one text of 8-character cells: the 7-character key and a comma.
inline constexpr int VariableKeyCell = VariableKeyLength + 1;

struct VariableTableData {
    int32_t Count = 0;
    char Keys[VariableCapacity * VariableKeyCell + 1] = {};
    double Values[VariableCapacity] = {};
    bool ReadOnly[VariableCapacity] = {};
};

// Slots fixed by the engine's start-up.
inline constexpr int32_t SlotX = 0;
inline constexpr int32_t SlotY = 1;
inline constexpr int32_t SlotZ = 2;
inline constexpr int32_t SlotT = 3;
inline constexpr int32_t SlotU = 4;
inline constexpr int32_t SlotV = 5;
inline constexpr int32_t SlotW = 6;
inline constexpr int32_t SlotPi = 7;
inline constexpr int32_t SlotE = 8;

// Slot of the name (first 7 characters, A-Z case-folded), or -1.
int32_t FindVariable(std::string_view name);
// Registers a writable entry holding 0.0, unless the name exists or the table is full.
void AddVariable(std::string_view name);
// Registers a read-only entry, under the same two conditions.
void AddConstant(std::string_view name, double value);
// True when SetVariable stores into the slot: one in use and not read-only.
bool VariableWritable(int32_t slot);
// Stores the value when the slot is writable; does nothing otherwise.
void SetVariable(int32_t slot, double value);
// Current value of a slot (the evaluator reads the table directly; this is for callers).
double VariableValue(int32_t slot);
// Key of a slot without its trailing blanks ("theta", "a"); empty for a slot not in use.
std::string_view VariableName(int32_t slot);

// ---------------------------------------------------------------------------------------
// Compiled code

enum ItemKind : uint8_t {
    KindOperator = 0,
    KindSign = 1,
    KindVariable = 2,
    KindNumber = 3,
    KindRoutine = 4,
    KindOpen = 5,
    KindClose = 6,
};

struct CodeItem {
    uint8_t Kind = 0;
    int32_t SourcePos = 0;
    uint8_t Index = 0;
    double Value = 0.0;
};

inline constexpr int MaxFormulaLength = 255;
inline constexpr int MaxCodeItems = 255;

// A plain value record: copying it copies the compiled formula.
struct Code {
    int32_t Count = 0;
    CodeItem Items[MaxCodeItems] = {};
};

// ---------------------------------------------------------------------------------------
// Routines

// The engine's routines, one row each, numbered in the order of the routine table
// (engine/routines.h), whose row of each holds all else that is known of it. The rows
// before RoutinePower are the functions a formula calls by name; then the binary operators
// (a op b); then the two signs.
enum Routine : uint8_t {
    RoutineAbs,          // abs(x): |x|
    RoutineSqr,          // sqr(x): x * x
    RoutineSqrt,         // sqrt(x): square root; undefined below 0
    RoutineInt,          // int(x): x truncated towards 0
    RoutineFrac,         // frac(x): x - int(x)
    RoutineRnd,          // rnd(x): x times the generator's next value in [0, 1)
    RoutineLn,           // ln(x): natural logarithm; undefined for x <= 0
    RoutineLog,          // log(x): decimal logarithm; undefined for x <= 0
    RoutineExp,          // exp(x): e to the x
    RoutineSh,           // sh(x): hyperbolic sine
    RoutineCh,           // ch(x): hyperbolic cosine
    RoutineTh,           // th(x): hyperbolic tangent
    RoutineCoth,         // coth(x): hyperbolic cotangent; undefined at 0
    RoutineArsh,         // arsh(x): inverse hyperbolic sine
    RoutineArch,         // arch(x): inverse hyperbolic cosine; undefined below 1
    RoutineArth,         // arth(x): inverse hyperbolic tangent; undefined for |x| >= 1
    RoutineArcoth,       // arcoth(x): inverse hyperbolic cotangent; undefined for |x| <= 1
    RoutineSin,          // sin(x): sine of x radians
    RoutineCos,          // cos(x): cosine of x radians
    RoutineTg,           // tg(x): tangent; undefined where the cosine is 0
    RoutineCotg,         // cotg(x): cotangent; undefined where the sine is 0
    RoutineArsin,        // arsin(x): arc sine; undefined for |x| > 1
    RoutineArcos,        // arcos(x): arc cosine; undefined for |x| > 1
    RoutineArtg,         // artg(x): arc tangent
    RoutineArcotg,       // arcotg(x): arc cotangent, in (0, pi)
    RoutineSgn,          // sgn(x): -1, 0 or 1
    RoutinePower,        // a ^ b: a to the power b
    RoutineMultiply,     // a * b
    RoutineDivide,       // a / b: undefined for b = 0
    RoutineAdd,          // a + b
    RoutineSubtract,     // a - b
    RoutineMaximum,      // a | b: the larger (fuzzy or)
    RoutineMinimum,      // a & b: the smaller (fuzzy and)
    RoutineFuzzyXor,     // a @ b: min(max(a, b), 1 - min(a, b))
    RoutineEqual,        // a = b: 1 or 0
    RoutineGreater,      // a > b: 1 or 0
    RoutineLess,         // a < b: 1 or 0
    RoutineNotEqual,     // a <> b: 1 or 0
    RoutineGreaterEqual, // a >= b: 1 or 0
    RoutineLessEqual,    // a <= b: 1 or 0
    RoutinePlusSign,     // (+)x: x unchanged
    RoutineMinusSign,    // (-)x: -x
};

inline constexpr int RoutineCount = RoutineMinusSign + 1;
// Routines 0 .. FunctionCount - 1 are the named functions: every row before the first
// operator.
inline constexpr int FunctionCount = RoutinePower;

// Name of routine 0..41 ("abs" .. "sgn", "^" .. "<=", "(+)", "(-)"); empty for any other
// number.
std::string_view RoutineName(int routine);

// The binary operators: the text a formula writes, the routine it runs and its binding
// level (a lower level binds tighter; operators of one level group from the left). The
// scanner reads an operator by this table, the compiler orders by its levels, and the
// routine table takes the operators' names from it.
struct OperatorEntry {
    std::string_view Text;
    Routine Runs;
    uint8_t Level;
};

inline constexpr OperatorEntry OperatorTable[] = {
    {"^", RoutinePower, 0},         {"*", RoutineMultiply, 1},   {"/", RoutineDivide, 1},
    {"+", RoutineAdd, 2},           {"-", RoutineSubtract, 2},   {"|", RoutineMaximum, 4},
    {"&", RoutineMinimum, 3},       {"@", RoutineFuzzyXor, 4},   {"=", RoutineEqual, 5},
    {">", RoutineGreater, 5},       {"<", RoutineLess, 5},       {"<>", RoutineNotEqual, 5},
    {">=", RoutineGreaterEqual, 5}, {"<=", RoutineLessEqual, 5},
};
inline constexpr int OperatorCount = RoutinePlusSign - RoutinePower;
static_assert(sizeof OperatorTable / sizeof OperatorTable[0] == OperatorCount);

// True when row k of the operator table runs routine RoutinePower + k.
constexpr bool OperatorRowsInRoutineOrder() {
    for (int k = 0; k < OperatorCount; ++k) {
        if (OperatorTable[k].Runs != RoutinePower + k) {
            return false;
        }
    }
    return true;
}
static_assert(OperatorRowsInRoutineOrder());

// The operator table's row of a binary operator routine.
constexpr const OperatorEntry &OperatorOf(Routine routine) {
    return OperatorTable[routine - RoutinePower];
}

// ---------------------------------------------------------------------------------------
// Status

enum EvalStatusCode : int32_t {
    StatusUnexpectedEnd = 1,
    StatusOk = 0,
    StatusUnknownCharacter = -1,
    StatusOperatorError = -2,
    StatusUnknownIdentifier = -3,
    StatusBadNumber = -4,
    StatusCompileStack = -5,
    StatusPriority = -6,
    StatusEvalStack = -7,
    StatusUndefined = -8,
};

// The French message of a status code -8..1; an empty text for any other code.
std::string_view StatusMessage(int32_t code);

// ---------------------------------------------------------------------------------------
// Engine-wide state

inline constexpr int ValueStackCapacity = 255;

struct ValueStackData {
    int32_t Count = 0;
    double Values[ValueStackCapacity] = {};
};

struct EngineState {
    VariableTableData VariableTable;
    int32_t EvalStatus = 0;
    uint8_t ErrorPosition = 0;
    uint32_t RandomState = 0;
    ValueStackData ValueStack;
};

extern EngineState Engine;

// Puts the engine in its program-start state: the run's floating-point mode set (this is
// its one owner, cpu/fp_mode.h), the variable table holding x y z t u v w (0.0) and the
// constants pi and e, RandomState 0, EvalStatus and ErrorPosition 0. Tests call it to start
// from a fresh engine.
void StartEngine();

// Compiles text into code; the outcome is in Engine.EvalStatus (and ErrorPosition on a
// scan failure). Texts longer than 255 characters are cut to 255.
void CompileFormula(std::string_view text, Code &code);

// Runs a compiled code on the value stack; Engine.EvalStatus is 0, -7 or -8 afterwards.
double EvaluateFormula(const Code &code);

} // namespace morlaine
