/*
 * Feeds formula texts to CompileFormula and checks what it leaves behind: a status in
 * Engine.EvalStatus, a one-based position in Engine.ErrorPosition, and postfix items in the Code
 * it is given. A table covers the language row by row through Listing, which renders the items as
 * text, while the single tests look at item fields, the 255-character limit and names registered
 * later. Status and position sit in the shared Engine, so they have to be checked before the next
 * compilation or evaluation overwrites them.
 */
#include "support/engine_support.h"
#include "support/test_names.h"

#include <string>

namespace morlaine {
namespace {

using test::EngineTest;
using test::Listing;

constexpr int AnyPosition = -1;

// A success row is judged by its listing and a failure row by its position, so the member that
// does not apply is simply left as 0 or empty.
struct CompileCase {
    // A std::string rather than a C string, because one row holds a zero byte in the middle and
    // its full length of 4 has to be kept.
    std::string text;
    int32_t status;
    int position; // ErrorPosition after a failure, or AnyPosition
    std::string listing;
};

// The formula in quotes, its line breaks and tabs written as \n, \r and \t, so that the
// value printed with a failure stays on one line.
void PrintTo(const CompileCase &c, std::ostream *out) {
    *out << '"';
    for (char ch : c.text) {
        switch (ch) {
        case '\n':
            *out << "\\n";
            break;
        case '\r':
            *out << "\\r";
            break;
        case '\t':
            *out << "\\t";
            break;
        default:
            *out << ch;
        }
    }
    *out << '"';
}

// GoogleTest builds a new fixture object for each row, so one failing row does not stop the
// others.
class CompileOutcome : public EngineTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(CompileOutcome, StatusPositionAndItems) {
    const CompileCase &c = GetParam();
    Engine.ErrorPosition = 99; // a stale value that a failure must replace
    Code code;
    CompileFormula(c.text, code);
    EXPECT_EQ(Engine.EvalStatus, c.status);
    if (c.status == StatusOk) {
        EXPECT_EQ(Listing(code), c.listing);
        EXPECT_EQ(Engine.ErrorPosition, 99) << "success leaves ErrorPosition alone";
        // Parentheses only steer the ordering and must be gone from the finished items: "(1)2"
        // yields just the numbers 1 and 2.
        for (int32_t i = 0; i < code.Count; ++i) {
            const uint8_t kind = code.Items[i].Kind;
            EXPECT_TRUE(kind == KindVariable || kind == KindNumber || kind == KindRoutine);
        }
    } else if (c.position != AnyPosition) {
        EXPECT_EQ(Engine.ErrorPosition, c.position);
    }
    // The statuses are ordered numbers, so this takes in 1 and -1 to -4. The stack and priority
    // errors, -5 and -6, are left out because items may already have been written by then: "x+-"
    // fails with x and + in the code.
    if (c.status != StatusOk && c.status >= StatusBadNumber) {
        EXPECT_EQ(code.Count, 0) << "a failed scan leaves no code";
    }
}

// Operators of equal rank group from the left, so "2^3^2" becomes 2 3 ^ 2 ^, and a sign binds
// tighter than the power, so "-2^2" squares -2. In "1|3&2" the | has to wait, because & ranks
// higher and is written out first. A name may take a blank after it but a number may not, hence "x
// + y" compiles and "2 + x" fails at 2. Values side by side are not multiplied: "(x)(y)" just
// leaves both. An operator lacking its right operand can still compile, as "x+" does; the
// evaluator reports it.
const CompileCase kCompileCases[] = {
    // The language's main paths.
    {"cos(u*theta+v*sqrt(r)+w)", 0, 0, "u theta * v r sqrt * + w + cos"},
    {"-2^2", 0, 0, "2 (-) 2 ^"},
    {"2^3^2", 0, 0, "2 3 ^ 2 ^"},
    {"8/2/2", 0, 0, "8 2 / 2 /"},
    {"1+2*3", 0, 0, "1 2 3 * +"},
    {"1|3&2", 0, 0, "1 3 2 & |"},
    {"2+3&1", 0, 0, "2 3 + 1 &"},
    {"x@y|1", 0, 0, "x y @ 1 |"},
    {"1<2=1", 0, 0, "1 2 < 1 ="},
    {"x=y&1", 0, 0, "x y 1 & ="},
    {"2^-x", 0, 0, "2 x (-) ^"},
    {"-sin(x)", 0, 0, "x sin (-)"},
    {"abs(-x)", 0, 0, "x (-) abs"},
    {"-(x+1)*2", 0, 0, "x 1 + (-) 2 *"},
    {"+x", 0, 0, "x (+)"},
    {"x*-y", 0, 0, "x y (-) *"},
    {"sin(cos(x))", 0, 0, "x cos sin"},
    // Comparisons written with two characters, in either order, or doubled.
    {"x<=y", 0, 0, "x y <="},
    {"x=<y", 0, 0, "x y <="},
    {"x>=y", 0, 0, "x y >="},
    {"x=>y", 0, 0, "x y >="},
    {"x<>y", 0, 0, "x y <>"},
    {"x><y", 0, 0, "x y <>"},
    {"x==y", 0, 0, "x y ="},
    {"x<<y", 0, 0, "x y <"},
    {"x>>y", 0, 0, "x y >"},
    {"x<>=y", StatusOperatorError, 4, ""},
    {"x<=>y", StatusOperatorError, 4, ""},
    {"-<x", StatusOperatorError, 2, ""},
    {"(=x)", StatusOperatorError, 2, ""},
    // Blanks and line breaks.
    {"x + y", 0, 0, "x y +"},
    {"x\n+\ry", 0, 0, "x y +"},
    {"x y", StatusUnknownIdentifier, 3, ""},
    {"sin (x)", 0, 0, "x sin"},
    {"sin x", StatusUnknownIdentifier, 5, ""},
    {"2 + x", StatusBadNumber, 2, ""},
    {"2 ", StatusBadNumber, 2, ""},
    {"   ", 0, 0, ""},
    {"", 0, 0, ""},
    // Numbers.
    {"1e5", 0, 0, "1e+05"},
    {"1E5", 0, 0, "1e+05"},
    {"1.5e3", 0, 0, "1500"},
    {"5.", 0, 0, "5"},
    {"0.25", 0, 0, "0.25"},
    {"007", 0, 0, "7"},
    {"1e999", 0, 0, "inf"},
    {"1e-5", StatusBadNumber, 2, ""},
    {"1e", StatusBadNumber, 2, ""},
    {"1.2.3", StatusBadNumber, 5, ""},
    {"1ex", StatusBadNumber, 3, ""},
    {".5", StatusUnknownCharacter, 1, ""},
    {"2x", StatusBadNumber, 2, ""},
    {"2(x)", StatusBadNumber, 1, ""},
    {"2 (x)", StatusBadNumber, 2, ""},
    {"1,5", StatusBadNumber, 3, ""},
    // Names.
    {"SIN(X)*PI", 0, 0, "x sin pi *"},
    {"Theta+e", 0, 0, "theta e +"},
    {"thetaxyz", StatusUnknownIdentifier, 8, ""},
    {"foo(x)", StatusUnknownIdentifier, 3, ""},
    {"x(1)", StatusUnknownIdentifier, 1, ""},
    {"sqrt", StatusUnknownIdentifier, 4, ""},
    {"sinx(1)", StatusUnknownIdentifier, 4, ""},
    {"arcotgx(1)", StatusUnknownIdentifier, 7, ""},
    {"x$", StatusUnknownCharacter, 1, ""},
    {"x_1", StatusUnknownCharacter, 1, ""},
    {"ab.c", StatusUnknownCharacter, 2, ""},
    // Characters of no class.
    {"x+\ty", StatusUnknownCharacter, 3, ""},
    {"(\tx)", StatusUnknownCharacter, 2, ""},
    {"x+$", StatusUnknownCharacter, 3, ""},
    {std::string("x+\0y", 4), StatusUnknownCharacter, 3, ""},
    {"\xc3\xa9", StatusUnknownCharacter, 1, ""},
    {"x+\xff", StatusUnknownCharacter, 3, ""},
    // Operators and parentheses out of place.
    {"*x", StatusOperatorError, 1, ""},
    {"x*)", StatusOperatorError, 3, ""},
    {"x+++1", StatusOperatorError, 4, ""},
    {"x++1", 0, 0, "x 1 (+) +"},
    {"--x", StatusOperatorError, 2, ""},
    {"x**y", StatusOperatorError, 3, ""},
    {"(*x)", StatusOperatorError, 2, ""},
    {"sin(-)", StatusOperatorError, 6, ""},
    // Parentheses.
    {"(x", StatusUnexpectedEnd, 3, ""},
    {"x)", StatusUnexpectedEnd, 3, ""},
    {"sin(", StatusUnexpectedEnd, 5, ""},
    {"()", 0, 0, ""},
    {"(x)(y)", 0, 0, "x y"},
    {"(1)2", 0, 0, "1 2"},
    {"x)+(y", StatusCompileStack, 2, ""},
    {"(x))+((y)", StatusCompileStack, 4, ""},
    // Endings.
    {"x+", 0, 0, "x +"},
    {"sin()", 0, 0, "sin"},
    {"-()", 0, 0, "(-)"},
    {"x+-", StatusPriority, 3, ""},
    {"-", StatusPriority, 1, ""},
    {"x* -", StatusPriority, 4, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, CompileOutcome, ::testing::ValuesIn(kCompileCases),
                         [](const ::testing::TestParamInfo<CompileCase> &row) {
                             // GoogleTest refuses duplicate names within a suite, so two rows must
                             // not share a text.
                             return test::TextName(row.param.text);
                         });

TEST_F(EngineTest, DefaultFormulaItems) {
    Code code;
    CompileFormula("cos(u*theta+v*sqrt(r)+w)", code);
    ASSERT_EQ(code.Count, 11);
    // Looked up by name, since the slot depends on the order of registration.
    const int32_t theta = FindVariable("theta");
    const CodeItem &first = code.Items[0];
    EXPECT_EQ(first.Kind, KindVariable);
    EXPECT_EQ(first.Index, SlotU);
    EXPECT_EQ(code.Items[1].Index, theta);
    EXPECT_EQ(code.Items[2].Kind, KindRoutine);
    // For a routine, Index is a row of the routine table; for a variable it is a slot. The number
    // means nothing without Kind.
    EXPECT_EQ(code.Items[2].Index, 27);  // *
    EXPECT_EQ(code.Items[10].Index, 18); // cos
}

// Items are stored in postfix order, so their positions need not rise: x, 12 and + give 1, 4 and
// 3. The blank at 4 counts as part of the stretch that holds the number, which is why 12 is
// recorded at 4 and not at 5.
TEST_F(EngineTest, ItemsRecordWhereTheirTextStarts) {
    Code code;
    CompileFormula("x + 12", code);
    ASSERT_EQ(code.Count, 3);
    EXPECT_EQ(code.Items[0].SourcePos, 1); // x
    EXPECT_EQ(code.Items[1].SourcePos, 4); // 12, after the + item
    EXPECT_EQ(code.Items[2].SourcePos, 3); // +, after the blank that the name x took
}

TEST_F(EngineTest, CaseAndBlanksDoNotChangeTheCode) {
    const std::pair<const char *, const char *> same[] = {
        {"SIN(X)*PI", "sin(x)*pi"}, {"sin (x)", "sin(x)"}, {"x=<y", "x<=y"},
        {"x=>y", "x>=y"},           {"x><y", "x<>y"},      {"x==y", "x=y"},
    };
    for (const auto &[a, b] : same) {
        Code first;
        Code second;
        CompileFormula(a, first);
        CompileFormula(b, second);
        // Stops here on a mismatch, so that the loop does not compare items beyond the end of the
        // shorter code.
        ASSERT_EQ(first.Count, second.Count) << a;
        // SourcePos is deliberately not compared, because blanks shift it: x is character 6 of
        // "sin (x)" but character 5 of "sin(x)".
        for (int32_t i = 0; i < first.Count; ++i) {
            EXPECT_EQ(first.Items[i].Kind, second.Items[i].Kind) << a;
            EXPECT_EQ(first.Items[i].Index, second.Items[i].Index) << a;
            EXPECT_EQ(first.Items[i].Value, second.Items[i].Value) << a;
        }
    }
}

TEST_F(EngineTest, ErrorPositionIsKeptBySuccessAndSetByEveryFailure) {
    Code code;
    CompileFormula("x$", code);
    EXPECT_EQ(Engine.ErrorPosition, 1);
    CompileFormula("(x", code);
    EXPECT_EQ(Engine.ErrorPosition, 3);
    CompileFormula("x", code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
    // Still the position from "(x". A caller must look at EvalStatus first, because the position
    // alone does not tell whether the last compilation failed.
    EXPECT_EQ(Engine.ErrorPosition, 3);
    CompileFormula("x+-", code);
    EXPECT_EQ(Engine.EvalStatus, StatusPriority);
    EXPECT_EQ(Engine.ErrorPosition, 3);
}

// An unexpected end is normally reported one past the last character, as with "(x" at 3. At the
// full 255 characters the position is held to 255 instead of moving on to 256.
TEST_F(EngineTest, UnbalancedTextOfFullLengthPutsTheCaretAtItsEnd) {
    const std::string text = std::string("(").append(254, ' ');
    ASSERT_EQ(text.size(), 255u);
    Code code;
    CompileFormula(text, code);
    EXPECT_EQ(Engine.EvalStatus, StatusUnexpectedEnd);
    EXPECT_EQ(Engine.ErrorPosition, 255);
}

TEST_F(EngineTest, LongerTextsAreCutTo255Characters) {
    Code code;
    // The garbage after character 255 is never read.
    CompileFormula(std::string(254, ' ') + "x$$$$", code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
    EXPECT_EQ(Listing(code), "x");

    // 128 items "1+1+...+1" and beyond: the code stays within its 255 places.
    std::string sum = "1";
    // The text grows to 4001 characters. The first 255 are 128 ones and 127 plus signs, ending on
    // a digit, so the cut leaves a complete sum with one item per character.
    while (sum.size() < 4000) {
        sum += "+1";
    }
    CompileFormula(sum, code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
    EXPECT_EQ(code.Count, 255);
    EXPECT_EQ(EvaluateFormula(code), 128.0);

    // Deep nesting fills the operator stack as far as the text allows.
    const std::string nested = std::string(300, '(') + "x" + std::string(300, ')');
    // The cut leaves 255 opening parentheses and never reaches the x.
    CompileFormula(nested, code);
    EXPECT_EQ(Engine.EvalStatus, StatusUnexpectedEnd);
    EXPECT_EQ(Engine.ErrorPosition, 255);
    // 127 + 1 + 127 is exactly 255, the deepest balanced nesting that fits.
    CompileFormula(std::string(127, '(') + "x" + std::string(127, ')'), code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
    EXPECT_EQ(Listing(code), "x");
    // Fails at the second character already, since a sign may not directly follow a sign.
    CompileFormula(std::string(254, '-'), code);
    EXPECT_EQ(Engine.EvalStatus, StatusOperatorError);
    std::string signs;
    // A parenthesis between the signs makes each of them legal, so 125 pairs leave 250 entries
    // waiting when the text ends.
    while (signs.size() < 250) {
        signs += "-(";
    }
    CompileFormula(signs, code);
    EXPECT_EQ(Engine.EvalStatus, StatusUnexpectedEnd);
}

// Names are resolved while compiling, so the same text has to be compiled again once the variable
// exists.
TEST_F(EngineTest, LaterRegistrationsBecomeUsable) {
    Code code;
    CompileFormula("speed*2", code);
    EXPECT_EQ(Engine.EvalStatus, StatusUnknownIdentifier);
    AddVariable("speed");
    CompileFormula("speed*2", code);
    EXPECT_EQ(Engine.EvalStatus, StatusOk);
    EXPECT_EQ(Listing(code), "speed 2 *");
}

} // namespace
} // namespace morlaine
