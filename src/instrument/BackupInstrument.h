#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One received sample: the WAV file written, the name the sampler gave it and its number there.
struct BackupSample {
    std::string m_strPath;
    std::string m_strName;
    uint32_t m_nNumber = 0;
};

// "backup" for the folder /x/backup (the folder's own name for "." too): the name of its instrument file.
std::string BackupInstrumentPath(const std::string& folder);

// Writes an SFZ instrument beside received WAV files, one region per sample in the sampler's order (so
// that sending the kit back keeps the numbers): root key, fine tune and loop from each file, the key
// ranges of the distinct root keys laid out as Auto Map lays them out (the sampler's own ranges cannot be
// read over SMDI, and the file says so). Samples sharing a root share its keys and split the velocities,
// so that a player plays one of them at a time; `note` says so. An existing file is replaced only with
// `replace`. false with a sentence in `error`.
bool WriteBackupInstrument(const std::vector<BackupSample>& samples, const std::string& sfzPath, bool replace,
                           std::string& note, std::string& error);
