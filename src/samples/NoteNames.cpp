#include "samples/NoteNames.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {
const char* const kPitchClasses[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

const char* SignPrefix(int sign) {
    return sign == 0 ? kPlusMinusSign : (sign > 0 ? "+" : "-");
}
} // namespace

bool NoteName(int key, std::string& name) {
    if (key < 0 || key > 127) {
        name = "?0";
        return false;
    }
    // Key 61 gives 61 % 12 = 1 and 61 / 12 - 2 = 3, hence "C#3"; key 0 gives "C-2".
    name = std::string(kPitchClasses[key % 12]) + std::to_string(key / 12 - 2);
    return true;
}

std::string NoteName(int key) {
    std::string name;
    NoteName(key, name);
    return name;
}

bool IsWhiteKey(int key) {
    if (key < 0 || key > 127) return false;
    switch (key % 12) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 7:
    case 9:
    case 11:
        return true;
    default:
        return false;
    }
}

std::string FormatInt(long long value) {
    return std::to_string(value);
}

namespace {

// "%.1f" or "%.2f" of a value. std::to_chars gives the same correctly rounded digits as printf, several
// times quicker (a list of thousands of files formats four of these per row).
std::string FixedText(double value, int digits) {
    // Room for the longest finite double: 309 digits before the point, plus sign, point and two
    // decimals.
    char buf[512];
    if (std::isfinite(value)) {
        const auto [end, error] =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
        if (error == std::errc()) return std::string(buf, end);
    }
    // Infinities and NaN come here and print as printf words them.
    std::snprintf(buf, sizeof buf, digits == 1 ? "%.1f" : "%.2f", value);
    return buf;
}

} // namespace

std::string FormatReal(double value, int digits) {
    if (digits != 1 && digits != 2) return "?";
    return FixedText(value, digits);
}

std::string SignedCentsText(double cents) {
    // The sign of what is shown: -0.004 shows as the zero it rounds to, "±0.00".
    const std::string digits = FixedText(std::fabs(cents), 2);
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    const int sign = zero ? 0 : (cents > 0.0 ? 1 : -1);
    return std::string(SignPrefix(sign)) + digits;
}

std::string SignedStepsText(long long steps) {
    int sign = steps == 0 ? 0 : (steps > 0 ? 1 : -1);
    // The magnitude as unsigned, so the most negative value has one too.
    unsigned long long magnitude =
        steps < 0 ? 0ULL - static_cast<unsigned long long>(steps) : static_cast<unsigned long long>(steps);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.02llu", SignPrefix(sign), magnitude);
    return buf;
}

int64_t RoundHalfAway(double value) {
    if (!std::isfinite(value)) return 0;
    double r = value > 0.0 ? value + 0.5 : value - 0.5;
    // As a double this constant is 2^63, the first value too large for int64_t. Converting it
    // would be undefined, so the comparison includes equality.
    if (r >= 9223372036854775807.0) return INT64_MAX;
    if (r <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(r);
}

int ReadInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held one above INT_MAX, so that -2147483648 can still be read while a long run of digits
        // cannot overflow the long long.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
