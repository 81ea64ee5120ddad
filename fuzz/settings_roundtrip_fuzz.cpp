// Writes an arbitrary value (and a group named from the input) into the INI store between two keys of
// ours, saves, reads the file again with a new store, and stops on any value that does not come back as
// it was written: an escape the reader takes another way would lose a value, or the key after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "settings/CIniSettingsStore.h"

namespace {

// One settings file per fuzzer process, in a folder of its own (the store removes stale temporaries there).
const std::string& SettingsPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova_settings_fuzz_XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr) std::abort();
        return dir + "/settings.ini";
    }();
    return path;
}

void Expect(const CIniSettingsStore& store, const std::string& section, const std::string& key,
            const std::string& value) {
    std::string read;
    if (!store.ReadValue(section, key, read) || read != value) {
        std::fprintf(stderr, "[%s] %s: wrote %zu bytes, read %s\n", section.c_str(), key.c_str(),
                     value.size(), store.ReadValue(section, key, read) ? "other bytes" : "nothing");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte says how many of the next bytes name the group (as printable ASCII); the rest is the
    // value.
    size_t nameLength = size > 0 ? data[0] % 17 : 0;
    if (nameLength + 1 > size) nameLength = size > 0 ? size - 1 : 0;
    std::string group;
    for (size_t i = 1; i <= nameLength; ++i)
        group += char(0x20 + data[i] % 0x5F);
    const size_t valueAt = size > 0 ? nameLength + 1 : 0;
    const std::string value(reinterpret_cast<const char*>(data) + valueAt, size - valueAt);

    const std::string& path = SettingsPath();
    ::unlink(path.c_str());
    {
        CIniSettingsStore store(path);
        store.WriteValue("Settings", "Before", "1");
        store.WriteValue("Settings", "Value", value);
        store.WriteValue("Settings", "After", "2");
        store.WriteValue(group, "Key", value);
        store.WriteValue("Last", "Path", "0");
        if (!store.Sync()) std::abort();
    }
    CIniSettingsStore again(path);
    Expect(again, "Settings", "Before", "1");
    Expect(again, "Settings", "Value", value);
    Expect(again, "Settings", "After", "2");
    Expect(again, group, "Key", value);
    Expect(again, "Last", "Path", "0");
    return 0;
}
