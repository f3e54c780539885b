#include "fields/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace morlaine {

namespace {

constexpr int kDecimals = 3;
constexpr std::size_t kMaxSignificant = 18;
// Every double's decimal expansion ends within this many fractional digits, so a fixed text
// with this precision is the exact value and can be rounded half up by looking at one digit.
constexpr int kExactFractionDigits = 1074;
constexpr double kExponentFormFrom = 1e36;

std::string PadLeft(std::string text) {
    if (text.size() < static_cast<std::size_t>(NumberFieldWidth)) {
        text.insert(0, static_cast<std::size_t>(NumberFieldWidth) - text.size(), ' ');
    }
    return text;
}

// Adds one unit at digits[last] of a string of decimal digits; returns true when the carry ran
// out of the front (all digits were 9 and are now 0).
bool IncrementDigits(std::string &digits, std::size_t last) {
    for (std::size_t i = last + 1; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

// |value| >= 1e36: " d.dE+eeee" or "-d.dE+eeee", two significant digits rounded half up.
std::string FormatExponent(bool negative, double magnitude) {
    // A double this large is an integer, so the fixed text with no decimals is exact.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, 0);
    std::string digits(buffer.data(), result.ptr);
    int exponent = static_cast<int>(digits.size()) - 1;
    std::string kept = digits.substr(0, 2);
    if (digits[2] >= '5' && IncrementDigits(kept, 1)) {
        kept = "10";
        ++exponent;
    }
    std::string text;
    text += negative ? '-' : ' ';
    text += kept[0];
    text += '.';
    text += kept[1];
    text += "E+";
    std::array<char, 8> exponentText{};
    const auto exponentEnd =
        std::to_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent).ptr;
    const auto exponentLength = static_cast<std::size_t>(exponentEnd - exponentText.data());
    text.append(exponentLength < 4 ? 4 - exponentLength : 0, '0');
    text.append(exponentText.data(), exponentEnd);
    return text;
}

// |value| < 1e36: fixed, three decimals, at most 18 significant digits rounded half up.
std::string FormatFixed(bool negative, double magnitude) {
    std::array<char, 40 + 1 + kExactFractionDigits> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, kExactFractionDigits);
    const std::string_view exact(buffer.data(),
                                 static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t point = exact.find('.');

    // All digits without the point; the point sits after integerDigits of them.
    std::string digits(exact.substr(0, point));
    std::size_t integerDigits = digits.size();
    digits.append(exact.substr(point + 1));

    const std::size_t firstNonZero = digits.find_first_not_of('0');
    std::size_t keep = integerDigits + kDecimals;
    if (firstNonZero != std::string::npos) {
        keep = std::min(keep, firstNonZero + kMaxSignificant);
    }
    const bool roundUp = digits[keep] >= '5';
    digits.resize(integerDigits + kDecimals); // the decimals stay; the rest is dropped
    std::fill(digits.begin() + static_cast<std::ptrdiff_t>(keep), digits.end(), '0');
    if (roundUp && IncrementDigits(digits, keep - 1)) {
        digits.insert(digits.begin(), '1');
        ++integerDigits;
    }

    // A value that shows as zero is written without a sign (negative zero included).
    const bool allZero = digits.find_first_not_of('0') == std::string::npos;
    const std::size_t leadingZeros = std::min(digits.find_first_not_of('0'), integerDigits - 1);
    std::string text;
    if (negative && !allZero) {
        text += '-';
    }
    text.append(digits, leadingZeros, integerDigits - leadingZeros);
    text += '.';
    text.append(digits, integerDigits, kDecimals);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string FormatReal(double value) {
    if (std::isnan(value)) {
        return PadLeft("Nan");
    }
    if (std::isinf(value)) {
        return PadLeft(value > 0 ? "+Inf" : "-Inf");
    }
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude >= kExponentFormFrom) {
        return PadLeft(FormatExponent(negative, magnitude));
    }
    return PadLeft(FormatFixed(negative, magnitude));
}

std::string FormatCount(int32_t value) {
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return PadLeft(std::string(buffer.data(), result.ptr));
}

bool ReadNumber(std::string_view text, double &value) {
    // The texts the program writes for infinities and not-a-number read back as what they
    // stand for, so that a field it filled itself can be left unchanged.
    for (const double special :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        if (text == FormatReal(special)) {
            value = special;
            return true;
        }
    }
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == n) {
        return false; // nothing after the blanks and the sign
    }

    const std::size_t integerBegin = pos;
    while (pos < n && IsDigit(text[pos])) {
        ++pos;
    }
    const std::string_view integerPart = text.substr(integerBegin, pos - integerBegin);
    std::string_view fractionPart;
    if (pos < n && text[pos] == '.') {
        const std::size_t fractionBegin = ++pos;
        while (pos < n && IsDigit(text[pos])) {
            ++pos;
        }
        fractionPart = text.substr(fractionBegin, pos - fractionBegin);
    }
    // The exponent saturates far beyond any double's range; only its size matters there.
    constexpr int64_t kExponentCap = 1'000'000'000;
    int64_t exponent = 0;
    if (pos < n && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool exponentNegative = false;
        if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
            exponentNegative = text[pos] == '-';
            ++pos;
        }
        if (pos == n || !IsDigit(text[pos])) {
            return false; // an exponent letter needs digits
        }
        while (pos < n && IsDigit(text[pos])) {
            exponent = std::min(exponent * 10 + (text[pos] - '0'), kExponentCap);
            ++pos;
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }
    if (pos != n) {
        return false; // anything left, a trailing blank included, refuses the text
    }

    // value = digits x 10^(exponent - fraction length), digits stripped of leading and
    // trailing zeros; missing digits count as zero.
    std::string digits;
    digits.reserve(integerPart.size() + fractionPart.size());
    digits.append(integerPart);
    digits.append(fractionPart);
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    const std::size_t last = digits.find_last_not_of('0');
    int64_t scale = exponent - static_cast<int64_t>(fractionPart.size()) +
                    static_cast<int64_t>(digits.size() - 1 - last);
    digits = digits.substr(first, last - first + 1);

    // Decimal exponent of the leading digit decides the far out-of-range cases directly.
    const int64_t leading = scale + static_cast<int64_t>(digits.size()) - 1;
    const double infinity = std::numeric_limits<double>::infinity();
    double magnitude = 0.0;
    if (leading > 400) {
        magnitude = infinity;
    } else if (leading < -400) {
        magnitude = 0.0;
    } else {
        digits += 'e';
        std::array<char, 24> scaleText{};
        const auto scaleEnd =
            std::to_chars(scaleText.data(), scaleText.data() + scaleText.size(), scale).ptr;
        digits.append(scaleText.data(), scaleEnd);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude,
                                            std::chars_format::scientific);
        if (result.ec == std::errc::result_out_of_range) {
            magnitude = leading >= 0 ? infinity : 0.0;
        } else if (result.ec != std::errc{}) {
            return false; // cannot happen: the text was built from digits only
        }
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace morlaine
