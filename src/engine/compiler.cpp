// The formula compiler: ScanFormula reads the text into a list of items and checks which
// item may follow which; ToPostfix reorders them by binding level into the postfix Code.

#include "engine/routines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace morlaine {
namespace {

constexpr uint8_t NoKind = 0xFF;
constexpr int OperatorStackCapacity = 255;

// Routine number of each operator character; the two-character comparisons are held as
// a (<>), b (>=) and c (<=).
constexpr std::array<uint8_t, 256> MakeOperatorCodes() {
    std::array<uint8_t, 256> codes{};
    codes['^'] = 26;
    codes['*'] = 27;
    codes['/'] = 28;
    codes['+'] = 29;
    codes['-'] = 30;
    codes['|'] = 31;
    codes['&'] = 32;
    codes['@'] = 33;
    codes['='] = 34;
    codes['>'] = 35;
    codes['<'] = 36;
    codes['a'] = 37;
    codes['b'] = 38;
    codes['c'] = 39;
    return codes;
}
constexpr std::array<uint8_t, 256> OperatorCodes = MakeOperatorCodes();

// Binding level of each operator character; a lower level binds tighter.
constexpr std::array<uint8_t, 256> MakeOperatorLevels() {
    std::array<uint8_t, 256> levels{};
    levels['^'] = 0;
    levels['*'] = 1;
    levels['/'] = 1;
    levels['+'] = 2;
    levels['-'] = 2;
    levels['&'] = 3;
    levels['|'] = 4;
    levels['@'] = 4;
    for (unsigned char c : {'=', '<', '>', 'a', 'b', 'c'}) {
        levels[c] = 5;
    }
    return levels;
}
constexpr std::array<uint8_t, 256> OperatorLevels = MakeOperatorLevels();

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

// Characters that end a number or a name.
bool IsTerminator(unsigned char c) {
    switch (c) {
    case '&':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '@':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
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

bool IsOperandEnd(uint8_t kind) {
    return kind == KindVariable || kind == KindNumber || kind == KindClose;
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

// Stage 1. Fills Compile.Items; on failure sets EvalStatus and ErrorPosition.
void ScanFormula(std::string_view text) {
    CompileState &state = Compile;
    state.ItemCount = 0;
    int32_t &status = Engine.EvalStatus;
    status = StatusOk;

    const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), MaxFormulaLength));
    auto raw = [&](int32_t position) { return static_cast<unsigned char>(text[position - 1]); };
    int32_t p = 0;     // 1-based index of the last character consumed
    int32_t depth = 0; // parenthesis depth
    int32_t start = 1; // first character after the previously recorded item

    auto previousKind = [&]() -> uint8_t {
        return state.ItemCount > 0 ? state.Items[state.ItemCount - 1].Kind : NoKind;
    };
    auto record = [&](ItemKind kind, uint8_t index, double value) {
        // Every item consumes at least one character of at most 255, so the list cannot
        // fill up; the check keeps that true whatever changes around it.
        if (state.ItemCount >= MaxCodeItems) {
            status = StatusCompileStack;
            return;
        }
        CodeItem &item = state.Items[state.ItemCount];
        item.Kind = kind;
        item.SourcePos = start;
        item.Index = index;
        item.Value = value;
        state.ItemEnd[state.ItemCount] = p;
        ++state.ItemCount;
        start = p + 1;
    };

    for (;;) {
        ++p;
        if (p > length) {
            status = StatusUnexpectedEnd;
        } else {
            const unsigned char ch = Lower(raw(p));
            switch (ch) {
            case '\n':
            case '\r':
            case ' ':
                break;
            case '&':
            case '*':
            case '/':
            case '@':
            case '^':
            case '|':
                if (IsOperandEnd(previousKind())) {
                    record(KindOperator, ch, 0.0);
                } else {
                    status = StatusOperatorError;
                }
                break;
            case '+':
            case '-': {
                const uint8_t previous = previousKind();
                if (IsOperandEnd(previous)) {
                    record(KindOperator, ch, 0.0);
                } else if (previous == KindSign) {
                    status = StatusOperatorError;
                } else {
                    record(KindSign, ch, 0.0);
                }
                break;
            }
            case '<':
            case '=':
            case '>': {
                const uint8_t previous = previousKind();
                if (IsOperandEnd(previous)) {
                    record(KindOperator, ch, 0.0);
                    break;
                }
                CodeItem *last = state.ItemCount > 0 ? &state.Items[state.ItemCount - 1] : nullptr;
                if (previous == KindOperator &&
                    (last->Index == '<' || last->Index == '=' || last->Index == '>')) {
                    const uint8_t first = last->Index;
                    if (first == ch) {
                        break; // a doubled character reads as one
                    }
                    if ((first == '<' && ch == '>') || (first == '>' && ch == '<')) {
                        last->Index = 'a';
                    } else if ((first == '<' && ch == '=') || (first == '=' && ch == '<')) {
                        last->Index = 'c';
                    } else {
                        last->Index = 'b'; // >= or =>
                    }
                } else {
                    status = StatusOperatorError;
                }
                break;
            }
            case '(': {
                const uint8_t previous = previousKind();
                if (previous == KindVariable || previous == KindNumber) {
                    status = StatusOperatorError;
                } else {
                    record(KindOpen, 0, 0.0);
                    ++depth;
                }
                break;
            }
            case ')': {
                const uint8_t previous = previousKind();
                if (IsOperandEnd(previous) || previous == KindOpen) {
                    record(KindClose, 0, 0.0);
                    --depth;
                } else {
                    status = StatusOperatorError;
                }
                break;
            }
            default:
                if (IsDigit(ch)) {
                    // The number's text runs, exactly as written, up to the end of the
                    // text or an operator character; an opening parenthesis after it is
                    // an error and is left unread.
                    const int32_t first = p;
                    while (p < length && !IsTerminator(raw(p + 1))) {
                        if (raw(p + 1) == '(') {
                            status = StatusBadNumber;
                            break;
                        }
                        ++p;
                    }
                    if (status != StatusOk) {
                        break;
                    }
                    double value = 0.0;
                    if (ConvertNumber(text.data() + first - 1, p - first + 1, value)) {
                        record(KindNumber, 0, value);
                    } else {
                        status = StatusBadNumber;
                    }
                } else if (IsLetter(ch)) {
                    // A name runs over letters and digits (folded to lower case), skipping
                    // blanks and line breaks, up to the end of the text, an operator
                    // character (a variable) or an opening parenthesis (a function).
                    char name[MaxFormulaLength];
                    int nameLength = 0;
                    name[nameLength++] = static_cast<char>(ch);
                    bool function = false;
                    for (;;) {
                        if (p >= length || IsTerminator(raw(p + 1))) {
                            break;
                        }
                        const unsigned char next = Lower(raw(p + 1));
                        if (next == '(') {
                            function = true;
                            break;
                        }
                        if (next == '\n' || next == '\r' || next == ' ') {
                            ++p;
                        } else if (IsLetter(next) || IsDigit(next)) {
                            ++p;
                            name[nameLength++] = static_cast<char>(next);
                        } else {
                            status = StatusUnknownCharacter;
                            break;
                        }
                    }
                    if (status != StatusOk) {
                        break;
                    }
                    const std::string_view found(name, static_cast<size_t>(nameLength));
                    if (function) {
                        int routine = 0;
                        while (routine < FunctionCount && RoutineTable[routine].Name != found) {
                            ++routine;
                        }
                        if (routine < FunctionCount) {
                            record(KindRoutine, static_cast<uint8_t>(routine), 0.0);
                        } else {
                            status = StatusUnknownIdentifier;
                        }
                    } else {
                        const int32_t slot = FindVariable(found);
                        if (slot >= 0) {
                            record(KindVariable, static_cast<uint8_t>(slot), 0.0);
                        } else {
                            status = StatusUnknownIdentifier;
                        }
                    }
                } else {
                    // Tab, period, comma, underscore, NUL, bytes outside ASCII, other
                    // symbols: no class.
                    status = StatusUnknownCharacter;
                }
                break;
            }
        }
        if (status <= StatusUnknownCharacter && status >= StatusCompileStack) {
            break; // -1 .. -4 (and the unreachable full list)
        }
        if (status == StatusUnexpectedEnd) {
            if (depth == 0) {
                status = StatusOk;
            }
            break;
        }
    }
    if (status != StatusOk) {
        // The caret position saturates at the last character instead of wrapping.
        Engine.ErrorPosition = static_cast<uint8_t>(std::min<int32_t>(p, MaxFormulaLength));
    }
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
                    if (OperatorLevels[item.Index] >= OperatorLevels[top().Index]) {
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
        if (item.Kind == KindOperator) {
            item.Kind = KindRoutine;
            item.Index = OperatorCodes[item.Index];
        } else if (item.Kind == KindSign) {
            item.Kind = KindRoutine;
            item.Index = item.Index == '+' ? RoutinePlusSign : RoutineMinusSign;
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
