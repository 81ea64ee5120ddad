#pragma once

#include <string>

#include "transfer/BatchCodes.h"

// What to do about a batch that stopped, in the CLI's words; empty for None.
std::string CliBatchAdviceText(BatchAdvice advice);
