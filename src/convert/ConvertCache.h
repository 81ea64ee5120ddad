#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "convert/ConvertSettings.h"

// The folder of converted files, named by a hash of what they were made from, so that an unchanged file
// is converted once. Bounded: past the size limit the files used longest ago go first.
class CConvertCache {
  public:
    static constexpr uint64_t kDefaultLimitBytes = 2ull << 30;

    explicit CConvertCache(std::string folder = DefaultFolder(), uint64_t limitBytes = kDefaultLimitBytes);

    // $XDG_CACHE_HOME/Kestrova/converted, else ~/.cache/Kestrova/converted.
    static std::string DefaultFolder();
    const std::string& Folder() const { return m_strFolder; }

    // The name for a source with this path, size and time, converted with these settings.
    static std::string Key(const std::string& path, uint64_t size, int64_t mtime,
                           const ConvertSettings& settings);
    std::string PathFor(const std::string& key) const;

    // true when the converted file is there; marks it as just used.
    bool Lookup(const std::string& key, std::string& path);
    // Creates the folder; false with a text for a person when it cannot be.
    bool Prepare(std::string& error);
    // A name in the folder that no other conversion uses at the same time.
    std::string TempPath(const std::string& key);
    // Gives the finished temporary file its name. false with a text when it cannot be (the temporary file
    // is then removed).
    bool Commit(const std::string& temp, const std::string& key, std::string& path, std::string& error);
    // Removes the files used longest ago until the folder is within its limit. Files handed out by this
    // object are kept: the list may still send them.
    void Evict();
    void SetLimit(uint64_t limitBytes) { m_nLimit = limitBytes; }

  private:
    std::string m_strFolder;
    uint64_t m_nLimit;
    std::mutex m_mutex;
    std::set<std::string> m_handedOut;
    unsigned m_nTempCounter = 0;
};
