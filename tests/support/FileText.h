#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace kestrova::test {

// A file's whole content, byte for byte ("" when it cannot be read).
inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace kestrova::test
