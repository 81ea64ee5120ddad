/*
 * Opens the registry store under one of two keys, picked by emulated, and gives its Location()
 * back as the text for messages.
 */
#include "cli/CliSettingsStore.h"
#include "settings/CWindowsRegistrySettingsStore.h"

std::unique_ptr<ISettingsStore> OpenCliSettingsStore(bool emulated, std::string& location) {
    auto store = std::make_unique<CWindowsRegistrySettingsStore>(emulated ? kRegistryEmulatedSettingsKey
                                                                          : kRegistrySettingsKey);
    location = store->Location();
    return store;
}
