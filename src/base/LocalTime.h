#pragma once

#include <ctime>

// The local calendar time of a moment, safe on any thread (std::localtime shares one buffer); all zero
// when the system cannot tell it.
std::tm LocalTime(std::time_t moment);
