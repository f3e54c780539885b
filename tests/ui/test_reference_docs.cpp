// The formula language as the user reads it, against the program: the README's and the
// manual page's lists of operators and functions, and the About dialog's reference card,
// each hold exactly the routines of the engine; the README's binding levels are the
// compiler's; every example formula of the README and the manual page compiles; every
// example of the README's errors table gives the status line of its row.
#include "engine/eval.h"
#include "plot/plot_variables.h"
#include "ui/about_dialog.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace morlaine {
namespace {

using Names = std::multiset<std::string>;

std::vector<std::string> ReadLines(const std::string &relativePath) {
    std::ifstream in(std::string(MORLAINE_SOURCE_DIR) + "/" + relativePath);
    EXPECT_TRUE(in.good()) << relativePath;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Trim(const std::string &text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ReplaceAll(const std::string &text, const std::string &from, const std::string &to) {
    std::string out;
    size_t start = 0;
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, start)) {
        out.append(text, start, pos - start);
        out += to;
        start = pos + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

// The first cells, in backquotes, of the table under a Markdown heading: `\|` stands for
// `|`; a function cell `name(x)` gives its name.
std::vector<std::string> ReadmeColumn(const std::vector<std::string> &lines,
                                      const std::string &heading) {
    std::vector<std::string> cells;
    bool inside = false;
    for (const std::string &line : lines) {
        if (line.rfind('#', 0) == 0) {
            inside = line == heading;
            continue;
        }
        if (!inside || line.rfind("| `", 0) != 0)
            continue;
        const auto end = line.find("` |");
        cells.push_back(ReplaceAll(line.substr(3, end - 3), "\\|", "|"));
    }
    return cells;
}

std::string NameOfCall(const std::string &cell) {
    return cell.substr(0, cell.find('('));
}

// The tags (.TP then .B TAG) of a manual page subsection; \- stands for -.
Names ManTags(const std::vector<std::string> &lines, const std::string &subsection) {
    Names tags;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(".SS ", 0) == 0 || lines[i].rfind(".SH ", 0) == 0) {
            inside = lines[i] == ".SS " + subsection;
            continue;
        }
        if (inside && lines[i] == ".TP" && i + 1 < lines.size() &&
            lines[i + 1].rfind(".B ", 0) == 0) {
            tags.insert(ReplaceAll(lines[i + 1].substr(3), "\\-", "-"));
        }
    }
    return tags;
}

std::vector<std::string> ManExamples(const std::vector<std::string> &lines) {
    std::vector<std::string> examples;
    bool inside = false, inBlock = false;
    for (const std::string &line : lines) {
        if (line.rfind(".SH ", 0) == 0)
            inside = line == ".SH EXAMPLES";
        else if (inside && line == ".nf")
            inBlock = true;
        else if (inside && line == ".fi")
            inBlock = false;
        else if (inside && inBlock) {
            examples.push_back(ReplaceAll(line, "\\-", "-"));
        }
    }
    return examples;
}

Names RoutineNames(int first, int last) {
    Names names;
    for (int i = first; i <= last; ++i)
        names.insert(std::string(RoutineName(i)));
    return names;
}

const Names &Functions() {
    static const Names names = RoutineNames(0, FunctionCount - 1);
    return names;
}
// The fourteen binary operators; the two signs (routines 40 and 41) have no card line.
const Names &Operators() {
    static const Names names = RoutineNames(RoutinePower, RoutinePlusSign - 1);
    return names;
}

TEST(ReferenceDocs, ReadmeListsEveryOperatorAndFunction) {
    const auto lines = ReadLines("README.md");
    const auto operators = ReadmeColumn(lines, "### Operators");
    EXPECT_EQ(Names(operators.begin(), operators.end()), Operators());
    Names functions;
    for (const std::string &cell : ReadmeColumn(lines, "### Functions"))
        functions.insert(NameOfCall(cell));
    EXPECT_EQ(functions, Functions());
}

TEST(ReferenceDocs, ManualPageListsEveryOperatorAndFunction) {
    const auto lines = ReadLines("data/morlaine.1");
    EXPECT_EQ(ManTags(lines, "Operators"), Operators());
    EXPECT_EQ(ManTags(lines, "Functions"), Functions());
}

TEST(ReferenceDocs, AboutCardListsEveryOperatorAndFunction) {
    TaboutDlg dialog;
    std::istringstream card(dialog.Memo1()->toPlainText().toStdString());
    Names operators, functions;
    Names *section = nullptr;
    for (std::string line; std::getline(card, line);) {
        if (line == "Operators:") {
            section = &operators;
        } else if (line.empty()) {
            continue;
        } else if (line == "Functions:" ||
                   (line.back() == ':' && line.find(' ') != std::string::npos)) {
            section = &functions; // "Functions:" and the two headings of named families
        } else if (section == &operators) {
            operators.insert(Trim(line.substr(0, 2))); // operator in the first two columns
        } else if (section == &functions) {
            functions.insert(Trim(line.substr(0, line.find(':'))));
        }
    }
    EXPECT_EQ(operators, Operators());
    EXPECT_EQ(functions, Functions());
}

// For every two operators p and q of the README's table, x p y q z groups as the levels
// say: (x p y) q z when q binds as loosely as p or looser, x p (y q z) otherwise.
TEST(ReferenceDocs, ReadmeBindingLevelsAreTheCompilers) {
    StartEngine();
    StartPlotVariables();
    std::map<std::string, int> level;
    for (const std::string &line : ReadLines("README.md")) {
        const auto cells = line.find("` | ");
        if (line.rfind("| `", 0) == 0 && cells != std::string::npos && cells + 4 < line.size() &&
            std::isdigit(static_cast<unsigned char>(line[cells + 4]))) {
            level[ReplaceAll(line.substr(3, cells - 3), "\\|", "|")] = line[cells + 4] - '0';
        }
    }
    ASSERT_EQ(level.size(), 14u);
    for (const auto &[p, lp] : level) {
        for (const auto &[q, lq] : level) {
            std::string formula = "x";
            formula.append(p).append("y").append(q).append("z");
            SCOPED_TRACE(formula);
            Code code;
            CompileFormula(formula, code);
            ASSERT_EQ(Engine.EvalStatus, StatusOk);
            ASSERT_EQ(code.Count, 5);
            // Left grouping: x y p z q; right grouping: x y z q p.
            const bool leftFirst = code.Items[2].Kind == KindRoutine;
            EXPECT_EQ(leftFirst, lq >= lp);
            EXPECT_EQ(RoutineName(code.Items[leftFirst ? 2 : 4].Index), p);
        }
    }
}

TEST(ReferenceDocs, ExampleFormulasCompile) {
    StartEngine();
    StartPlotVariables();
    std::vector<std::string> examples = ReadmeColumn(ReadLines("README.md"), "### Formulas to try");
    ASSERT_GE(examples.size(), 5u);
    const auto man = ManExamples(ReadLines("data/morlaine.1"));
    ASSERT_GE(man.size(), 3u);
    examples.insert(examples.end(), man.begin(), man.end());
    for (const std::string &formula : examples) {
        SCOPED_TRACE(formula);
        Code code;
        CompileFormula(formula, code);
        EXPECT_EQ(Engine.EvalStatus, StatusOk) << StatusMessage(Engine.EvalStatus);
        SetVariable(SlotX, 3.0);
        SetVariable(SlotY, 4.0);
        EvaluateFormula(code);
        EXPECT_NE(Engine.EvalStatus, StatusEvalStack);
    }
}

// Each row of the errors table: the status line, then its causes, with examples in
// backquotes. An example that compiles is evaluated, at x = y = 10 (the default grid's last
// point), for the status of the drawing.
TEST(ReferenceDocs, ReadmeErrorExamplesGiveTheirStatusLines) {
    StartEngine();
    StartPlotVariables();
    bool inside = false;
    int examples = 0;
    for (const std::string &line : ReadLines("README.md")) {
        if (line.rfind('#', 0) == 0) {
            inside = line == "### Errors";
            continue;
        }
        if (!inside || line.rfind("| ", 0) != 0 || line.rfind("| Status", 0) == 0)
            continue;
        const auto split = line.find(" | ", 2);
        ASSERT_NE(split, std::string::npos) << line;
        const std::string status = line.substr(2, split - 2);
        for (auto open = line.find('`', split); open != std::string::npos;
             open = line.find('`', open)) {
            const auto close = line.find('`', open + 1);
            ASSERT_NE(close, std::string::npos) << line;
            const std::string formula =
                ReplaceAll(line.substr(open + 1, close - open - 1), "\\|", "|");
            open = close + 1;
            SCOPED_TRACE(formula);
            ++examples;
            Code code;
            CompileFormula(formula, code);
            if (Engine.EvalStatus == StatusOk) {
                SetVariable(SlotX, 10.0);
                SetVariable(SlotY, 10.0);
                EvaluateFormula(code);
            }
            EXPECT_EQ(StatusMessage(Engine.EvalStatus), status);
        }
    }
    EXPECT_GE(examples, 10);
}

} // namespace
} // namespace morlaine
