#pragma once

#include <string>

// The sample name of a path: the text after the last separator (the whole path when there is none)
// with its last four characters dropped, whatever they are; four characters or fewer give "".
// On Windows both '\' and '/' separate folders; elsewhere only '/', and '\' is part of a file name.
std::string SampleNameFromPath(const std::string& path);
std::string SampleNameFromPath(const std::string& path, bool bWindowsSeparators);
