/*
 * Turns received WAV files into an SFZ instrument: each file is read back through a sample list of
 * its own, the list is laid out by Auto Map and then saved as SFZ.
 */
#include "instrument/BackupInstrument.h"

#include <filesystem>

#include "base/Utf8Path.h"
#include "instrument/SfzWriter.h"
#include "samples/AutoMap.h"
#include "samples/CSampleList.h"

namespace fs = std::filesystem;

std::string BackupInstrumentPath(const std::string& folder) {
    std::error_code ec;
    fs::path where = fs::weakly_canonical(fs::absolute(PathFromUtf8(folder), ec), ec);
    std::string name = Utf8FromPath(where.filename());
    // A root folder such as / has no last component, so its file becomes samples.sfz.
    if (name.empty() || name == "." || name == "..") name = "samples";
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name + ".sfz"));
}

bool WriteBackupInstrument(const std::vector<BackupSample>& samples, const std::string& sfzPath,
                           std::string& error) {
    CSampleList list;
    for (const BackupSample& sample : samples) {
        // AddFiles is judged by the list's growth: an unchanged size means the file was not taken,
        // and nothing is written.
        const size_t before = list.m_sampleList.size();
        list.AddFiles({sample.m_strPath});
        if (list.m_sampleList.size() == before) {
            error = "the received file " + sample.m_strPath + " cannot be read back; no instrument written";
            return false;
        }
        list.m_sampleList.back().m_strName = sample.m_strName;
    }
    OnAutoMap(list);
    return SaveSfz(
        list.m_sampleList, sfzPath, error,
        "Received from the sampler. Its key ranges cannot be read over SMDI: the ranges below are\n"
        "laid out as Auto Map lays them out, each key going to the nearest root key.");
}
