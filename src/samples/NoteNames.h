#pragma once

#include <cstdint>
#include <string>

// Key numbers are MIDI notes 0..127; key 60 is C3, sharps only.
// Fills `name` with the note name ("C#-2", "A3", "G8"); outside 0..127 with "?0" and returns false.
bool NoteName(int key, std::string& name);
// The name alone, "?0" outside the keyboard.
std::string NoteName(int key);

// C, D, E, F, G, A, B; false for any key outside 0..127.
bool IsWhiteKey(int key);

// "%d".
std::string FormatInt(long long value);
// "%.1f" for digits 1, "%.2f" for digits 2, "?" for any other selector.
std::string FormatReal(double value, int digits);

// Sign prefix of tuning values: the plus-minus sign for exactly zero, "+" above, "-" below.
inline constexpr const char* kPlusMinusSign = "\xC2\xB1"; // U+00B1 in UTF-8
// "%s%.2f" of the sign and the absolute value: "±0.00", "+12.50", "-3.20".
std::string SignedCentsText(double cents);
// "%s%.02d" of the sign and the absolute value: "±00", "+05", "-12", "+123".
std::string SignedStepsText(long long steps);

// Adds 0.5 to a positive value, subtracts 0.5 otherwise, then truncates toward zero.
// Not finite gives 0; values beyond the 64-bit range are held at its ends.
int64_t RoundHalfAway(double value);

// Reads a number as atoi does: leading white space, an optional sign, digits up to the first other
// character; no digits read as 0. Unlike atoi an overflow is held at the int range.
int ReadInt(const std::string& text);
