// Number text of the numeric fields: how values are written into a field and read back.
// Locale-independent: the decimal separator is always '.'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morlaine {

// Width that written numbers are right-aligned to by leading blanks; longer texts are not cut.
inline constexpr int NumberFieldWidth = 10;

// Writes a real: fixed notation with exactly three decimals, at most 18 significant digits
// (the exact decimal expansion rounded half up at the last digit kept, further integer digits
// written as 0). A magnitude of 1e36 or more is written as [ -]d.dE±dddd; infinities as "+Inf"
// and "-Inf", not-a-number as "Nan". Examples: 10 -> "    10.000", 3.14159 -> "     3.142",
// 12345678.9 -> "12345678.900", 1e40 -> " 1.0E+0040".
std::string FormatReal(double value);

// Writes a count: the integer in decimal, right-aligned in ten characters ("       100").
std::string FormatCount(int32_t value);

// Reads a field's text. Accepted: leading spaces, an optional sign, then at least one character
// forming digits, an optional '.' with digits, an optional exponent ('E' or 'e', optional sign,
// one or more digits), and nothing after. Missing digits count as 0 ("." and "e5" read as 0).
// The value is the correctly rounded double; beyond the double range it becomes an infinity.
// The three texts FormatReal writes for infinities and not-a-number ("      +Inf",
// "      -Inf", "       Nan", blanks included) are accepted too, as the value they stand for.
// Returns false (value untouched) when the text is refused.
bool ReadNumber(std::string_view text, double &value);

} // namespace morlaine
