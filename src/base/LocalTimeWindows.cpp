/*
 * localtime_s takes the result first and returns nonzero on failure, which gives the all-zero
 * time.
 */
#include "base/LocalTime.h"

std::tm LocalTime(std::time_t moment) {
    std::tm result{};
    if (localtime_s(&result, &moment) != 0) result = std::tm{};
    return result;
}
