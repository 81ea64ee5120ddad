/*
 * Returns USERPROFILE as it stands, or an empty string when it is unset.
 */
#include "base/HomeFolder.h"

#include <cstdlib>

std::string HomeFolder() {
    const char* home = std::getenv("USERPROFILE");
    return home != nullptr ? home : "";
}
