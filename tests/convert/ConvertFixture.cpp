/*
 * Counts cache folder entries whose name contains the given text; a folder that cannot be opened
 * gives 0.
 */
#include "ConvertFixture.h"

#include <filesystem>

size_t ConvertFixture::CacheFiles(const std::string& part) const {
    std::error_code ec;
    size_t n = 0;
    for (std::filesystem::directory_iterator it(dir.File("cache"), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().filename().string().find(part) != std::string::npos) ++n;
    return n;
}
