// Formula entry: leaving the formula box compiles its text; a formula that compiles
// becomes the one in force and is sampled, one that fails leaves the old one, shows the
// compiler's message and gives the caret and the focus back to the box. Enter moves on.
#include "support/main_form_fixture.h"

#include <QClipboard>

namespace morlaine::test {
namespace {

enum class Leave { Tab, Enter };

struct FormulaCase {
    const char *Title;
    std::string Typed; // typed into the emptied box
    Leave How;
    const char *Status; // panel 0 afterwards
    bool Compiles;      // becomes the formula in force and is sampled
    int Caret;          // on failure: caret position (-1: the end of the text)
};

std::string Long255() {
    return std::string(252, ' ') + "x+y";
}

const FormulaCase kFormulaCases[] = {
    {"compiles", "sin(x*y)", Leave::Tab, "OK.", true, 0},
    {"compiles, left by Enter", "x+y", Leave::Enter, "OK.", true, 0},
    {"unknown name", "foo(x)", Leave::Tab, "Compilation: Identificateur inconnu.", false, 3},
    {"unknown name, Enter", "foo(x)", Leave::Enter, "Compilation: Identificateur inconnu.", false,
     3},
    {"unbalanced", "(x", Leave::Tab, "Compilation: Fin inattendue.", false, -1},
    {"fault in the middle", "x+y*foo+1", Leave::Tab, "Compilation: Identificateur inconnu.", false,
     7},
    {"255 characters compiled whole", Long255(), Leave::Tab, "OK.", true, 0},
    // Read as typed: a non-breaking space is no blank to the formula language.
    {"non-breaking space", "x\u00a0+y", Leave::Tab, "Compilation: Caractere non reconnu.", false,
     1},
};

class FormulaEntry : public MainFormTest, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(FormulaEntry, LeavingTheBox) {
    const FormulaCase &c = GetParam();
    const std::string before(Plot().FormulaText.View());
    const int runs = form->SampleRuns();
    TypeFormula(QString::fromStdString(c.Typed));
    if (c.How == Leave::Tab)
        QTest::keyClick(Formula(), Qt::Key_Tab);
    else
        QTest::keyClick(Formula(), Qt::Key_Return);

    EXPECT_EQ(Str(form->Status()), c.Status);
    EXPECT_EQ(Str(Formula()->TypedText()), c.Typed); // the box keeps what was typed
    if (c.Compiles) {
        EXPECT_EQ(std::string(Plot().FormulaText.View()), c.Typed);
        EXPECT_EQ(form->SampleRuns(), runs + 1);
        EXPECT_EQ(QApplication::focusWidget(), Field("XminEdit"));
    } else {
        EXPECT_EQ(std::string(Plot().FormulaText.View()), before);
        EXPECT_EQ(form->SampleRuns(), runs);
        EXPECT_EQ(QApplication::focusWidget(), Formula());
        const int caret = c.Caret < 0 ? static_cast<int>(c.Typed.size()) : c.Caret;
        EXPECT_EQ(Formula()->CaretPosition(), caret);
        EXPECT_FALSE(Formula()->textCursor().hasSelection());
        // The formula in force is still sampled as before: default heights stay.
        EXPECT_EQ(Plot().HeightMax <= 1.0, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaEntry, ::testing::ValuesIn(kFormulaCases),
                         [](const ::testing::TestParamInfo<FormulaCase> &p) {
                             std::string name;
                             for (char ch : std::string(p.param.Title))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

using FormulaBox = MainFormTest;

TEST_F(FormulaBox, SampledValuesFollowTheNewFormula) {
    TypeFormula(QStringLiteral("x+y"));
    QTest::keyClick(Formula(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(Plot().HeightMin, -20);
    EXPECT_DOUBLE_EQ(Plot().HeightMax, 20);
}

TEST_F(FormulaBox, ABlankTextIsNoErrorAndBecomesTheFormula) {
    const int runs = form->SampleRuns();
    TypeFormula(QStringLiteral("   "));
    QTest::keyClick(Formula(), Qt::Key_Tab);
    EXPECT_EQ(std::string(Plot().FormulaText.View()), "   ");
    EXPECT_EQ(Plot().Code.Count, 0);
    EXPECT_EQ(form->SampleRuns(), runs + 1);
    // The status is the sampler's text for the last sample of the empty code.
    EXPECT_EQ(Str(form->Status()), std::string(StatusMessage(Engine.EvalStatus)));
    EXPECT_NE(Str(form->Status()), "Computing...");
}

TEST_F(FormulaBox, AFailingFormulaIsRefusedAgainWhenLeftUnchanged) {
    TypeFormula(QStringLiteral("foo(x)"));
    QTest::keyClick(Formula(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Formula());
    form->SetStatus(QStringLiteral("-"));
    Formula()->SetCaret(0);
    QTest::keyClick(Formula(), Qt::Key_Tab);
    EXPECT_EQ(Str(form->Status()), "Compilation: Identificateur inconnu.");
    EXPECT_EQ(QApplication::focusWidget(), Formula());
    EXPECT_EQ(Formula()->CaretPosition(), 3);
    // The field the focus was going to saw no exit of its own: it did not resample.
    EXPECT_EQ(form->SampleRuns(), 1);
}

TEST_F(FormulaBox, LeavingAnUnchangedGoodFormulaResamples) {
    Focus(Formula());
    QTest::keyClick(Formula(), Qt::Key_Tab);
    EXPECT_EQ(form->SampleRuns(), 2);
    EXPECT_EQ(Str(form->Status()), "OK.");
}

TEST_F(FormulaBox, EnterInsertsNoLineBreak) {
    TypeFormula(QStringLiteral("x"));
    QTest::keyClick(Formula(), Qt::Key_Return);
    QTest::keyClick(Formula(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(Formula(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Str(Formula()->toPlainText()), "x");
}

TEST_F(FormulaBox, HoldsAtMost255CharactersTypedOrPasted) {
    TypeFormula(QString(300, QLatin1Char('1')));
    EXPECT_EQ(Formula()->toPlainText().size(), 255);

    Formula()->clear();
    QApplication::clipboard()->setText(QString(400, QLatin1Char('2')));
    Formula()->paste();
    EXPECT_EQ(Formula()->toPlainText(), QString(255, QLatin1Char('2')));
    EXPECT_EQ(Formula()->CaretPosition(), 255);

    // Pasting into the middle keeps what was there and takes only what fits.
    Formula()->setPlainText(QString(250, QLatin1Char('a')));
    Formula()->SetCaret(100);
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    Formula()->paste();
    const QString text = Formula()->toPlainText();
    EXPECT_EQ(text.size(), 255);
    EXPECT_EQ(text.mid(100, 6), QStringLiteral("01234a"));
    EXPECT_EQ(text.right(150), QString(150, QLatin1Char('a')));
    EXPECT_EQ(Formula()->CaretPosition(), 105);

    // A character of two UTF-16 units across the limit is left out whole, pasted at the
    // end or in the middle.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    Formula()->clear();
    QApplication::clipboard()->setText(QString(254, QLatin1Char('3')) + emoji +
                                       QStringLiteral("4"));
    Formula()->paste();
    EXPECT_EQ(Formula()->toPlainText(), QString(254, QLatin1Char('3')));
    Formula()->setPlainText(QString(250, QLatin1Char('b')));
    Formula()->SetCaret(10);
    QApplication::clipboard()->setText(QStringLiteral("5678") + emoji);
    Formula()->paste();
    EXPECT_EQ(Formula()->toPlainText(), QString(10, QLatin1Char('b')) + QStringLiteral("5678") +
                                            QString(240, QLatin1Char('b')));
}

// What the limit cuts off is part of the change it cuts: one undo restores the text from
// before the change, and the history before it stays reachable.
TEST_F(FormulaBox, UndoTakesBackACutShortChangeWhole) {
    const QString formula = Formula()->toPlainText();
    Focus(Formula());
    Formula()->selectAll();
    QApplication::clipboard()->setText(QString(843, QLatin1Char('y')));
    QTest::keySequence(Formula(), QKeySequence::Paste);
    EXPECT_EQ(Formula()->toPlainText(), QString(255, QLatin1Char('y')));
    QTest::keySequence(Formula(), QKeySequence::Undo);
    EXPECT_EQ(Formula()->toPlainText(), formula) << "one undo brings back the formula";
    QTest::keySequence(Formula(), QKeySequence::Redo);
    EXPECT_EQ(Formula()->toPlainText(), QString(255, QLatin1Char('y')));

    // A key typed into a full box changes nothing; undo goes on past it to the paste.
    QTest::keyClick(Formula(), Qt::Key_Z);
    EXPECT_EQ(Formula()->toPlainText(), QString(255, QLatin1Char('y')));
    for (int k = 0; k < 3 && Formula()->toPlainText() != formula; ++k)
        QTest::keySequence(Formula(), QKeySequence::Undo);
    EXPECT_EQ(Formula()->toPlainText(), formula) << "the history before a full box is reachable";
}

TEST_F(FormulaBox, PastedLineBreaksStayAndCompileAsBlanks) {
    Focus(Formula());
    Formula()->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("x\n+\ny"));
    Formula()->paste();
    QTest::keyClick(Formula(), Qt::Key_Tab);
    EXPECT_EQ(Str(form->Status()), "OK.");
    EXPECT_EQ(std::string(Plot().FormulaText.View()), "x\n+\ny");
    EXPECT_DOUBLE_EQ(Plot().HeightMax, 20);
}

TEST_F(FormulaBox, ToolbarClicksDoNotEndAnEntry) {
    TypeFormula(QStringLiteral("foo("));
    const char *buttons[] = {"TexButton",    "LightButton", "WireButton", "SpeedButton2",
                             "ResizeButton", "AxesButton",  "DynaChg"};
    for (const char *name : buttons)
        QTest::mouseClick(Button(name), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), Formula());
    EXPECT_EQ(Str(form->Status()), "OK."); // nothing compiled
    EXPECT_EQ(std::string(Plot().FormulaText.View()), "cos(u*theta+v*sqrt(r)+w)");
    EXPECT_EQ(form->SampleRuns(), 1);
}

TEST_F(FormulaBox, ACharacterOutsideTheLanguageIsRefusedWhereItStands) {
    Focus(Formula());
    Formula()->selectAll();
    Formula()->insertPlainText(QStringLiteral("x+\u00e9+y"));
    QTest::keyClick(Formula(), Qt::Key_Tab);
    EXPECT_EQ(Str(form->Status()), "Compilation: Caractere non reconnu.");
    EXPECT_EQ(QApplication::focusWidget(), Formula());
    EXPECT_LE(Formula()->CaretPosition(), 3);
}

} // namespace
} // namespace morlaine::test
