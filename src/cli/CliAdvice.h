#pragma once

#include <string>

#include "conversation/SamplerResult.h"

// What to do about a result, in the CLI's words; empty for None. again: the command to repeat, e.g.
// "send again" or "try again".
std::string CliAdviceText(SamplerAdvice advice, const std::string& again = "try again");
