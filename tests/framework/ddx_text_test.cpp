// Reading numbers typed into dialog boxes and the standard messages of the checks.
#include "framework/ddx_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(DdxText, IntegersParseWholeTextsWithinTheirType) {
    struct Case {
        const char* Text;
        bool Ok;
        long long Value;
    };
    // Blanks around a number are skipped, but any other leftover character fails the whole text.
    // The rows with 2147483647 and 2147483648 sit on both sides of the upper limit.
    const Case cases[] = {
        {"42", true, 42},
        {"  -17\t", true, -17},
        {"+8", true, 8},
        {"007", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999", false, 0},
        {"99999999999999999999999999", false, 0}, // far past 64 bits
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {"12x", false, 0},
        {"1 2", false, 0},
        {"--1", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
        {"\xEF\xBC\x91", false, 0}, // a full-width digit
    };
    for (const Case& c : cases) {
        // No row expects -99, so finding it afterwards shows that a failed parse left the result
        // alone.
        long long value = -99;
        EXPECT_EQ(ddx::ParseInteger(c.Text, INT_MIN, INT_MAX, &value), c.Ok) << c.Text;
        EXPECT_EQ(value, c.Ok ? c.Value : -99) << c.Text;
    }
    long long value = 0;
    // The limits passed in decide, not the width of the result: 40000 is above the 32767 of a
    // short.
    EXPECT_FALSE(ddx::ParseInteger("40000", SHRT_MIN, SHRT_MAX, &value));
    EXPECT_TRUE(ddx::ParseInteger("-32768", SHRT_MIN, SHRT_MAX, &value));
    EXPECT_EQ(value, SHRT_MIN);
    // Its digits without the sign are one more than LLONG_MAX, so a parser that reads a positive
    // number first and then negates it would fail here.
    EXPECT_TRUE(ddx::ParseInteger("-9223372036854775808", LLONG_MIN, LLONG_MAX, &value));
    EXPECT_EQ(value, LLONG_MIN);
    EXPECT_FALSE(ddx::ParseInteger("9223372036854775808", LLONG_MIN, LLONG_MAX, &value));
}

// A placeholder names its argument by position, counted from 1, so a text may use them in another
// order: "%2-%1" with a and b gives "b-a".
TEST(DdxText, MessagesPutTheirNumbersIn) {
    EXPECT_EQ(ddx::RangeMessage(0, 20), "Please enter an integer between 0 and 20.");
    EXPECT_EQ(ddx::RangeMessage(-5, 10000), "Please enter an integer between -5 and 10000.");
    EXPECT_EQ(ddx::MaxCharsMessage(100), "Please enter no more than 100 characters.");
    EXPECT_STREQ(ddx::ParseIntMessage, "Please enter an integer.");
    // Placeholders without an argument, and other percent signs, stay.
    EXPECT_EQ(ddx::FormatPlaceholders("%2-%1 %3 100%", {"a", "b"}), "b-a %3 100%");
}

} // namespace
