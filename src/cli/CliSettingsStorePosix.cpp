/*
 * Builds an INI store, default-constructed for the real sampler or on EmulatedFileName() for the
 * emulated one, and puts its FileName() into location.
 */
#include "cli/CliSettingsStore.h"

#include "settings/CIniSettingsStore.h"

std::unique_ptr<ISettingsStore> OpenCliSettingsStore(bool emulated, std::string& location) {
    // The desktop program's own file, without Qt.
    auto store = emulated ? std::make_unique<CIniSettingsStore>(CIniSettingsStore::EmulatedFileName())
                          : std::make_unique<CIniSettingsStore>();
    location = store->FileName();
    return store;
}
