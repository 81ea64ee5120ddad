#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/EmulatedSample.h"

class CMemoryFolderLock;
class CEmulatedSampler;

// The emulated sampler's memory kept in a folder between runs: DIR/manifest.json names one WAV file per
// sample, with the header's fields, the frames and channels of the file and a checksum of its bytes:
//   {"samples": [{"number", "name", "bits", "channels", "period", "length", "frames", "loop_start",
//                 "loop_end", "loop_control", "pitch", "fraction", "file", "checksum"}, ...]}
// A save is a database's: each sample file gets a name made from its contents (so a name never comes
// to hold other audio), is written under a temporary name, flushed to the disk and renamed; then the
// manifest the same way; only then are the files that no manifest names removed. A kill at any point
// leaves the folder as it was before the save or as after it.
class CSampleMemoryFolder {
  public:
    explicit CSampleMemoryFolder(std::string dir);
    ~CSampleMemoryFolder();
    CSampleMemoryFolder(const CSampleMemoryFolder&) = delete;
    CSampleMemoryFolder& operator=(const CSampleMemoryFolder&) = delete;

    // Creates the folder when missing and takes its lock for this object's life (see CMemoryFolderLock).
    bool Lock(bool wait, const std::function<void(long pid)>& waiting, const std::function<bool()>& stop,
              std::string& error);
    // What the folder holds (nothing when it has no manifest yet). A sample whose entry or file is wrong
    // (missing, another frame count or channel count, another checksum) is left out and described in
    // Damaged(); its entry and file stay in the folder. false with a sentence when the manifest itself
    // cannot be read.
    bool Load(std::vector<EmulatedSample>& samples, std::string& error);
    // One sentence per sample that Load left out.
    const std::vector<std::string>& Damaged() const { return m_damaged; }
    // Keeps samples (and the damaged entries whose number no sample now takes). Writes nothing when the
    // folder holds exactly that already. false with a sentence; the folder then holds what it held.
    bool Save(std::vector<EmulatedSample> samples, std::string& error);

    const std::string& Dir() const { return m_dir; }
    // Whether this process holds the folder's lock.
    bool Locked() const { return m_lock != nullptr; }

  private:
    struct KeptEntry {
        uint32_t number = 0; // 0: not readable, kept whatever comes
        std::string json;
    };

    std::string m_dir;
    std::unique_ptr<CMemoryFolderLock> m_lock;
    std::vector<std::string> m_damaged;
    std::vector<KeptEntry> m_kept;
};

// The lock, the load, and the check that the emulated sampler has a number for every sample the folder
// holds (a sampler with fewer numbers would drop the others, and the save would erase them). Damaged
// samples are left out and told through warn. false with a sentence in error.
bool OpenMemoryFolder(CSampleMemoryFolder& folder, CEmulatedSampler& sampler, bool wait,
                      const std::function<void(long pid)>& waiting, const std::function<bool()>& stop,
                      const std::function<void(const std::string&)>& warn, std::string& error);

// Strict forms for tools and tests: Load that fails on the first damaged sample; Save of a folder
// loaded just before.
bool LoadSampleDump(const std::string& dir, std::vector<EmulatedSample>& samples, std::string& error);
bool SaveSampleMemory(std::vector<EmulatedSample> samples, const std::string& dir, std::string& error);

// For the kill test: the save ends the process (exit status 86) just before its step-th write, flush,
// rename or removal, as a kill would; 0 turns it off.
void SetMemoryFolderFaultPoint(int step);
inline constexpr int kMemoryFolderFaultExit = 86;

// "the emulated sampler's memory folder DIR is in use by process N".
std::string MemoryFolderInUseText(const std::string& folder, long pid);
