// A settings file as a user may have left it (the input up to the first 0xFF byte), then a value written
// into it (the rest), saved and read again: the value must come back as written, and every other key as
// it was read before. A file that runs one line into the next would lose the value, or the keys after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FuzzFolder.h"
#include "settings/CIniSettingsStore.h"

namespace {

const std::string& SettingsPath() {
    static const FuzzFolder folder("settings_fuzz");
    static const std::string path = folder.dir + "/settings.ini";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    const auto* split = static_cast<const char*>(std::memchr(text, 0xFF, size));
    const size_t fileSize = split != nullptr ? size_t(split - text) : size;
    const std::string file(text, fileSize);
    const std::string value = fileSize < size ? std::string(text + fileSize + 1, size - fileSize - 1) : "x";

    const std::string& path = SettingsPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file;
    }
    std::map<std::pair<std::string, std::string>, std::string> before;
    {
        CIniSettingsStore store(path);
        before = store.ReadAll();
        store.WriteValue("Settings", "Device", value);
        store.WriteValue("Settings", "TimeStamp", "Yamaha A3000\nSCSI: 0:0:5:0");
        store.WriteValue("Fuzz", "Key", value);
        std::string error;
        if (!store.Sync(error)) {
            std::fprintf(stderr, "not saved: %s\n", error.c_str());
            std::abort();
        }
    }
    before[{"Settings", "Device"}] = value;
    before[{"Settings", "TimeStamp"}] = "Yamaha A3000\nSCSI: 0:0:5:0";
    before[{"Fuzz", "Key"}] = value;
    const auto after = CIniSettingsStore(path).ReadAll();
    if (after != before) {
        for (const auto& [key, v] : before) {
            auto it = after.find(key);
            if (it == after.end() || it->second != v)
                std::fprintf(stderr, "[%s] %s: %s\n", key.first.c_str(), key.second.c_str(),
                             it == after.end() ? "gone" : "changed");
        }
        std::abort();
    }
    ::unlink(path.c_str());
    return 0;
}
