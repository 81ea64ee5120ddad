#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "emulator/EmulatedSample.h"

class CMemoryFolderLock;
class CMemoryFolderWriter;
class CEmulatedSampler;
struct MemoryFolderReport;

// The emulated sampler's memory kept in a folder between runs: DIR/manifest.json names one WAV file per
// sample, with the header's fields, the frames and channels of the file, its size and its checksum:
//   {"samples": [{"number", "name", "bits", "channels", "period", "length", "frames", "loop_start",
//                 "loop_end", "loop_control", "pitch", "fraction", "file", "bytes", "checksum"}, ...]}
// The manifest holds what a listing needs; a sample's file is read (and its checksum checked) only when
// its audio is asked for. A save is a database's: a changed sample's file is written under a new name
// that no file holds (so a name never comes to hold other audio), flushed to the disk and renamed; then
// the manifest the same way; only then go the files that the old manifest named and the new one does
// not. A kill at any point leaves the folder as it was before the save or as after it. Files the folder
// did not write are never removed or replaced.
class CSampleMemoryFolder {
  public:
    explicit CSampleMemoryFolder(std::string dir);
    ~CSampleMemoryFolder();
    CSampleMemoryFolder(const CSampleMemoryFolder&) = delete;
    CSampleMemoryFolder& operator=(const CSampleMemoryFolder&) = delete;

    // Creates the folder when missing and takes its lock for this object's life (see CMemoryFolderLock).
    bool Lock(bool wait, const std::function<void(long pid)>& waiting, const std::function<bool()>& stop,
              std::string& error);

    enum class Read {
        Everything, // every file is read and checked now: samples hold their words
        Manifest,   // only the manifest (and the files' sizes): words are read when first asked for
    };
    // What the folder holds (nothing when it has no manifest yet). A damaged sample (its entry or file
    // is wrong: missing, another size, frame count, channel count or checksum) keeps its number: it
    // comes as a sample whose words cannot be read, and is described in Damaged(); its entry and file
    // stay in the folder until it is deleted or replaced. false with a sentence when the manifest itself
    // cannot be read.
    bool Load(std::vector<EmulatedSample>& samples, std::string& error, Read read = Read::Everything);
    // One sentence per damaged sample, also those found when their words were read later.
    std::vector<std::string> Damaged() const;
    // Files in the folder that it did not write (left alone), one name each.
    const std::vector<std::string>& Foreign() const { return m_foreign; }

    enum class Saved {
        Kept,          // the folder holds samples, on the disk
        KeptUnflushed, // it holds them, but the folder's flush to the disk failed (error says so)
        Failed,        // it holds what it held before (error says why)
    };
    // Keeps samples: what changed since the load or the last save is written, nothing else; nothing at
    // all when nothing changed. A damaged sample stays as it is while samples holds it as it came.
    Saved Save(const std::vector<EmulatedSample>& samples, std::string& error);

    const std::string& Dir() const { return m_dir; }
    // Whether this process holds the folder's lock.
    bool Locked() const { return m_lock != nullptr; }

  private:
    // What the folder holds for a number (as loaded or last saved).
    struct Entry {
        EmulatedSample header; // without words
        std::string json;      // the manifest entry as it stands
        std::string file;
        std::string checksum;
        bool wordsKnown = false; // wordsCrc is the CRC-32C of the words
        uint32_t wordsCrc = 0;
        std::shared_ptr<const IStoredWords> source; // what the loaded sample carries
        std::string damage;                         // empty when sound
    };
    bool Unchanged(const EmulatedSample& s, const Entry& e) const;
    void NoteForeignFiles();
    // The steps of a save.
    struct NewFile;
    struct SavePlan;
    struct FolderScan;
    bool PlanSave(const std::vector<EmulatedSample>& samples, SavePlan& plan, std::string& error) const;
    FolderScan ScanFolder(const std::filesystem::path& folder) const;
    static bool WriteNewFiles(CMemoryFolderWriter& writer, SavePlan& plan,
                              const std::set<std::string>& present, std::set<std::string>& named,
                              std::vector<std::string>& written, std::string& error);
    std::string ManifestText(const std::map<uint32_t, Entry>& next, std::set<std::string>& named) const;

    std::string m_dir;
    std::unique_ptr<CMemoryFolderLock> m_lock;
    std::shared_ptr<MemoryFolderReport> m_report;
    std::map<uint32_t, Entry> m_entries;
    std::vector<std::string> m_unnumbered; // entries whose number cannot be read: kept as they are
    std::set<std::string> m_named;         // the files the manifest on the disk names
    std::vector<std::string> m_foreign;
};

// The lock, the load (the manifest only), and the check that the emulated sampler has a number for every
// sample the folder holds (a sampler with fewer numbers would drop the others, and the save would erase
// them). Damaged samples and files the folder did not write are told through warn. false with a
// sentence in error.
bool OpenMemoryFolder(CSampleMemoryFolder& folder, CEmulatedSampler& sampler, bool wait,
                      const std::function<void(long pid)>& waiting, const std::function<bool()>& stop,
                      const std::function<void(const std::string&)>& warn, std::string& error);

// The sentence for a save that kept the samples but could not flush the folder.
std::string MemoryFolderUnflushedText(const std::string& why);

// Strict forms for tools and tests: Load that fails on the first damaged sample; Save of a folder
// loaded just before.
bool LoadSampleDump(const std::string& dir, std::vector<EmulatedSample>& samples, std::string& error);
bool SaveSampleMemory(const std::vector<EmulatedSample>& samples, const std::string& dir, std::string& error);

// For the kill test: the save ends the process (exit status 86) just before its step-th write, flush,
// rename or removal, as a kill would; with fail, that step fails instead, as a full disk would. 0 turns
// it off.
void SetMemoryFolderFaultPoint(int step, bool fail = false);
inline constexpr int kMemoryFolderFaultExit = 86;

// "the emulated sampler's memory folder DIR is in use by process N".
std::string MemoryFolderInUseText(const std::string& folder, long pid);
