#pragma once

#include <string>

// The rules of a numeric value field, on its plain text, so an edit widget only wraps them.

// The value read from `text` plus 1, not above `max`, as "%d".
std::string StepUp(const std::string& text, int max);
// The value read from `text` minus 1, not below `min`, as "%d".
std::string StepDown(const std::string& text, int min);

struct ValidateResult {
    std::string text;      // what the field holds afterwards
    bool bWritten = false; // true when the text was replaced (the field's change notification fires)
};

// Not numeric: the text unchanged. Numeric: the canonical "%d" of the value read, held to [min, max];
// a text already canonical and inside the range is left unwritten.
ValidateResult Validate(const std::string& text, int min, int max, bool numeric);
