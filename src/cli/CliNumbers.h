#pragma once

#include "memory/SampleNumberText.h"

inline constexpr size_t kMaxCliNumbers = kMaxSampleNumbers;
