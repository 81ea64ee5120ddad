#pragma once

#include <string>
#include <vector>

// The extensions of the audio files the intake takes when files are converted on the way in, lower case
// with the dot (".wav", ".flac", ...).
const std::vector<std::string>& ConvertibleExtensions();

// The name ends in one of ConvertibleExtensions(), in any letter case.
bool IsConvertibleFileName(const std::string& name);
