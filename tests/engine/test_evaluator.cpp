/*
 * Runs compiled formulas and checks both the number that comes back and the status left in
 * Engine.EvalStatus. One table pins results bit for bit, a second compares the functions with the
 * C library within a permitted distance, and single tests cover the random sequence, operand
 * shortages, hand-built codes, message texts and the routine table. Variables live in the engine
 * and are read at run time, so a test sets them before evaluating and may reuse one Code for many
 * values. Compilation and evaluation report through the same status, so a compile result must be
 * checked before the code is run.
 */
#include "engine/routines.h"
#include "support/engine_support.h"
#include "support/test_names.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace morlaine {
namespace {

using test::EngineTest;
using test::Evaluate;
using test::SameBitsOrNaN;
using test::UlpDistance;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Pi = std::numbers::pi;

struct ValueCase {
    const char *text;
    double x; // the value of x while evaluating
    // Checked for failing rows too, because a domain error does not stop the evaluation: ln(-2)
    // hands its argument on as the result, and 1/0 hands on the 1.
    double value;
    int32_t status;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as ValueCase.
void PrintTo(const ValueCase &c, std::ostream *out) {
    *out << '"' << c.text << "\" with x = " << c.x;
}

// The formula's name, and the value of x unless it is +0.
std::string ValueCaseName(const ::testing::TestParamInfo<ValueCase> &info) {
    const ValueCase &c = info.param;
    std::string name = test::TextName(c.text);
    // -0.0 compares equal to 0, so the sign bit is tested as well. The formula "-x" appears with
    // both zeros, and without this the two rows would get the same test name.
    if (c.x != 0 || std::signbit(c.x)) {
        name += "_XIs_";
        name += test::NumberName(c.x);
    }
    return name;
}

// Pairs the engine fixture with one row of kValueCases.
class RoutineValue : public EngineTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(RoutineValue, ValueAndStatus) {
    const ValueCase &c = GetParam();
    SetVariable(SlotX, c.x);
    const auto [value, status] = Evaluate(c.text);
    // A plain == would accept +0 where -0 is expected, and would reject a NaN that is expected.
    EXPECT_TRUE(SameBitsOrNaN(value, c.value)) << "got " << value << ", expected " << c.value;
    EXPECT_EQ(status, c.status);
}

// Rows with StatusUndefined show how evaluation goes on after an error: in "sqrt(-1)+sqrt(4)" the
// first root leaves -1, the second gives 2, and the sum is 1 with the status still set. When
// several values remain, the top one is the result, so "(1)(2)" gives 2. & takes the smaller
// operand and | the larger. sin and cos give 0 for an argument as large as 1e20, while tg leaves
// such an argument in place and reports it.
const ValueCase kValueCases[] = {
    // Values the engine's definition pins down exactly.
    {"(1)(2)", 0, 2, 0},
    {"sqrt(-4)", 0, -4, StatusUndefined},
    {"1/0", 0, 1, StatusUndefined},
    {"ln(0)", 0, 0, StatusUndefined},
    {"sqrt(-1)+sqrt(4)", 0, 1, StatusUndefined},
    {"log(100)", 0, 2, 0},
    {"log(1000)", 0, 3, 0},
    {"exp(0)", 0, 1, 0},
    {"sh(0)", 0, 0, 0},
    {"ch(0)", 0, 1, 0},
    {"coth(0)", 0, 0, StatusUndefined},
    {"0^0", 0, 1, 0},
    {"2^10", 0, 1024, 0},
    {"2^-2", 0, 0.25, 0},
    {"(-2)^3", 0, -8, 0},
    {"2^0.5", 0, 1.4142135623730951, 0},
    {"0^0.5", 0, 0, 0},
    {"0^-0.5", 0, 0, 0},
    {"0^-1", 0, Inf, 0},
    {"(-8)^(1/3)", 0, 1, StatusUndefined},
    {"arsin(1)", 0, Pi / 2, 0},
    {"arsin(1.5)", 0, 1.5, StatusUndefined},
    {"arcos(-1)", 0, Pi, 0},
    {"arcos(1)", 0, 0, 0},
    {"artg(1)", 0, Pi / 4, 0},
    {"arcotg(1)", 0, 2.356194490192345, 0},
    {"int(-2.5)", 0, -2, 0},
    {"frac(-2.5)", 0, -0.5, 0},
    {"sgn(0)", 0, 0, 0},
    {"sgn(-3)", 0, -1, 0},
    {"sgn(7)", 0, 1, 0},
    {"sin(1e20)", 0, 0, 0},
    {"cos(1e20)", 0, 0, 0},
    {"tg(1e20)", 0, 1e20, StatusUndefined},
    {"cotg(0)", 0, 0, StatusUndefined},
    {"3&5", 0, 3, 0},
    {"3|5", 0, 5, 0},
    {"1@0", 0, 1, 0},
    {"1@1", 0, 0, 0},
    {"0.5@0.5", 0, 0.5, 0},
    {"2@3", 0, -1, 0},
    {"2=2", 0, 1, 0},
    {"2<>2", 0, 0, 0},
    {"3>=3", 0, 1, 0},
    {"2<3", 0, 1, 0},
    {"3<=2", 0, 0, 0},
    {"3>2", 0, 1, 0},
    {"th(1000)", 0, NaN, 0},
    {"2^3^2", 0, 64, 0},
    {"8/2/2", 0, 2, 0},
    {"-2^2", 0, 4, 0},
    {"abs(-3)", 0, 3, 0},
    {"sqr(-3)", 0, 9, 0},
    {"exp(1000)", 0, Inf, 0},
    {"1/exp(1000)", 0, 0, 0},
    {"arsh(-1e10)", 0, -Inf, 0},
    {"arch(1)", 0, 0, 0},
    {"arth(0)", 0, 0, 0},
    // Domain errors leave the argument; later routines run on and cannot clear -8.
    {"ln(-2)", 0, -2, StatusUndefined},
    {"log(0)", 0, 0, StatusUndefined},
    {"arch(0.5)", 0, 0.5, StatusUndefined},
    {"arth(1)", 0, 1, StatusUndefined},
    {"arth(-1)", 0, -1, StatusUndefined},
    {"arcoth(1)", 0, 1, StatusUndefined},
    {"arcoth(0.5)", 0, 0.5, StatusUndefined},
    {"arcos(-2)", 0, -2, StatusUndefined},
    {"1/0+1", 0, 2, StatusUndefined},
    {"sqrt(-1)*0+5", 0, 5, StatusUndefined},
    // Signs: a minus flips the sign bit.
    {"-x", 0, -0.0, 0},
    {"-x", -0.0, 0.0, 0},
    {"+x", -3, -3, 0},
    // The power: integral exponents by square-and-multiply below 2^31, IEEE pow beyond.
    {"x^3", -1.5, -3.375, 0},
    {"x^-1", 0, Inf, 0},
    {"x^0", NaN, 1, 0},
    {"2^x", 2147483648.0, Inf, 0},
    {"2^-x", 2147483648.0, 0, 0},
    {"(-1)^x", 3e9, 1, 0},
    {"(-1)^x", 2147483647.0, -1, 0},
    {"0.5^x", 1e10, 0, 0},
    {"2^x", Inf, Inf, 0},
    {"2^x", -Inf, 0, 0},
    {"0.5^x", Inf, 0, 0},
    {"(-1)^x", Inf, 1, 0},
    {"1^x", NaN, 1, 0},
    {"2^x", NaN, NaN, 0},
    {"x^0.5", NaN, 0, 0},
    {"x^0.5", Inf, Inf, 0},
    {"x^1.5", -Inf, 1, StatusUndefined},
    // NaN operands: comparisons treat the pair as equal; | keeps a, & keeps b.
    {"x=1", NaN, 1, 0},
    {"x>1", NaN, 1, 0},
    {"x>=1", NaN, 1, 0},
    {"x<>1", NaN, 0, 0},
    {"x<1", NaN, 0, 0},
    {"x<=1", NaN, 0, 0},
    {"x|1", NaN, NaN, 0},
    {"1|x", NaN, 1, 0},
    {"x&1", NaN, 1, 0},
    {"1&x", NaN, NaN, 0},
    {"sgn(x)", NaN, 0, 0},
    {"sqrt(x)", NaN, NaN, StatusUndefined},
    {"ln(x)", NaN, NaN, StatusUndefined},
    {"log(x)", NaN, NaN, StatusUndefined},
    {"coth(x)", NaN, NaN, StatusUndefined},
    {"arch(x)", NaN, NaN, StatusUndefined},
    {"arcoth(x)", NaN, NaN, StatusUndefined},
    {"tg(x)", NaN, NaN, StatusUndefined},
    {"cotg(x)", NaN, NaN, StatusUndefined},
    {"x/x", NaN, NaN, StatusUndefined},
    {"arth(x)", NaN, NaN, 0},
    {"arsin(x)", NaN, NaN, 0},
    {"arcos(x)", NaN, NaN, 0},
    {"sin(x)", Inf, NaN, 0},
    {"tg(x)", Inf, Inf, StatusUndefined},
    {"sin(x)", 0x1p63, 0, 0},
    {"sin(x)", -0x1p63, 0, 0},
    // Variables are read when the code runs.
    {"x*pi", 2, 2 * Pi, 0},
    {"e", 0, 2.718281828459045, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, RoutineValue, ::testing::ValuesIn(kValueCases), ValueCaseName);

// ---------------------------------------------------------------------------------------
// Every function routine against the C library over a range of arguments.

struct CrossCheck {
    // The engine's name for the function; the test appends "(x)" to it to form the formula.
    const char *function;
    double (*reference)(double);
    double low;
    // Both ends are sampled, so the range has to stay clear of points where the function is
    // undefined, such as 1 for arth and arcoth.
    double high;
    uint64_t ulps; // largest distance allowed
};

void PrintTo(const CrossCheck &c, std::ostream *out) {
    *out << c.function;
}

// The function and its range: a function checked over two ranges has two rows.
std::string CrossCheckName(const ::testing::TestParamInfo<CrossCheck> &info) {
    const CrossCheck &c = info.param;
    std::string name = c.function;
    name += '_';
    name += test::NumberName(c.low);
    name += "_to_";
    name += test::NumberName(c.high);
    return name;
}

class AgainstCmath : public EngineTest, public ::testing::WithParamInterface<CrossCheck> {};

// The formula is compiled once and run for 401 values of x, which works because the code holds the
// slot of x and not its value.
TEST_P(AgainstCmath, AgreesOverTheRange) {
    const CrossCheck &c = GetParam();
    Code code;
    CompileFormula(std::string(c.function) + "(x)", code);
    // Must come before the loop: the first evaluation resets the status, and a failed compilation
    // would go unnoticed.
    ASSERT_EQ(Engine.EvalStatus, StatusOk);
    constexpr int Steps = 400;
    for (int i = 0; i <= Steps; ++i) {
        // Computed from the index instead of by adding a step, so rounding errors do not pile up.
        // For abs over -50 to 50 the step is 0.25 and i = 200 lands exactly on 0.
        const double x = c.low + (c.high - c.low) * i / Steps;
        SetVariable(SlotX, x);
        const double value = EvaluateFormula(code);
        ASSERT_EQ(Engine.EvalStatus, StatusOk) << c.function << "(" << x << ")";
        const double expected = c.reference(x);
        // With a limit of 0 ulps the engine has to match the reference exactly. A miss does not
        // end the loop, so a failure lists every bad point.
        EXPECT_LE(UlpDistance(value, expected), c.ulps)
            << c.function << "(" << x << ") = " << value << ", C library " << expected;
    }
}

double Sqr(double x) {
    return x * x;
}
// Truncation goes towards zero, so the fraction keeps the sign of x: -2.5 gives -0.5.
double Frac(double x) {
    return x - std::trunc(x);
}
// The two comparisons count as 0 or 1, giving 1, 0 or -1 without a branch. For NaN both are false
// and the result is 0, the same as the engine's sgn.
double Sgn(double x) {
    return static_cast<double>((x > 0) - (x < 0));
}
// Tangent and quotient are taken in long double and rounded to double once at the end. Where long
// double is wider, this keeps the reference's own rounding from using up the 2 ulps the engine is
// allowed.
double Cot(double x) {
    return static_cast<double>(1.0L / std::tan(static_cast<long double>(x)));
}
double Coth(double x) {
    return static_cast<double>(1.0L / std::tanh(static_cast<long double>(x)));
}
// Uses the identity arcoth(x) = arth(1/x), which holds for |x| > 1, and the table stays within
// that.
double Acoth(double x) {
    return static_cast<double>(std::atanh(1.0L / static_cast<long double>(x)));
}
double Tan(double x) {
    return static_cast<double>(std::tan(static_cast<long double>(x)));
}
// The engine's arcotg adds pi/2 to the arctangent rather than subtracting the arctangent from
// pi/2, so it rises with x. At 1 this is pi/4 + pi/2 = 2.356194490192345, the value in
// kValueCases.
double Arcotg(double x) {
    return static_cast<double>(std::atan(static_cast<long double>(x)) +
                               std::numbers::pi_v<long double> / 2);
}
double Abs(double x) {
    return std::fabs(x);
}
// Wrappers like this one give the table plain functions of a single signature, since C++20 does
// not promise that the address of a standard library function may be taken.
double Sqrt(double x) {
    return std::sqrt(x);
}
// The engine's int drops the fraction, so -2.5 becomes -2; std::floor would give -3.
double Trunc(double x) {
    return std::trunc(x);
}
double Log(double x) {
    return std::log(x);
}
// The engine's log has base 10, and ln is the natural logarithm.
double Log10(double x) {
    return std::log10(x);
}
double Exp(double x) {
    return std::exp(x);
}
double Sinh(double x) {
    return std::sinh(x);
}
double Cosh(double x) {
    return std::cosh(x);
}
double Tanh(double x) {
    return std::tanh(x);
}
double Asinh(double x) {
    return std::asinh(x);
}
double Acosh(double x) {
    return std::acosh(x);
}
double Atanh(double x) {
    return std::atanh(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Asin(double x) {
    return std::asin(x);
}
double Acos(double x) {
    return std::acos(x);
}
double Atan(double x) {
    return std::atan(x);
}

// The hyperbolic routines combine E = exp(x) rounded to double, so they are checked away
// from 0, where E - 1/E cancels by design. sin, cos, arctan, exp, ln and log10 come from the
// engine's vector maths kernel (shared with the block evaluator), which is within 1 ulp
// of the C library.
const CrossCheck kCrossChecks[] = {
    {"abs", Abs, -50, 50, 0},
    {"sqr", Sqr, -50, 50, 0},
    {"sqrt", Sqrt, 0, 100, 0},
    {"int", Trunc, -20, 20, 0},
    {"frac", Frac, -20, 20, 0},
    {"ln", Log, 0.001, 1000, 1},
    {"log", Log10, 0.001, 1000, 1},
    {"exp", Exp, -700, 700, 1},
    {"sh", Sinh, 1, 30, 4},
    {"sh", Sinh, -30, -1, 4},
    {"ch", Cosh, -30, 30, 4},
    {"th", Tanh, 0.5, 15, 4},
    {"th", Tanh, -15, -0.5, 4},
    {"coth", Coth, 0.5, 15, 4},
    {"coth", Coth, -15, -0.5, 4},
    {"arsh", Asinh, -20, 20, 8},
    {"arsh", Asinh, 20, 1e150, 2},
    {"arch", Acosh, 1.001, 1000, 4},
    {"arth", Atanh, -0.999, 0.999, 4},
    {"arcoth", Acoth, 1.001, 1000, 4},
    {"arcoth", Acoth, -1000, -1.001, 4},
    {"sin", Sin, -100, 100, 1},
    {"cos", Cos, -100, 100, 1},
    {"tg", Tan, -1.5, 1.5, 2},
    {"cotg", Cot, 0.05, 3.1, 2},
    {"arsin", Asin, -0.999, 0.999, 2},
    {"arcos", Acos, -0.999, 0.999, 2},
    {"artg", Atan, -100, 100, 1},
    {"arcotg", Arcotg, -100, 100, 1},
    {"sgn", Sgn, -3, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, AgainstCmath, ::testing::ValuesIn(kCrossChecks), CrossCheckName);

// ---------------------------------------------------------------------------------------

TEST_F(EngineTest, RndRunsOnFromProgramStartAcrossEvaluations) {
    Code code;
    CompileFormula("rnd(65535)", code);
    // The argument 65535 scales the draws to whole numbers, so they can be compared exactly. The
    // sequence belongs to the engine and not to the Code: running the same code again takes the
    // next number.
    const double expected[] = {0, 2056, 56428, 13276, 17885};
    for (double k : expected) {
        EXPECT_EQ(EvaluateFormula(code), k);
    }
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
}

TEST_F(EngineTest, RndScalesItsArgument) {
    EXPECT_EQ(Evaluate("rnd(1)").Value, 0.0);
    // The second draw of the sequence, 2056, divided by 65535.
    EXPECT_EQ(Evaluate("rnd(1)").Value, 0.03137254901960784);
    // Two rnd items in one formula take two numbers: 56428 and 13276.
    const double both = Evaluate("rnd(65535)*100000+rnd(65535)").Value;
    // The factor 100000 is larger than either draw, so the digits stay apart and show the order:
    // 5642813276 means the left rnd ran first, while the other order would give 1327656428.
    EXPECT_EQ(both, 56428.0 * 100000 + 13276.0);
}

TEST_F(EngineTest, EmptyCodeReportsStackError) {
    // All three texts compile without an error and yield no items, so the problem only shows when
    // there is no result to take from the stack.
    for (const char *text : {"", "()", "  "}) {
        const auto [value, status] = Evaluate(text);
        EXPECT_EQ(status, StatusEvalStack) << text;
        EXPECT_TRUE(std::isnan(value));
    }
}

// A routine short of operands stops the evaluation with -7 and NaN, and reads and writes
// nothing outside the stack (the dev build checks the second half with AddressSanitizer).
TEST_F(EngineTest, RoutineShortOfOperandsReportsStackError) {
    // In "1/0+" the division first sets -8 and leaves 1; the + then finds a single operand, and
    // its -7 replaces the -8. In "sin()+1" the evaluation must end at sin, or the rest of the
    // formula would run on a broken stack.
    for (const char *text : {"x+", "sin()", "-()", "x^", "1/0+", "sin()+1", "-(sin())"}) {
        // A recognisable leftover: a routine that read a slot not pushed in this run could turn it
        // into an ordinary number instead of NaN.
        Engine.ValueStack.Values[0] = 123.0;
        const auto [value, status] = Evaluate(text);
        EXPECT_EQ(status, StatusEvalStack) << text;
        EXPECT_TRUE(std::isnan(value)) << text;
        EXPECT_EQ(Engine.ValueStack.Count, 0) << text;
    }
}

TEST_F(EngineTest, EvaluationStartsFromStatusZero) {
    Code code;
    CompileFormula("x", code);
    // Plants an old error, which evaluating a harmless formula has to clear.
    Engine.EvalStatus = StatusUndefined;
    EvaluateFormula(code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
    CompileFormula("sqrt(-1)", code);
    EvaluateFormula(code);
    EXPECT_EQ(Engine.EvalStatus, StatusUndefined);
    EXPECT_EQ(StatusMessage(Engine.EvalStatus), "Evaluation: Fonction non definie.");
}

TEST_F(EngineTest, CodeIsAValueRecord) {
    Code first;
    CompileFormula("x*2", first);
    // The copy must own its items, because the next line compiles a different formula into the
    // original.
    const Code copy = first;
    CompileFormula("x+100", first);
    // Set after both compilations and still seen by both codes: 5*2 = 10 and 5+100 = 105.
    SetVariable(SlotX, 5);
    EXPECT_EQ(EvaluateFormula(copy), 10.0);
    EXPECT_EQ(EvaluateFormula(first), 105.0);
}

TEST_F(EngineTest, DefaultFormulaAtAPoint) {
    const int32_t r = FindVariable("r");
    const int32_t theta = FindVariable("theta");
    SetVariable(r, 2.25);
    SetVariable(theta, 0.5);
    // 5, 2 and 1 are the starting values of u, v and w, which this test does not set. The argument
    // is 2.5 + 3 + 1 = 6.5, and the results are compared exactly.
    const double expected = std::cos(5 * 0.5 + 2 * std::sqrt(2.25) + 1);
    EXPECT_EQ(Evaluate("cos(u*theta+v*sqrt(r)+w)").Value, expected);
}

// Codes that no compilation produces are still read safely.
TEST_F(EngineTest, HandBuiltCodesStayInsideTheirTables) {
    Code code;
    // Far more than Items can hold. The evaluator has to limit the count itself.
    code.Count = 1000;
    for (CodeItem &item : code.Items) {
        item.Kind = KindNumber;
        item.Value = 1.0;
    }
    EXPECT_EQ(EvaluateFormula(code), 1.0);
    // MaxCodeItems ones were pushed, and taking the top one as the result leaves one fewer.
    EXPECT_EQ(Engine.ValueStack.Count, MaxCodeItems - 1);

    code.Count = 3;
    // Indexes of 200 and 250, and a kind that finished code does not contain. Such items give NaN
    // but leave the status at OK.
    code.Items[0] = {KindVariable, 1, 200, 0.0};
    code.Items[1] = {KindRoutine, 2, 250, 0.0};
    code.Items[2] = {KindOpen, 3, 0, 0.0};
    EXPECT_TRUE(std::isnan(EvaluateFormula(code)));
    EXPECT_EQ(Engine.EvalStatus, StatusOk);

    // A negative count is treated like an empty code.
    code.Count = -5;
    EvaluateFormula(code);
    EXPECT_EQ(Engine.EvalStatus, StatusEvalStack);
}

// The probe prints the same texts in its JSON lines, so a changed message has to be changed in the
// tests there as well.
TEST(StatusMessages, TenTextsExactly) {
    const std::pair<int32_t, const char *> messages[] = {
        {1, "Compilation: Fin inattendue."},
        {0, "OK."},
        {-1, "Compilation: Caractere non reconnu."},
        {-2, "Compilation: Erreur operateur."},
        {-3, "Compilation: Identificateur inconnu."},
        {-4, "Compilation: Erreur nombre mal forme."},
        {-5, "Compilation: Erreur Pile."},
        {-6, "Erreur de priorite."},
        {-7, "Evaluation: Erreur pile."},
        {-8, "Evaluation: Fonction non definie."},
    };
    for (const auto &[code, text] : messages) {
        EXPECT_EQ(StatusMessage(code), text) << code;
    }
    // One step past either end of the known range gives an empty text.
    EXPECT_EQ(StatusMessage(2), "");
    EXPECT_EQ(StatusMessage(-9), "");
}

// Every name of the routine table reaches its own routine: a function name called on x,
// an operator text between x and y, and the two signs.
TEST_F(EngineTest, EveryRoutineIsReachedByItsName) {
    // The table's order matters: function rows come first, then the two-operand operators, then
    // the signs from RoutinePlusSign on.
    for (int k = 0; k < RoutineCount; ++k) {
        const std::string name(RoutineName(k));
        std::string text;
        std::string listing;
        if (k < FunctionCount) {
            text = name + "(x)";
            listing = "x " + name;
        } else if (k == RoutinePlusSign || k == RoutineMinusSign) {
            // The signs are named "(+)" and "(-)" to tell them from the binary operators; the
            // middle character is what a formula contains.
            text = name.substr(1, 1) + "x";
            listing = "x " + name;
        } else {
            text = "x" + name + "y";
            listing = "x y " + name;
        }
        Code code;
        CompileFormula(text, code);
        // Has to hold before the last item is read below, since an empty code would give the index
        // -1.
        ASSERT_EQ(Engine.EvalStatus, StatusOk) << text;
        EXPECT_EQ(test::Listing(code), listing) << text;
        EXPECT_EQ(code.Items[code.Count - 1].Index, k) << text;
        // The whole || expression is the condition of the ?:, so functions and signs take one
        // operand and the operators between them two.
        EXPECT_EQ(RoutineTable[k].Arity, k < FunctionCount || k >= RoutinePlusSign ? 1 : 2);
    }
    EXPECT_EQ(RoutineName(-1), "");
    EXPECT_EQ(RoutineName(RoutineCount), "");
}

// Operator names are not function names.
TEST_F(EngineTest, TheLastFunctionRowIsAFunctionName) {
    Code code;
    CompileFormula("sgn(1)", code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
}

} // namespace
} // namespace morlaine
