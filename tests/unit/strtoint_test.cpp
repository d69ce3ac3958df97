// The integer text rule (StrToInt and friends) and plain decimal output.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "vcl/SysUtils.h"

namespace {

using namespace std::string_literals;

// Tables of texts, each with the number it must give or nullopt, run through one parameterised
// test that puts every row to TryStrToInt, StrToInt and StrToIntDef, so the three can't come to
// disagree. The tests after the tables cover the error object, IntToStr, Format and ToHalfWidth,
// whose result is passed on to StrToInt.
struct Case {
    std::string text;
    std::optional<int> value;  // nullopt: rejected
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// failures then show the quoted text, blanks included.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IntegerTextRule : public ::testing::TestWithParam<Case> {};

TEST_P(IntegerTextRule, AcceptsOrRejects) {
    const Case& c = GetParam();
    // A value no row expects, so the rejecting branch can tell an untouched variable from one that
    // was written.
    int value = 12345;
    ASSERT_EQ(TryStrToInt(c.text, value), c.value.has_value());
    if (c.value) {
        EXPECT_EQ(value, *c.value);
        EXPECT_EQ(StrToInt(c.text), *c.value);
        EXPECT_EQ(StrToIntDef(c.text, -7), *c.value);
    } else {
        EXPECT_EQ(value, 12345) << "a rejected text leaves the variable alone";
        EXPECT_THROW(StrToInt(c.text), EConvertError);
        EXPECT_EQ(StrToIntDef(c.text, -7), -7);
    }
}

// The value sets the limit, not the number of digits: leading zeros before 2147483647 do no harm,
// while 2147483648 is one too many. The negative side reaches one further, to -2147483648.
INSTANTIATE_TEST_SUITE_P(
    Decimal, IntegerTextRule,
    ::testing::Values(Case{"0", 0}, Case{"500", 500}, Case{"+500", 500}, Case{"-20", -20}, Case{"-0", 0},
                      Case{"007", 7}, Case{"-007", -7}, Case{"2147483647", INT_MAX}, Case{"+2147483647", INT_MAX},
                      Case{"-2147483648", INT_MIN}, Case{"00000000000002147483647", INT_MAX},
                      Case{"2147483648", std::nullopt}, Case{"-2147483649", std::nullopt},
                      Case{"99999999999999999999", std::nullopt}, Case{"+", std::nullopt}, Case{"-", std::nullopt},
                      Case{"+-5", std::nullopt}, Case{"--5", std::nullopt}, Case{"5-", std::nullopt},
                      Case{"1e3", std::nullopt}, Case{"1.0", std::nullopt}, Case{"1,000", std::nullopt}));

// Hexadecimal digits give a 32-bit pattern, not a magnitude: $7FFFFFFF is INT_MAX, $80000000 wraps
// to INT_MIN and $FFFFFFFF is -1. $100000000 needs a 33rd bit and is rejected, as is a sign on
// either side of the prefix.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, IntegerTextRule,
    ::testing::Values(Case{"$1F4", 500}, Case{"x1F4", 500}, Case{"X1f4", 500}, Case{"0x1F4", 500},
                      Case{"0X1f4", 500}, Case{"$0", 0}, Case{"$7FFFFFFF", INT_MAX}, Case{"$80000000", INT_MIN},
                      Case{"$FFFFFFFF", -1}, Case{"0xfffffffe", -2}, Case{"$000000001F4", 500},
                      Case{"$100000000", std::nullopt}, Case{"$", std::nullopt}, Case{"x", std::nullopt},
                      Case{"0x", std::nullopt}, Case{"0X", std::nullopt}, Case{"$G", std::nullopt},
                      Case{"$1F4h", std::nullopt}, Case{"-$10", std::nullopt}, Case{"+$10", std::nullopt},
                      Case{"-0x10", std::nullopt}, Case{"$-10", std::nullopt}, Case{"$ 10", std::nullopt},
                      Case{"00x10", std::nullopt}, Case{"0x0x10", std::nullopt}, Case{"h10", std::nullopt},
                      Case{"#10", std::nullopt}, Case{"&H10", std::nullopt}));

// Only leading spaces are skipped; a tab, or anything after the digits, rejects the text. The s
// suffix keeps the NUL inside the string: without it the text would end at "5" and be accepted.
// The literal is split so that \0 doesn't take the following zeros into its octal escape.
INSTANTIATE_TEST_SUITE_P(
    BlanksAndJunk, IntegerTextRule,
    ::testing::Values(Case{" 500", 500}, Case{"   -20", -20}, Case{"  $1F4", 500}, Case{" 0x10", 16},
                      Case{"", std::nullopt}, Case{"   ", std::nullopt}, Case{"500 ", std::nullopt},
                      Case{"5 00", std::nullopt}, Case{"- 5", std::nullopt}, Case{"500px", std::nullopt},
                      Case{"\t500", std::nullopt}, Case{"500\n", std::nullopt}, Case{"\xEF\xBC\x95", std::nullopt},
                      Case{"5\0"s "00", std::nullopt}, Case{"yes", std::nullopt}, Case{"true", std::nullopt}));

TEST(IntegerTextRule, ErrorMessageNamesTheText) {
    try {
        StrToInt("500px");
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_NE(e.Message.find("'500px'"), std::string::npos) << e.Message;
        EXPECT_STREQ(e.what(), e.Message.c_str());
    }
}

TEST(IntegerTextRule, ConversionErrorIsAnException) {
    // The dialogs and the standard error display catch the base class.
    EXPECT_THROW(StrToInt("abc"), Exception);
}

// INT_MIN is the row to watch: it has no positive counterpart in int, so negating it before
// printing would overflow.
TEST(IntToStr, PlainSignedDecimal) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {500, "500"}, {-20, "-20"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        EXPECT_EQ(IntToStr(c.value), c.text);
        EXPECT_EQ(StrToInt(IntToStr(c.value)), c.value);
    }
}

TEST(Format, FormatsLikePrintf) {
    EXPECT_EQ(Format("%s に書き込めません", "C:\\Quorvel.ini"), "C:\\Quorvel.ini に書き込めません");
    EXPECT_EQ(Format("%d/%d", -1, 2), "-1/2");
    EXPECT_EQ(Format("%s", ""), "");
    // Long enough to show that the result grows with the output and isn't cut at a small fixed
    // buffer.
    const std::string longText(5000, 'a');
    EXPECT_EQ(Format("[%s]", longText.c_str()), "[" + longText + "]");
}

struct WidthCase {
    std::string typed;
    std::string read;
};

// What the Japanese input method types in its full-width mode reads as ASCII;
// everything else stays as it is, so the integer rule still rejects it.
TEST(ToHalfWidth, FoldsTheFullWidthFormsOfAsciiOnly) {
    const WidthCase cases[] = {
        {"１２０", "120"},      {"－５", "-5"},        {"＋７", "+7"},      {"−３", "-3"},  // U+2212 minus sign
        {"＄１Ｆ", "$1F"},      {"０ｘ１ｆ", "0x1f"},  {"　１２", " 12"},   {"１２　", "12 "},
        {"12", "12"},           {"", ""},              {"ｱ１", "ｱ1"},      {"縦１０", "縦10"},
        {"\xEF\xBC", "\xEF\xBC"},  // a cut sequence stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(ToHalfWidth(c.typed), c.read) << c.typed;
    // Sign and digits both fold, giving "-2147483648", the lowest value the integer rule accepts.
    EXPECT_EQ(StrToInt(ToHalfWidth("－２１４７４８３６４８")), INT_MIN);
    // The full-width space folds to an ordinary one, and "12 " fails for its trailing blank; a
    // leading one would have been skipped.
    EXPECT_THROW(StrToInt(ToHalfWidth("１２　")), EConvertError);
}

}  // namespace
