#pragma once

#include <string>

// The one version text: --version and the version command print it.
inline std::string CliVersionText() {
    return std::string("kestrova-cli ") + KESTROVA_VERSION;
}
