// Number text of the numeric fields: writing reals and counts, reading typed text.
#include "fields/number_text.h"
#include "support/test_names.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace morlaine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// One input and the exact field text expected for it, blanks included.
struct RealCase {
    double value;
    const char *text;
};

class FormatRealTest : public testing::TestWithParam<RealCase> {};

// GoogleTest wants names that are unique within an instantiation and made of letters, digits and
// underscores, so a value such as -10.0 cannot be used as it is printed.
std::string RealCaseName(const testing::TestParamInfo<RealCase> &info) {
    return test::NumberName(info.param.value);
}

TEST_P(FormatRealTest, WritesText) {
    const RealCase &c = GetParam();
    EXPECT_EQ(FormatReal(c.value), c.text) << "value " << c.value;
}

// The text is right-aligned in ten characters: "-10.000" has seven and gets three blanks in front.
// Longer texts simply grow past ten, as the eight-digit values of the next group show.
INSTANTIATE_TEST_SUITE_P(FieldDefaults, FormatRealTest,
                         testing::Values(RealCase{-10.0, "   -10.000"},
                                         RealCase{10.0, "    10.000"}, RealCase{1.0, "     1.000"},
                                         RealCase{5.0, "     5.000"}, RealCase{2.0, "     2.000"},
                                         RealCase{0.0, "     0.000"}, RealCase{2.5, "     2.500"}),
                         RealCaseName);

// Three decimals, rounded half up on the exact binary value, never cut.
INSTANTIATE_TEST_SUITE_P(
    Fixed, FormatRealTest,
    testing::Values(RealCase{3.14159, "     3.142"}, RealCase{-3.14159, "    -3.142"},
                    RealCase{12345678.9, "12345678.900"}, RealCase{-12345678.9, "-12345678.900"},
                    RealCase{123456.789, "123456.789"},
                    // 0.0625 is exact: a tie goes up (a round-half-even writer gives 0.062).
                    RealCase{0.0625, "     0.063"}, RealCase{-0.0625, "    -0.063"},
                    // The double nearest 0.0005 lies just above it, that nearest 1.0005 just below.
                    RealCase{0.0005, "     0.001"}, RealCase{1.0005, "     1.000"},
                    RealCase{0.0004, "     0.000"}, RealCase{9.9996, "    10.000"},
                    RealCase{999.9996, "  1000.000"}, RealCase{-999.9996, " -1000.000"},
                    // A value that shows as zero carries no sign.
                    RealCase{-0.0, "     0.000"}, RealCase{-0.0004, "     0.000"},
                    RealCase{-0.0005, "    -0.001"}, RealCase{DBL_TRUE_MIN, "     0.000"}),
    RealCaseName);

// At most 18 significant digits: the 18th is rounded half up, later ones written as 0.
INSTANTIATE_TEST_SUITE_P(
    EighteenDigits, FormatRealTest,
    testing::Values(
        RealCase{1e20, "100000000000000000000.000"},
        // Exactly 123456789012345683968: kept as 123456789012345684 and zeros.
        RealCase{123456789012345678901.0, "123456789012345684000.000"},
        // Exactly 1125899906842623.125: the third decimal is the 19th digit.
        RealCase{1125899906842623.125, "1125899906842623.130"},
        // Exactly 123456789012345.6875: 18 digits reach the third decimal.
        RealCase{123456789012345.6875, "123456789012345.688"},
        RealCase{-123456789012345.6875, "-123456789012345.688"},
        // Exactly 99999999999999996863366107917975552, the largest power of ten below 1e36.
        RealCase{1e35, "99999999999999996900000000000000000.000"}),
    RealCaseName);

// From 1e36 on: sign or blank, d.d, "E", exponent sign and four digits.
INSTANTIATE_TEST_SUITE_P(
    Exponent, FormatRealTest,
    testing::Values(RealCase{1e36, " 1.0E+0036"}, RealCase{-1e36, "-1.0E+0036"},
                    RealCase{1e40, " 1.0E+0040"}, RealCase{-1e40, "-1.0E+0040"},
                    RealCase{1.5e36, " 1.5E+0036"}, RealCase{2.46e37, " 2.5E+0037"},
                    RealCase{9.96e36, " 1.0E+0037"}, RealCase{1.23e100, " 1.2E+0100"},
                    RealCase{DBL_MAX, " 1.8E+0308"}, RealCase{-DBL_MAX, "-1.8E+0308"}),
    RealCaseName);

// The special texts are also right-aligned in ten characters. An infinity shows its sign even when
// positive, while a NaN shows none, whatever its sign bit.
INSTANTIATE_TEST_SUITE_P(Special, FormatRealTest,
                         testing::Values(RealCase{kInf, "      +Inf"},
                                         RealCase{-kInf, "      -Inf"},
                                         RealCase{std::nan(""), "       Nan"},
                                         RealCase{-std::nan(""), "       Nan"}),
                         RealCaseName);

// The double just below 1e36 lies one step of 2^67, about 1.5e20, under the double nearest 1e36.
// It is therefore the last value written with all its digits: 36 before the point, then the point
// and three decimals, 40 characters together.
TEST(FormatRealBoundary, LargestFixedValueIsWrittenInFull) {
    const double below = std::nextafter(1e36, 0.0);
    const std::string text = FormatReal(below);
    ASSERT_EQ(text.size(), 36u + 4u) << text;
    // The exact value begins 999999999999999894846, so rounding at the 18th digit gives ...895.
    // The 18 remaining integer digits are written as zeros.
    EXPECT_EQ(text.substr(0, 18), "999999999999999895") << text;
    EXPECT_EQ(text.substr(18), "000000000000000000.000") << text;
}

// Ten characters is a minimum width: 1234567890 fills it exactly, and INT32_MIN with its sign
// takes eleven without being cut.
TEST(FormatCount, RightAlignedInTen) {
    const struct {
        int32_t value;
        const char *text;
    } cases[] = {{100, "       100"},        {10, "        10"},       {1023, "      1023"},
                 {0, "         0"},          {-5, "        -5"},       {1234567890, "1234567890"},
                 {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
    for (const auto &c : cases) {
        EXPECT_EQ(FormatCount(c.value), c.text) << c.value;
    }
}

// A typed text and the double it must give; the sign of a zero counts.
struct ReadCase {
    const char *text;
    double value;
};

class ReadAcceptedTest : public testing::TestWithParam<ReadCase> {};

std::string ReadCaseName(const testing::TestParamInfo<ReadCase> &info) {
    return test::TextName(info.param.text);
}

TEST_P(ReadAcceptedTest, ReadsValue) {
    const ReadCase &c = GetParam();
    // No case expects 12345, so a call that returned true without storing a result would be
    // noticed.
    double value = 12345.0;
    ASSERT_TRUE(ReadNumber(c.text, value)) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    // -0.0 and 0.0 compare equal, so the check above cannot tell them apart; only the sign bit
    // shows that "-0" kept its minus.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << '"' << c.text << '"';
}

// Leading blanks are skipped, a plus sign is allowed, the exponent letter may be in either case,
// and the digits on one side of the point may be missing. "25E-1" is 25 times a tenth, so 2.5.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadAcceptedTest,
    testing::Values(ReadCase{" 12.5", 12.5}, ReadCase{"     12.5", 12.5}, ReadCase{"-3", -3.0},
                    ReadCase{"+3", 3.0}, ReadCase{"1e-3", 0.001}, ReadCase{"5.", 5.0},
                    ReadCase{".5", 0.5}, ReadCase{"-.5", -0.5}, ReadCase{"   -10.000", -10.0},
                    ReadCase{"1.5E+2", 150.0}, ReadCase{"1.5e2", 150.0}, ReadCase{"25E-1", 2.5},
                    ReadCase{"007", 7.0}, ReadCase{"12345678.900", 12345678.9}),
    ReadCaseName);

// Missing digits count as zero.
INSTANTIATE_TEST_SUITE_P(EmptyDigits, ReadAcceptedTest,
                         testing::Values(ReadCase{".", 0.0}, ReadCase{"e5", 0.0},
                                         ReadCase{"E-5", 0.0}, ReadCase{".e5", 0.0},
                                         ReadCase{"-.", -0.0}, ReadCase{"+.", 0.0},
                                         ReadCase{"-e5", -0.0}, ReadCase{"-0", -0.0},
                                         ReadCase{"0e999999999999999999999", 0.0}),
                         ReadCaseName);

// The value is the double nearest the decimal text, whatever its length.
INSTANTIATE_TEST_SUITE_P(
    CorrectRounding, ReadAcceptedTest,
    testing::Values(ReadCase{"0.1", 0.1}, ReadCase{"3.14159", 3.14159},
                    ReadCase{"0.1000000000000000055511151231257827021181583404541015625", 0.1},
                    // Halfway between two doubles: the even one.
                    ReadCase{"9007199254740993", 9007199254740992.0},
                    // Just above halfway, shown only by the 21st digit.
                    ReadCase{"9007199254740993.00000000000000000001", 9007199254740994.0},
                    ReadCase{"2.2250738585072011e-308", 2.2250738585072011e-308},
                    ReadCase{"4.9406564584124654e-324", DBL_TRUE_MIN},
                    ReadCase{"1.7976931348623157e308", DBL_MAX},
                    ReadCase{"0.000000000000000000000000000000000000000001e42", 1.0}),
    ReadCaseName);

// Beyond the double range: an infinity (or zero below the smallest value).
INSTANTIATE_TEST_SUITE_P(OutOfRange, ReadAcceptedTest,
                         testing::Values(ReadCase{"1e400", kInf}, ReadCase{"-1e400", -kInf},
                                         ReadCase{"1.7976931348623159e308", kInf},
                                         ReadCase{"1e309", kInf},
                                         ReadCase{"1e99999999999999999999999", kInf},
                                         ReadCase{"-1e99999999999999999999999", -kInf},
                                         ReadCase{"1e-400", 0.0}, ReadCase{"-1e-400", -0.0},
                                         ReadCase{"2e-324", 0.0},
                                         ReadCase{"1e-99999999999999999999999", 0.0}),
                         ReadCaseName);

// The mantissa has 501 digits and on its own lies far beyond the double range, as 1e-500 lies
// below it. Converting the two parts separately would give infinity or zero, so digits and
// exponent have to be combined before rounding to a double.
TEST(ReadNumber, LongMantissaWithCompensatingExponent) {
    const std::string text = "1" + std::string(500, '0') + "e-500";
    double value = 0.0;
    ASSERT_TRUE(ReadNumber(text, value));
    EXPECT_EQ(value, 1.0);
}

// Blanks are accepted only in front, so "12 " and "1 2" fail. An exponent letter needs at least
// one digit after it: "e" and "1e+" are refused, although "e5" reads as zero.
TEST(ReadNumber, RefusedTextsLeaveTheValueAlone) {
    const char *refused[] = {"",     " ",   "   ",   "-",    "+",    "1,5",   "12 ",
                             "1e",   "1e+", "1E-",   "e",    "\t1",  "1.2.3", "--1",
                             "+-1",  "- 1", "1e5.5", "1e 5", "0x10", "inf",   "Nan",
                             "+Inf", "1 2", "12\n",  "1d5",  "1..",  ".e",    "1e5e5"};
    for (const char *text : refused) {
        // The old value must survive a refusal, so ReadNumber may store its result only once the
        // whole text has been accepted.
        double value = 42.0;
        EXPECT_FALSE(ReadNumber(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 42.0) << '"' << text << '"';
    }
}

TEST(ReadNumber, StopsAtTheEndOfTheView) {
    // The view covers only "12.5" and has no terminator after it. Reading on as with a C string
    // would meet "junk" and refuse the text.
    const std::string_view text("12.5junk", 4);
    double value = 0.0;
    ASSERT_TRUE(ReadNumber(text, value));
    EXPECT_EQ(value, 12.5);
}

// What a field shows reads back as the shown value rounded to three decimals.
TEST(NumberText, WrittenRealsReadBack) {
    // 1e-7 is shown as 0.000 and reads back as zero, which still lies within half a thousandth of
    // it.
    const double values[] = {0.0, -10.0, 3.14159, 12345678.9, 1e20, -0.0625, 1e-7};
    for (const double v : values) {
        // Starting from NaN makes the comparison below fail if nothing was stored, since a NaN is
        // near no number.
        double back = std::nan("");
        ASSERT_TRUE(ReadNumber(FormatReal(v), back)) << FormatReal(v);
        // Half a thousandth covers the rounding to three decimals. The relative part gives 1000
        // for 1e20, less than the spacing of 16384 between doubles there, so that value must come
        // back exactly.
        EXPECT_NEAR(back, v, 0.0005 + std::fabs(v) * 1e-17) << FormatReal(v);
    }
    // The exponent form keeps two significant digits, so only the ratio is checked: 2.46e300 is
    // written as 2.5E+0300 and reads back about 1.6 percent too large.
    for (const double v : {1e36, -1e40, 2.46e300}) {
        double back = 0.0;
        ASSERT_TRUE(ReadNumber(FormatReal(v), back)) << FormatReal(v);
        EXPECT_NEAR(back / v, 1.0, 0.05) << FormatReal(v);
    }
    double back = 0.0;
    ASSERT_TRUE(ReadNumber(FormatReal(kInf), back));
    EXPECT_EQ(back, kInf);
    ASSERT_TRUE(ReadNumber(FormatReal(-kInf), back));
    EXPECT_EQ(back, -kInf);
    ASSERT_TRUE(ReadNumber(FormatReal(std::nan("")), back));
    // A NaN is unequal even to itself, so equality could not be used here.
    EXPECT_TRUE(std::isnan(back));
    double count = 0.0;
    ASSERT_TRUE(ReadNumber(FormatCount(100), count));
    EXPECT_EQ(count, 100.0);
}

// Only the program's own texts for infinities and not-a-number read back; any other
// spelling of them is refused as before, leaving the value untouched.
TEST(NumberText, OnlyTheWrittenSpecialTextsReadBack) {
    // These three ten-character texts are the ones that read back; the refused list below is made
    // of near misses of them.
    EXPECT_EQ(FormatReal(kInf), "      +Inf");
    EXPECT_EQ(FormatReal(-kInf), "      -Inf");
    EXPECT_EQ(FormatReal(std::nan("")), "       Nan");
    // The match is on the whole text, blanks and case included: "+Inf" needs exactly six blanks in
    // front, so five, seven or a trailing blank are refused, and "Nan" needs seven.
    for (const char *text : {"+Inf", "Inf", "inf", "      +Inf ", "       +Inf", "     +Inf", "NaN",
                             "nan", "      Nan", "      -inf", "Infinity"}) {
        double value = 7.0;
        EXPECT_FALSE(ReadNumber(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 7.0) << text;
    }
}

} // namespace
} // namespace morlaine
