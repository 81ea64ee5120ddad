#pragma once

#include <string>
#include <vector>

// One received sample: the WAV file written and the name the sampler gave it.
struct BackupSample {
    std::string m_strPath;
    std::string m_strName;
};

// "backup" for the folder /x/backup (the folder's own name for "." too): the name of its instrument file.
std::string BackupInstrumentPath(const std::string& folder);

// Writes an SFZ instrument beside received WAV files: root key, fine tune and loop from each file, the
// key ranges laid out as Auto Map lays them out (the sampler's own ranges cannot be read over SMDI, and
// the file says so). false with a sentence in `error`.
bool WriteBackupInstrument(const std::vector<BackupSample>& samples, const std::string& sfzPath,
                           std::string& error);
