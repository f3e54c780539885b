// Field entry: leaving a numeric field reads its text back into the plot (counts rounded
// and clamped, Zscale kept at 0 or more, parameters together with their formula variable)
// and resamples; a refused text shows "enter numeric value", puts the old value back,
// keeps the focus and does not resample. Enter and Shift+Enter move along the tab order.
#include "support/main_form_fixture.h"

#include <cmath>
#include <limits>

namespace morlaine::test {
namespace {

// Drives the main form's numeric fields with simulated typing and key presses, then compares the
// text the field shows, the number the plot holds and the count of sampling runs. A table of cases
// feeds one parameterised test; the fixture tests after it cover what a single row cannot express,
// such as leaving a field twice, being refused several times in a row, or moving through the tab
// order. Leaving the formula box samples too, so tests that compare run counts read the counter
// only once the focus is already in the field.
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Key { Enter, Tab };

struct FieldCase {
    const char *Title;
    const char *Field;
    const char *Typed;
    Key How;
    const char *Shown; // the field's text afterwards
    double Stored;     // the plot value afterwards
    // On a refused row, Shown and Stored hold the field's value from before the typing, for
    // example 5 for UEdit.
    bool Accepted;
};

// Shown texts are right-aligned in ten columns, reals with three decimals, so 20 becomes four
// blanks and 20.000. The two half cases tell rounding to even from rounding up: 10.5 gives 10, but
// 11.5 gives 12. The 1e400 texts overflow a double to infinity; a count still ends at its limit of
// 1023 or 10, while XmaxEdit keeps the infinity.
const FieldCase kFieldCases[] = {
    {"count above range", "XnbrSegs", "5000", Key::Enter, "      1023", 1023, true},
    {"count below range", "XnbrSegs", "3", Key::Enter, "        10", 10, true},
    {"count beyond 32 bits", "YnbrSegs", "5000000000", Key::Enter, "      1023", 1023, true},
    {"count beyond double range", "XnbrSegs", "1e400", Key::Tab, "      1023", 1023, true},
    {"count minus infinity", "XnbrSegs", "-1e400", Key::Tab, "        10", 10, true},
    {"count half to even down", "XnbrSegs", "10.5", Key::Enter, "        10", 10, true},
    {"count half to even up", "XnbrSegs", "11.5", Key::Enter, "        12", 12, true},
    {"negative z scale", "ZscaleEdit", "-2", Key::Enter, "     0.000", 0, true},
    {"real beyond double range", "XmaxEdit", "1e400", Key::Enter, "      +Inf", kInf, true},
    // The program's own texts for infinities are left as they are, not refused.
    {"own minus infinity left", "ZmaxEdit", "      -Inf", Key::Tab, "      -Inf", -kInf, true},
    {"own plus infinity left", "AEdit", "      +Inf", Key::Enter, "      +Inf", kInf, true},
    {"other spelling of infinity", "AEdit", "+Inf", Key::Tab, "     0.000", 0, false},
    {"ranges are not ordered", "XminEdit", "20", Key::Tab, "    20.000", 20, true},
    {"parameter kept whole", "UEdit", "3.14159", Key::Tab, "     3.142", 3.14159, true},
    {"leading blanks", "YmaxEdit", "   12.5", Key::Tab, "    12.500", 12.5, true},
    {"letters refused", "UEdit", "abc", Key::Tab, "     5.000", 5, false},
    {"refused by Enter", "VEdit", "1,5", Key::Enter, "     2.000", 2, false},
    {"empty refused", "ZminEdit", "", Key::Tab, "   -10.000", -10, false},
    {"trailing blank refused", "XnbrSegs", "12 ", Key::Tab, "       100", 100, false},
};

class FieldEntry : public MainFormTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldEntry, LeavingTheField) {
    const FieldCase &c = GetParam();
    // The row gives access to the plot value behind the field and is dereferenced below, so an
    // unknown field name has to stop the test here.
    const FieldRow *row = FindField(c.Field);
    ASSERT_NE(row, nullptr);
    TLabeledEdit *edit = Field(c.Field);
    TypeInto(edit, QString::fromLatin1(c.Typed)); // the formula box's exit samples once
    const int runs = form->SampleRuns();
    QTest::keyClick(edit, c.How == Key::Enter ? Qt::Key_Return : Qt::Key_Tab);

    EXPECT_EQ(Str(edit->text()), c.Shown);
    // The comparison is exact on purpose: 3.14159 must be stored unrounded although the field
    // shows 3.142, and equal infinities compare equal.
    EXPECT_EQ(FieldValue(*row, Plot()), c.Stored);
    if (row->Kind == FieldKind::Parameter) {
        // A parameter is held both in the plot and in the formula's variable, and a refused entry
        // must leave both at the old value.
        EXPECT_EQ(VariableValue(FieldVariableSlot(*row, Plot())), c.Stored);
    }
    if (c.Accepted) {
        EXPECT_EQ(form->SampleRuns(), runs + 1);
        // This only requires that the focus has moved on; which neighbour receives it is checked
        // by the tab order test below.
        EXPECT_NE(QApplication::focusWidget(), edit);
        EXPECT_EQ(Str(form->Status()), "OK.");
    } else {
        EXPECT_EQ(form->SampleRuns(), runs);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(Str(form->Status()), "enter numeric value");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldEntry, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase> &p) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "count above range" becomes count_above_range. Names must also be
                             // unique, so two titles may not differ in punctuation alone.
                             std::string name;
                             for (char ch : std::string(p.param.Title))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

using Fields = MainFormTest;

TEST_F(Fields, CountsAreSampledAsShown) {
    TypeInto(Field("XnbrSegs"), QStringLiteral("5000"));
    QTest::keyClick(Field("XnbrSegs"), Qt::Key_Return);
    EXPECT_EQ(Plot().Xsegs, 1023);
    EXPECT_EQ(QApplication::focusWidget(), Field("YnbrSegs"));
}

// The first exit stores 3.14159 but leaves 3.142 in the field. The second exit reads that shorter
// text back, so precision is lost although nobody typed anything in between.
TEST_F(Fields, ARoundedTextIsStoredRoundedWhenLeftAgain) {
    TypeInto(Field("UEdit"), QStringLiteral("3.14159"));
    QTest::keyClick(Field("UEdit"), Qt::Key_Tab);
    EXPECT_EQ(Plot().ParamU, 3.14159);
    Focus(Field("UEdit"));
    QTest::keyClick(Field("UEdit"), Qt::Key_Tab);
    EXPECT_EQ(Plot().ParamU, 3.142);
    EXPECT_EQ(VariableValue(SlotU), 3.142);
}

TEST_F(Fields, ParametersAToDReachTheirVariables) {
    const char *names[] = {"AEdit", "BEdit", "CEdit", "DEdit", "TEdit", "WEdit"};
    // Each field gets its own value, from 1.5 for AEdit up to 6.5 for WEdit, so a value that lands
    // in another parameter's variable cannot pass unnoticed.
    double value = 1.5;
    for (const char *name : names) {
        TypeInto(Field(name), QString::number(value));
        QTest::keyClick(Field(name), Qt::Key_Tab);
        const FieldRow *row = FindField(name);
        EXPECT_EQ(FieldValue(*row, Plot()), value) << name;
        EXPECT_EQ(VariableValue(FieldVariableSlot(*row, Plot())), value) << name;
        value += 1;
    }
}

TEST_F(Fields, LeavingAnUnchangedFieldResamples) {
    Focus(Field("VEdit"));
    const int runs = form->SampleRuns();
    QTest::keyClick(Field("VEdit"), Qt::Key_Tab);
    EXPECT_EQ(form->SampleRuns(), runs + 1);
}

TEST_F(Fields, ARefusedFieldKeepsTheFocusOnEveryTry) {
    TLabeledEdit *edit = Field("UEdit");
    TypeInto(edit, QStringLiteral("abc"));
    const int runs = form->SampleRuns();
    QTest::keyClick(edit, Qt::Key_Return);
    // The next text is meant for a field that still has the focus, so the test stops if the
    // refusal let it go.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    TypeInto(edit, QStringLiteral("1e"));
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    TypeInto(edit, QStringLiteral("."));
    QTest::keyClick(edit, Qt::Key_Tab); // "." reads as 0: accepted
    EXPECT_EQ(Plot().ParamU, 0);
    EXPECT_EQ(QApplication::focusWidget(), Field("VEdit"));
    // The neighbour the refused entries were leaving for saw no exit: one sampling in all.
    EXPECT_EQ(form->SampleRuns(), runs + 1);
}

// Rows that leave out Key use the main Return key; the keypad rows name Qt::Key_Enter together
// with the keypad modifier, as a real keypad press reports it.
struct EnterCase {
    const char *From;
    Qt::KeyboardModifiers Mods;
    const char *To;
    Qt::Key Key = Qt::Key_Return;
};

TEST_F(Fields, EnterAndShiftEnterMoveAlongTheTabOrderAndWrap) {
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier, kShift = Qt::ShiftModifier;
    const EnterCase cases[] = {
        {"XminEdit", kNone, "XmaxEdit"},
        {"XminEdit", kShift, "Formula"},
        {"DEdit", kNone, "Formula"},
        {"Formula", kShift, "DEdit"},
        {"YnbrSegs", kNone, "UEdit"},
        {"UEdit", kShift, "YnbrSegs"},
        {"Formula", kNone, "XminEdit"},
        {"ZminEdit", Qt::KeypadModifier, "ZmaxEdit", Qt::Key_Enter},
        {"ZmaxEdit", Qt::KeypadModifier | Qt::ShiftModifier, "ZminEdit", Qt::Key_Enter},
        // With Ctrl or Alt held, Enter is no carriage return: the focus stays.
        {"VEdit", Qt::ControlModifier, "VEdit"},
        {"VEdit", Qt::ControlModifier | Qt::ShiftModifier, "VEdit"},
        {"WEdit", Qt::AltModifier, "WEdit"},
        {"Formula", Qt::ControlModifier, "Formula"},
    };
    for (const EnterCase &c : cases) {
        // The modifiers are printed as Qt's flag value, so a failing Ctrl row on VEdit reads
        // "VEdit modifiers 67108864".
        SCOPED_TRACE(std::string(c.From) + " modifiers " + std::to_string(c.Mods.toInt()));
        // The cast gives both branches a common pointer type, since the formula box and the fields
        // are different widget classes.
        QWidget *from =
            std::string(c.From) == "Formula" ? static_cast<QWidget *>(Formula()) : Field(c.From);
        // Setting the focus anew for each row keeps a row independent of where the previous one
        // ended.
        Focus(from);
        const QString before = Formula()->toPlainText();
        QTest::keyClick(from, c.Key, c.Mods);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(Str(QApplication::focusWidget()->objectName()), c.To);
        EXPECT_EQ(Formula()->toPlainText(), before); // no line break anywhere
    }
}

TEST_F(Fields, EnteringTheFormulaBoxCompilesNothing) {
    // A failing text in the box, and the focus taken away from it without an exit.
    Formula()->setPlainText(QStringLiteral("foo"));
    // The marker differs from "OK.", so the final check proves that the status was written again
    // after this point.
    form->SetStatus(QStringLiteral("-"));
    Field("XminEdit")->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    // Shift+Enter in the first field goes back to the formula box. Had entering the box compiled
    // "foo", the status would show a compilation error instead of "OK.".
    QTest::keyClick(Field("XminEdit"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Formula());
    EXPECT_EQ(Str(form->Status()), "OK."); // the field's exit sampled; the box compiled nothing
}

} // namespace
} // namespace morlaine::test
