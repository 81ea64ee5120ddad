/*
 * Steps and limits a number held as text: ReadInt parses it, the limits are applied, FormatInt
 * prints the result.
 */
#include "samples/ValueRules.h"

#include "samples/NoteNames.h"

std::string StepUp(const std::string& text, int max) {
    // Widened before adding, so the largest int steps to a value that max can still hold back.
    long long v = static_cast<long long>(ReadInt(text)) + 1;
    return FormatInt(v > max ? max : v);
}

std::string StepDown(const std::string& text, int min) {
    long long v = static_cast<long long>(ReadInt(text)) - 1;
    return FormatInt(v < min ? min : v);
}

ValidateResult Validate(const std::string& text, int min, int max, bool numeric) {
    if (!numeric) return {text, false};
    int v = ReadInt(text);
    int taken = v;
    if (v > max)
        taken = max;
    else if (v < min)
        taken = min;
    else if (text == FormatInt(v))
        return {text, false};
    return {FormatInt(taken), true};
}
