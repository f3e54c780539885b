// Formula engine (module eval): variable table, compiler, evaluator, status messages.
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
// Stores the value unless the slot is read-only. Requires 0 <= slot < Count.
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

inline constexpr int RoutineCount = 42;
inline constexpr int FunctionCount = 26; // routines 0..25 are the named functions
inline constexpr int RoutinePower = 26;  // first binary operator
inline constexpr int RoutinePlusSign = 40;
inline constexpr int RoutineMinusSign = 41;
inline constexpr int RoutineRnd = 5;

// Name of routine 0..41 ("abs" .. "sgn", "^" .. "<=", "(+)", "(-)").
std::string_view RoutineName(int routine);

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

// Puts the engine in its program-start state: floating-point exceptions masked, the
// variable table holding x y z t u v w (0.0) and the constants pi and e, RandomState 0,
// EvalStatus and ErrorPosition 0. Tests call it to start from a fresh engine.
void StartEngine();

// Compiles text into code; the outcome is in Engine.EvalStatus (and ErrorPosition on a
// scan failure). Texts longer than 255 characters are cut to 255.
void CompileFormula(std::string_view text, Code &code);

// Runs a compiled code on the value stack; Engine.EvalStatus is 0, -7 or -8 afterwards.
double EvaluateFormula(const Code &code);

} // namespace morlaine
