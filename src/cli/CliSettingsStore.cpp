#include "cli/CliSettingsStore.h"

#include "detect/CMemorySettingsStore.h"
#if defined(KESTROVA_HAVE_QTSETTINGS)
#include "detect/QtSettingsStore.h"
#endif

std::unique_ptr<ISettingsStore> OpenCliSettingsStore(bool emulated, std::string& location) {
#if defined(KESTROVA_HAVE_QTSETTINGS)
    auto store = emulated ? std::make_unique<QtSettingsStore>(QtSettingsStore::EmulatedFileName())
                          : std::make_unique<QtSettingsStore>();
    location = store->FileName();
    return store;
#else
    (void)emulated;
    location.clear();
    return std::make_unique<CMemorySettingsStore>();
#endif
}
