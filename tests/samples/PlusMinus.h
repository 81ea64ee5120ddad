#pragma once

#include <string>

// "±" in UTF-8: what the list writes before a tuning or a step of zero.
inline const std::string kPm = "\xC2\xB1";
