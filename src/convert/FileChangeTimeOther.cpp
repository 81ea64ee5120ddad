#include "convert/FileChangeTime.h"

bool FileSystemKeepsChangeTime(const std::string&) {
    // Without a way to ask, the whole content decides.
    return false;
}
