/*
 * Opens the INI settings store, on the emulated sampler's file name if asked, and reports the
 * chosen store's file name through location.
 */
#include "cli/CliSettingsStore.h"

#include "detect/IniSettingsStore.h"

std::unique_ptr<ISettingsStore> OpenCliSettingsStore(bool emulated, std::string& location) {
    // The desktop program's own file, without Qt.
    auto store = emulated ? std::make_unique<IniSettingsStore>(IniSettingsStore::EmulatedFileName())
                          : std::make_unique<IniSettingsStore>();
    location = store->FileName();
    return store;
}
