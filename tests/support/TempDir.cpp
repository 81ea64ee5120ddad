#include "TempDir.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace kestrova::test {

TempDir::TempDir() {
    // create_directory fails on a name that exists, so two tests never share a folder.
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "kestrova-test-%08x", unsigned(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(base / name, ec)) {
            m_path = (base / name).generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace kestrova::test
