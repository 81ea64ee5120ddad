/*
 * Passes false, so only '/' splits a path here.
 */
#include "samples/FileNames.h"

std::string SampleNameFromPath(const std::string& path) {
    return SampleNameFromPath(path, false);
}
