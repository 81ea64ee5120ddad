#pragma once

#include <memory>
#include <string>

#include "settings/ISettingsStore.h"

// The store of the remembered sampler for this platform: the desktop program's own settings (an INI file
// on Linux, the registry on Windows), or those of the emulated sampler beside them. location: where they
// live, for messages ("" when they are kept in memory only).
std::unique_ptr<ISettingsStore> OpenCliSettingsStore(bool emulated, std::string& location);
