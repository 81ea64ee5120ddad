/*
 * localtime_r fills the caller's own struct, which is cleared again when the call fails.
 */
#include "base/LocalTime.h"

std::tm LocalTime(std::time_t moment) {
    std::tm result{};
    if (localtime_r(&moment, &result) == nullptr) result = std::tm{};
    return result;
}
