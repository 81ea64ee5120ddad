#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "convert/ConversionReport.h"
#include "convert/ConvertSettings.h"
#include "convert/FileLock.h"

// What a converted file was made from: enough to tell a changed source from an unchanged one, even one
// rewritten with its size and modification time kept.
struct CacheSource {
    std::string m_strPath;
    uint64_t m_nSize = 0;
    int64_t m_nModified = 0;
    uint64_t m_nFileNumber = 0;
    int64_t m_nChanged = 0;
    uint64_t m_nContentHash = 0; // of the first and the last 64 KiB, or of the whole file
};

// The folder of converted files, named by a hash of what they were made from, so that an unchanged file
// is converted once. Bounded: past the size limit the files used longest ago go first. Every process
// holds a shared lock on the files it has handed out and an exclusive one on the files it is writing;
// eviction takes only files no one holds.
class CConvertCache {
  public:
    static constexpr uint64_t kDefaultLimitBytes = 2ull << 30;

    // Removes what killed conversions of any process left behind.
    explicit CConvertCache(std::string folder = DefaultFolder(), uint64_t limitBytes = kDefaultLimitBytes);

    // $XDG_CACHE_HOME/Kestrova/converted, else ~/.cache/Kestrova/converted.
    static std::string DefaultFolder();
    const std::string& Folder() const { return m_strFolder; }

    // The name for a source converted with these settings.
    static std::string Key(const CacheSource& source, const ConvertSettings& settings);
    // Hash of the first and the last 64 KiB of the file, or with `whole` of all of it (for a file system
    // without a change time, where only the content tells a rewritten file); false when it cannot be read.
    static bool ContentHash(const std::string& path, uint64_t& hash, bool whole = false);
    std::string PathFor(const std::string& key) const;

    // true when the converted file is there; marks it as just used, locks it and gives what its
    // conversion reported.
    bool Lookup(const std::string& key, std::string& path, ConversionWarnings* warnings = nullptr);
    // Creates the folder; false with a text for a person when it cannot be.
    bool Prepare(std::string& error);
    // A new, locked, empty file in the folder that no other conversion uses.
    std::string TempPath(const std::string& key);
    // Gives the finished temporary file its name and keeps what the conversion reported beside it.
    // false with a text when it cannot be (the temporary file is then removed).
    bool Commit(const std::string& temp, const std::string& key, const ConversionWarnings& warnings,
                std::string& path, std::string& error);
    // Removes a temporary file that is not to be kept (a failed or cancelled conversion).
    void Discard(const std::string& temp);
    // Removes the files used longest ago until the folder, temporary files included, is within its limit.
    // Files that any process holds are kept: a list may still send them.
    void Evict();
    void SetLimit(uint64_t limitBytes) { m_nLimit = limitBytes; }
    // Temporary files whose writer is gone, removed; what remains is being written by someone.
    void RemoveStaleTemporaries();

    // Locks held at most at once: each is an open file, and a long session hands out many files. Past it
    // the oldest lock goes; this cache's own eviction still keeps the file.
    static constexpr size_t kMaxHeldLocks = 256;

  private:
    void HandOut(const std::string& path, CFileLock lock);

    std::string m_strFolder;
    uint64_t m_nLimit;
    std::mutex m_mutex;
    std::set<std::string> m_handedOut;
    std::map<std::string, CFileLock> m_held;
    std::deque<std::string> m_heldOrder;
    std::map<std::string, CFileLock> m_writing;
    unsigned m_nTempCounter = 0;
};
