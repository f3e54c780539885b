// Names of the rows of value-parameterised tests, made from the rows' own texts and numbers.
// A GoogleTest name holds letters, digits and '_' only, and is the test's name in ctest as
// well: readable, the same in every build, on one line.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace morlaine::test {

// The word standing for a character that a name cannot hold; empty for letters and digits.
inline std::string CharacterWord(char ch) {
    switch (ch) {
    case '+':
        return "Plus";
    case '-':
        return "Minus";
    case '*':
        return "Times";
    case '/':
        return "Over";
    case '^':
        return "Pow";
    case '(':
        return "Open";
    case ')':
        return "Close";
    case '<':
        return "Less";
    case '>':
        return "Greater";
    case '=':
        return "Equals";
    case '&':
        return "And";
    case '|':
        return "Or";
    case '@':
        return "At";
    case '.':
        return "Dot";
    case ',':
        return "Comma";
    case '$':
        return "Dollar";
    case '_':
        return "Underscore";
    case ' ':
        return "Space";
    case '\t':
        return "Tab";
    case '\n':
        return "LineFeed";
    case '\r':
        return "Return";
    default:
        break;
    }
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
        (byte >= 'A' && byte <= 'Z')) {
        return {};
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "Byte%02X", byte);
    return hex;
}

// A text as a name: runs of letters and digits as they are, every other character as its
// word (a run of one character as the word and the count), parts joined by '_'; "Empty" for
// the empty text. Different texts give different names unless a text spells a word itself.
inline std::string TextName(std::string_view text) {
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    auto part = [&name](std::string_view piece) {
        if (!name.empty()) {
            name += '_';
        }
        name += piece;
    };
    size_t i = 0;
    while (i < text.size()) {
        const std::string word = CharacterWord(text[i]);
        size_t end = i + 1;
        if (word.empty()) {
            while (end < text.size() && CharacterWord(text[end]).empty()) {
                ++end;
            }
            part(text.substr(i, end - i));
        } else {
            while (end < text.size() && text[end] == text[i]) {
                ++end;
            }
            part(word);
            if (end - i > 1) {
                name += std::to_string(end - i);
            }
        }
        i = end;
    }
    return name;
}

// A double as a name, in its shortest decimal form: "Minus" for the sign (negative zero
// and NaN included), 'p' for the point, the exponent's '+' and leading zeros left out,
// "Inf" and "NaN": 1.5 is "1p5", -5e-324 "Minus5eMinus324".
inline std::string NumberName(double value) {
    std::string name = std::signbit(value) ? "Minus" : "";
    value = std::fabs(value);
    if (std::isnan(value)) {
        name += "NaN";
        return name;
    }
    if (std::isinf(value)) {
        name += "Inf";
        return name;
    }
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char *p = digits; p != end; ++p) {
        if (*p == '.') {
            name += 'p';
        } else if (*p == '-') {
            name += "Minus";
        } else if (*p != '+') {
            name += *p;
        }
        if (*p == 'e' || (p != digits && p[-1] == 'e')) {
            // The exponent's leading zeros ("1e-04") are left out too.
            while (end - p > 2 && p[1] == '0') {
                ++p;
            }
        }
    }
    return name;
}

} // namespace morlaine::test
