#include "samples/FileNames.h"

std::string SampleNameFromPath(const std::string& path, bool bWindowsSeparators) {
    size_t cut = path.find_last_of(bWindowsSeparators ? "\\/" : "/");
    std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    return file.size() <= 4 ? std::string() : file.substr(0, file.size() - 4);
}

std::string SampleNameFromPath(const std::string& path) {
#ifdef _WIN32
    return SampleNameFromPath(path, true);
#else
    return SampleNameFromPath(path, false);
#endif
}
