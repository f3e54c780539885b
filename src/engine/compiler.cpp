// The formula compiler: ScanFormula reads the text into a list of items and checks which
// item may follow which; ToPostfix reorders them by binding level into the postfix Code.

#include "engine/routines.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace morlaine {
namespace {

constexpr uint8_t NoKind = 0xFF; // an empty operator stack
constexpr int OperatorStackCapacity = 255;

// Scratch of one compilation. Besides each item, the scanner keeps the index of the
// item's last character, so that a failure found while ordering can point at its item.
struct CompileState {
    int32_t ItemCount = 0;
    CodeItem Items[MaxCodeItems];
    int32_t ItemEnd[MaxCodeItems];
    int32_t OperatorCount = 0;
    CodeItem OperatorStack[OperatorStackCapacity];
    int32_t OperatorEnd[OperatorStackCapacity];
};

CompileState Compile;

// The operator whose text is the given one, or nullptr.
const OperatorEntry *FindOperator(std::string_view text) {
    for (const OperatorEntry &entry : OperatorTable) {
        if (entry.Text == text) {
            return &entry;
        }
    }
    return nullptr;
}

const OperatorEntry *FindOperator(unsigned char c) {
    const char text[1] = {static_cast<char>(c)};
    return FindOperator(std::string_view(text, 1));
}

// Characters that end a number or a name: a closing parenthesis and every character of
// a one-character operator.
bool IsTerminator(unsigned char c) {
    return c == ')' || FindOperator(c) != nullptr;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

unsigned char Lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Converts a number text: one or more digits, optionally a period and digits, optionally
// E or e and one or more digits. False for any other text. The period is the separator
// whatever the locale; a value beyond the double range is +inf (a text of at most 255
// characters with no exponent sign cannot come below the smallest normal double).
bool ConvertNumber(const char *text, int length, double &value) {
    char plain[MaxFormulaLength + 1];
    int n = 0;
    int i = 0;
    int digits = 0;
    while (i < length && IsDigit(static_cast<unsigned char>(text[i]))) {
        plain[n++] = text[i++];
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    if (i < length && text[i] == '.') {
        ++i;
        if (i < length && IsDigit(static_cast<unsigned char>(text[i]))) {
            plain[n++] = '.';
            while (i < length && IsDigit(static_cast<unsigned char>(text[i]))) {
                plain[n++] = text[i++];
            }
        }
    }
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        plain[n++] = 'e';
        ++i;
        int exponentDigits = 0;
        while (i < length && IsDigit(static_cast<unsigned char>(text[i]))) {
            plain[n++] = text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    if (i != length) {
        return false;
    }
    const auto result = std::from_chars(plain, plain + n, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc{} || result.ptr != plain + n) {
        return false;
    }
    return true;
}

// Which item may follow which: MayFollow[next][previous], the previous item being
// NoPrevious at the start of the text. A refused pair is an operator error. Numbers,
// names and function names may follow anything here; what they run into is the
// ordering stage's and the evaluator's concern.
constexpr int NoPrevious = KindClose + 1;
constexpr bool Y = true;
constexpr bool N = false;
constexpr bool MayFollow[KindClose + 1][NoPrevious + 1] = {
    //                 Operator Sign Variable Number Routine Open Close start
    /* KindOperator */ {N, N, Y, Y, N, N, Y, N},
    /* KindSign     */ {Y, N, N, N, Y, Y, N, Y},
    /* KindVariable */ {Y, Y, Y, Y, Y, Y, Y, Y},
    /* KindNumber   */ {Y, Y, Y, Y, Y, Y, Y, Y},
    /* KindRoutine  */ {Y, Y, Y, Y, Y, Y, Y, Y},
    /* KindOpen     */ {Y, Y, N, N, Y, Y, Y, Y},
    /* KindClose    */ {N, N, Y, Y, N, Y, Y, N},
};

// The scanner's place in the text: P is the 1-based index of the last character read,
// Start the first character after the last item recorded (an item's text takes in the
// blanks before it).
struct Scanner {
    std::string_view Text;
    int32_t Length = 0;
    int32_t P = 0;
    int32_t Depth = 0;
    int32_t Start = 1;
    int32_t &Status = Engine.EvalStatus;

    unsigned char Raw(int32_t position) const {
        return static_cast<unsigned char>(Text[static_cast<size_t>(position - 1)]);
    }
    int Previous() const {
        return Compile.ItemCount > 0 ? Compile.Items[Compile.ItemCount - 1].Kind : NoPrevious;
    }
    bool Allows(ItemKind next) const { return MayFollow[next][Previous()]; }

    void Record(ItemKind kind, uint8_t index, double value) {
        // Every item consumes at least one character of at most 255, so the list cannot
        // fill up; the check keeps that true whatever changes around it.
        CompileState &state = Compile;
        if (state.ItemCount >= MaxCodeItems) {
            Status = StatusCompileStack;
            return;
        }
        CodeItem &item = state.Items[state.ItemCount];
        item.Kind = kind;
        item.SourcePos = Start;
        item.Index = index;
        item.Value = value;
        state.ItemEnd[state.ItemCount] = P;
        ++state.ItemCount;
        Start = P + 1;
    }
};

// Rule: a blank or a line break separates items and is otherwise ignored.
bool IsBlank(unsigned char c) {
    return c == '\n' || c == '\r' || c == ' ';
}

// Rule: after a number, a name or a closing parenthesis, + and - are binary operators;
// elsewhere they are a sign, and a sign may not follow a sign.
void ScanSign(Scanner &scan, unsigned char ch) {
    if (scan.Allows(KindOperator)) {
        scan.Record(KindOperator, FindOperator(ch)->Runs, 0.0);
    } else if (scan.Allows(KindSign)) {
        scan.Record(KindSign, ch == '+' ? RoutinePlusSign : RoutineMinusSign, 0.0);
    } else {
        scan.Status = StatusOperatorError;
    }
}

// Rule: a comparison character right after a one-character comparison forms with it the
// two-character comparison written with both (<> or ><, >= or =>, <= or =<); a doubled
// character reads as one.
bool JoinComparison(Scanner &scan, unsigned char ch) {
    if (scan.Previous() != KindOperator) {
        return false;
    }
    CodeItem &last = Compile.Items[Compile.ItemCount - 1];
    const OperatorEntry &first = OperatorOf(static_cast<Routine>(last.Index));
    if (first.Text.size() != 1 || first.Level != OperatorOf(RoutineEqual).Level) {
        return false;
    }
    if (static_cast<unsigned char>(first.Text[0]) == ch) {
        return true;
    }
    const char pair[2][2] = {{first.Text[0], static_cast<char>(ch)},
                             {static_cast<char>(ch), first.Text[0]}};
    for (const auto &text : pair) {
        if (const OperatorEntry *joined = FindOperator(std::string_view(text, 2))) {
            last.Index = joined->Runs;
            return true;
        }
    }
    return false;
}

// Rule: a binary operator follows a number, a name or a closing parenthesis.
void ScanOperator(Scanner &scan, unsigned char ch) {
    const OperatorEntry *op = FindOperator(ch);
    if (scan.Allows(KindOperator)) {
        scan.Record(KindOperator, op->Runs, 0.0);
    } else if (op->Level != OperatorOf(RoutineEqual).Level || !JoinComparison(scan, ch)) {
        scan.Status = StatusOperatorError;
    }
}

// Rule: an opening parenthesis may not follow a number or a variable; a closing one
// follows an operand or an opening parenthesis. The depth must be 0 at the end.
void ScanParenthesis(Scanner &scan, unsigned char ch) {
    const ItemKind kind = ch == '(' ? KindOpen : KindClose;
    if (!scan.Allows(kind)) {
        scan.Status = StatusOperatorError;
        return;
    }
    scan.Record(kind, 0, 0.0);
    scan.Depth += kind == KindOpen ? 1 : -1;
}

// Rule: a number's text runs, exactly as written, up to the end of the text or an
// operator character, and must read as digits, an optional fraction and an optional
// exponent; an opening parenthesis after it is an error and is left unread.
void ScanNumber(Scanner &scan) {
    const int32_t first = scan.P;
    while (scan.P < scan.Length && !IsTerminator(scan.Raw(scan.P + 1))) {
        if (scan.Raw(scan.P + 1) == '(') {
            scan.Status = StatusBadNumber;
            return;
        }
        ++scan.P;
    }
    double value = 0.0;
    if (ConvertNumber(scan.Text.data() + first - 1, scan.P - first + 1, value)) {
        scan.Record(KindNumber, 0, value);
    } else {
        scan.Status = StatusBadNumber;
    }
}

// Rule: a name runs over letters and digits (folded to lower case), skipping blanks and
// line breaks, up to the end of the text, an operator character (a variable, which must be
// registered) or an opening parenthesis (a function, which must be one of the routine
// table's function names).
void ScanName(Scanner &scan, unsigned char ch) {
    char name[MaxFormulaLength];
    int nameLength = 0;
    name[nameLength++] = static_cast<char>(ch);
    bool function = false;
    while (scan.P < scan.Length && !IsTerminator(scan.Raw(scan.P + 1))) {
        const unsigned char next = Lower(scan.Raw(scan.P + 1));
        if (next == '(') {
            function = true;
            break;
        }
        if (IsBlank(next)) {
            ++scan.P;
        } else if (IsLetter(next) || IsDigit(next)) {
            ++scan.P;
            name[nameLength++] = static_cast<char>(next);
        } else {
            scan.Status = StatusUnknownCharacter;
            return;
        }
    }
    const std::string_view found(name, static_cast<size_t>(nameLength));
    if (function) {
        int routine = 0;
        while (routine < FunctionCount && RoutineTable[routine].Name != found) {
            ++routine;
        }
        if (routine < FunctionCount) {
            scan.Record(KindRoutine, static_cast<uint8_t>(routine), 0.0);
        } else {
            scan.Status = StatusUnknownIdentifier;
        }
        return;
    }
    const int32_t slot = FindVariable(found);
    if (slot >= 0) {
        scan.Record(KindVariable, static_cast<uint8_t>(slot), 0.0);
    } else {
        scan.Status = StatusUnknownIdentifier;
    }
}

// Reads the item that starts with the character at scan.P.
void ScanItem(Scanner &scan) {
    const unsigned char ch = Lower(scan.Raw(scan.P));
    if (IsBlank(ch)) {
        return;
    }
    if (ch == '+' || ch == '-') {
        ScanSign(scan, ch);
    } else if (FindOperator(ch) != nullptr) {
        ScanOperator(scan, ch);
    } else if (ch == '(' || ch == ')') {
        ScanParenthesis(scan, ch);
    } else if (IsDigit(ch)) {
        ScanNumber(scan);
    } else if (IsLetter(ch)) {
        ScanName(scan, ch);
    } else {
        // Tab, period, comma, underscore, NUL, bytes outside ASCII, other symbols: no class.
        scan.Status = StatusUnknownCharacter;
    }
}

// Stage 1. Fills Compile.Items; on failure sets EvalStatus and ErrorPosition (the
// character where the scan stopped).
void ScanFormula(std::string_view text) {
    Compile.ItemCount = 0;
    Scanner scan{text, static_cast<int32_t>(std::min<size_t>(text.size(), MaxFormulaLength))};
    scan.Status = StatusOk;
    for (;;) {
        ++scan.P;
        if (scan.P > scan.Length) {
            // The end of the text: complete when every parenthesis is closed.
            scan.Status = scan.Depth == 0 ? StatusOk : StatusUnexpectedEnd;
            break;
        }
        ScanItem(scan);
        if (scan.Status != StatusOk) {
            break;
        }
    }
    if (scan.Status != StatusOk) {
        // The caret position saturates at the last character instead of wrapping.
        Engine.ErrorPosition = static_cast<uint8_t>(std::min<int32_t>(scan.P, MaxFormulaLength));
    }
}

// Binding level of a scanned operator item.
uint8_t LevelOf(const CodeItem &item) {
    return OperatorOf(static_cast<Routine>(item.Index)).Level;
}

// Stage 2. Orders the scanned items into code by binding level.
void ToPostfix(Code &code) {
    CompileState &state = Compile;
    int32_t &status = Engine.EvalStatus;
    status = StatusOk;
    code.Count = 0;
    state.OperatorCount = 0;
    int32_t failedAt = 0;

    auto emit = [&](const CodeItem &item) {
        if (code.Count < MaxCodeItems) {
            code.Items[code.Count++] = item;
        }
    };
    auto top = [&]() -> CodeItem & { return state.OperatorStack[state.OperatorCount - 1]; };
    auto topKind = [&]() -> uint8_t { return state.OperatorCount > 0 ? top().Kind : NoKind; };
    auto pop = [&]() -> CodeItem { return state.OperatorStack[--state.OperatorCount]; };
    auto push = [&](const CodeItem &item, int32_t end) {
        if (state.OperatorCount >= OperatorStackCapacity) {
            status = StatusCompileStack;
            failedAt = end;
            return;
        }
        state.OperatorStack[state.OperatorCount] = item;
        state.OperatorEnd[state.OperatorCount] = end;
        ++state.OperatorCount;
    };

    for (int32_t i = 0; i < state.ItemCount && status == StatusOk; ++i) {
        const CodeItem &item = state.Items[i];
        const int32_t end = state.ItemEnd[i];
        switch (item.Kind) {
        case KindVariable:
        case KindNumber:
            emit(item);
            if (topKind() == KindSign) {
                emit(pop());
            }
            break;
        case KindSign:
        case KindRoutine:
        case KindOpen:
            push(item, end);
            break;
        case KindOperator:
            for (;;) {
                const uint8_t kind = topKind();
                if (kind == NoKind || kind == KindOpen) {
                    push(item, end);
                    break;
                }
                if (kind == KindOperator) {
                    if (LevelOf(item) >= LevelOf(top())) {
                        emit(pop());
                        continue;
                    }
                    push(item, end);
                    break;
                }
                status = StatusPriority; // on top of a sign or a function name
                failedAt = end;
                break;
            }
            break;
        case KindClose: {
            bool opened = false;
            while (state.OperatorCount > 0) {
                const CodeItem popped = pop();
                if (popped.Kind == KindOpen) {
                    opened = true;
                    break;
                }
                emit(popped);
            }
            if (!opened) {
                status = StatusCompileStack;
                failedAt = end;
                break;
            }
            if (topKind() == KindRoutine) {
                emit(pop());
                if (topKind() == KindSign) {
                    emit(pop());
                }
            } else if (topKind() == KindSign) {
                emit(pop());
            }
            break;
        }
        default:
            break;
        }
    }

    while (state.OperatorCount > 0) {
        const int32_t end = state.OperatorEnd[state.OperatorCount - 1];
        const CodeItem popped = pop();
        if (popped.Kind == KindOperator) {
            emit(popped);
        } else if (status != StatusPriority) {
            status = StatusPriority; // in practice a formula that ends in a sign
            failedAt = end;
        }
    }

    for (int32_t i = 0; i < code.Count; ++i) {
        CodeItem &item = code.Items[i];
        if (item.Kind == KindOperator || item.Kind == KindSign) {
            item.Kind = KindRoutine; // the item holds its routine number already
        }
    }

    if (status != StatusOk) {
        Engine.ErrorPosition = static_cast<uint8_t>(std::min<int32_t>(failedAt, MaxFormulaLength));
    }
}

} // namespace

void CompileFormula(std::string_view text, Code &code) {
    ScanFormula(text);
    if (Engine.EvalStatus != StatusOk) {
        code.Count = 0;
        return;
    }
    ToPostfix(code);
}

} // namespace morlaine
