#include "samples/FileNames.h"

// A Windows path may separate its folders with either slash.
std::string SampleNameFromPath(const std::string& path) {
    return SampleNameFromPath(path, true);
}
