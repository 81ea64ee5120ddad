#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "PlusMinus.h"
#include "samples/FileNames.h"
#include "samples/NoteNames.h"
#include "samples/ValueRules.h"

namespace {

TEST(NoteNamesTest, NamesAcrossTheKeyboard) {
    const struct {
        int key;
        const char* name;
        bool ok;
    } cases[] = {{0, "C-2", true},  {1, "C#-2", true},  {11, "B-2", true}, {12, "C-1", true},
                 {59, "B2", true},  {60, "C3", true},   {61, "C#3", true}, {69, "A3", true},
                 {127, "G8", true}, {128, "?0", false}, {-1, "?0", false}, {INT_MIN, "?0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The old text shows that a failed call overwrites the name too, with "?0". For valid keys
        // the octave is key / 12 - 2, so 60 gives 5 - 2 = 3 and the name C3.
        std::string name = "old";
        EXPECT_EQ(NoteName(c.key, name), c.ok);
        EXPECT_EQ(name, c.name);
    }
}

TEST(NoteNamesTest, WhiteKeys) {
    for (int key : {0, 60, 62, 64, 65, 67, 69, 71, 127})
        EXPECT_TRUE(IsWhiteKey(key)) << key;
    for (int key : {61, 63, 66, 68, 70, -1, 128})
        EXPECT_FALSE(IsWhiteKey(key)) << key;
}

TEST(NoteNamesTest, NumberTexts) {
    EXPECT_EQ(FormatInt(-42), "-42");
    EXPECT_EQ(FormatReal(44.1, 1), "44.1");
    EXPECT_EQ(FormatReal(2.0, 2), "2.00");
    EXPECT_EQ(FormatReal(2.0, 3), "?");
    EXPECT_EQ(FormatReal(-1.7976931348623157e308, 2).size(), 313u); // no truncated buffer

    EXPECT_EQ(SignedCentsText(0.0), kPm + "0.00");
    EXPECT_EQ(SignedCentsText(12.5), "+12.50");
    EXPECT_EQ(SignedCentsText(-3.2), "-3.20");
    // The sign of the digits shown: what rounds to zero is the zero "±0.00".
    EXPECT_EQ(SignedCentsText(-0.004), kPm + "0.00");
    EXPECT_EQ(SignedCentsText(0.004), kPm + "0.00");
    EXPECT_EQ(SignedCentsText(-0.006), "-0.01");
    EXPECT_EQ(SignedStepsText(0), kPm + "00");
    EXPECT_EQ(SignedStepsText(5), "+05");
    EXPECT_EQ(SignedStepsText(-12), "-12");
    EXPECT_EQ(SignedStepsText(123), "+123");
    EXPECT_EQ(SignedStepsText(LLONG_MIN), "-9223372036854775808");
}

// The quick formatting gives what printf's "%.1f" and "%.2f" give, ties and huge values included.
TEST(NoteNamesTest, RealTextsMatchPrintf) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The fixed seed gives the same values on each run, so a mismatch can be repeated.
    std::mt19937_64 rng(5);
    std::vector<double> values = {0.0,    -0.0, 0.005, 0.015,  0.125,        2.675,     1e-300,
                                  99.995, 44.1, 1e22,  -1e308, std::nan(""), kInfinity, -kInfinity};
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns read as doubles reach tiny, huge and non-finite values that a plain
        // numeric range would hardly touch.
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        // Steps of 0.001 from -1000 to 999.999 give many values at or close to a rounding tie in
        // the second decimal.
        values.push_back(static_cast<double>(rng() % 2000000) / 1000.0 - 1000.0);
    }
    for (double v : values) {
        for (int digits : {1, 2}) {
            char want[512];
            std::snprintf(want, sizeof want, digits == 1 ? "%.1f" : "%.2f", v);
            ASSERT_EQ(FormatReal(v, digits), want) << v;
        }
    }
}

TEST(NoteNamesTest, RoundHalfAwayFromZero) {
    // Finite values beyond 64 bits stop at the nearest limit, while NaN and infinity become 0.
    const struct {
        double in;
        int64_t out;
    } cases[] = {{0.5, 1},    {1.49, 1},         {-0.5, -1},         {-1.5, -2}, {0.0, 0},
                 {42.67, 43}, {1e30, INT64_MAX}, {-1e30, INT64_MIN}, {NAN, 0},   {INFINITY, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfAway(c.in), c.out) << c.in;
}

TEST(NoteNamesTest, ReadsNumbersLikeAtoi) {
    // Reading skips leading white space, takes one sign and stops at the first character that is
    // no digit. Without digits the result is 0, and numbers too large for an int stop at its
    // limits.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", 0},
                 {"  42", 42},
                 {"+7", 7},
                 {"-3x", -3},
                 {"x3", 0},
                 {"007", 7},
                 {"12 34", 12},
                 {"- 5", 0},
                 {"\t\n9", 9},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN},
                 {"-2147483648", INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ValueRulesTest, ValidateNumericFields) {
    const struct {
        const char* text;
        int min, max;
        const char* result;
        bool written;
    } cases[] = {
        {"200", 0, 127, "127", true}, {"", 0, 127, "0", true},     {"007", 0, 127, "7", true},
        {"60", 0, 127, "60", false},  {"+60", 0, 127, "60", true}, {"-5", 0, 127, "0", true},
        {"", 1, 24, "1", true},       {"0", 1, 24, "1", true},     {"25", 1, 24, "24", true},
        {"1x", 1, 24, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // bWritten tells whether the text had to change, not just the value: "+60" is in range but
        // comes back as "60" and counts as written. An empty text reads as 0 and is then raised to
        // the minimum, so it gives "1" for 1 to 24.
        ValidateResult r = Validate(c.text, c.min, c.max, true);
        EXPECT_EQ(r.text, c.result);
        EXPECT_EQ(r.bWritten, c.written);
    }
    ValidateResult free = Validate("Kick 01", 0, 127, false);
    EXPECT_EQ(free.text, "Kick 01");
    EXPECT_FALSE(free.bWritten);
}

TEST(ValueRulesTest, StepsClampOnlyTowardTheirDirection) {
    EXPECT_EQ(StepUp("127", 127), "127");
    EXPECT_EQ(StepUp("60", 127), "61");
    EXPECT_EQ(StepUp("-9", 127), "-8"); // the lower bound is Validate's job
    EXPECT_EQ(StepDown("0", 0), "0");
    EXPECT_EQ(StepDown("", 1), "1");
    EXPECT_EQ(StepDown("24", 1), "23");
    // The text already reads as INT_MAX, so the step must stop there rather than add one and
    // overflow.
    EXPECT_EQ(StepUp("99999999999", INT_MAX), FormatInt(INT_MAX));
    EXPECT_EQ(StepDown("-99999999999", INT_MIN), FormatInt(INT_MIN));
}

TEST(FileNamesTest, NameFromPath) {
    // The name is what follows the last separator, less four characters whatever they are. That is
    // why "Snare.aiff" keeps its point and "A.wv" leaves nothing.
    const struct {
        const char* path;
        bool windows;
        const char* name;
    } cases[] = {
        {"C:\\Sounds\\Kick.wav", true, "Kick"},
        {"C:/Sounds/Kick.wav", true, "Kick"},
        {"Kick.wav", true, "Kick"},
        {"A.wv", true, ""},
        {"/home/u/Sounds/Kick.wav", false, "Kick"},
        {"/home/u/Back\\slash.WAV", false, "Back\\slash"}, // a backslash is part of a Linux file name
        {"/home/u/Snare.aiff", false, "Snare."},
        {"/home/u/.wav", false, ""},
        {"/home/u/", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SampleNameFromPath(c.path, c.windows), c.name) << c.path;
#ifndef _WIN32
    EXPECT_EQ(SampleNameFromPath("/a\\b/c\\Kick.wav"), "c\\Kick");
#endif
}

} // namespace
