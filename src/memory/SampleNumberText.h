#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sample numbers as a person types them: "3", "3-7", "1,4,9-12", each argument on its own or
// comma-separated. Duplicates go, the order of first mention stays. At most kMaxSampleNumbers in all.
inline constexpr size_t kMaxSampleNumbers = 65536;
bool ParseSampleNumbers(const std::vector<std::string>& args, std::vector<uint32_t>& numbers,
                        std::string& error);
