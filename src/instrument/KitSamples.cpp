#include "instrument/KitSamples.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>

#include "base/DurableFile.h"
#include "base/Utf8Path.h"
#include "samples/CWaveFile.h"
#include "samples/WaveWriter.h"

namespace fs = std::filesystem;

namespace {

// A file name that every file system and every SFZ player takes: letters, digits and a few signs.
std::string FileNamePart(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out += std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '(' || c == ')' || c == '#'
                   ? char(c)
                   : '_';
    const size_t begin = out.find_first_not_of(' ');
    const size_t end = out.find_last_not_of(' ');
    return begin == std::string::npos ? "sample" : out.substr(begin, end - begin + 1);
}

// The cache file's audio written again through our WAV writer, into a temporary name first.
bool CopyAudio(const std::string& from, const std::string& to, const std::string& name, std::string& error) {
    CWaveFile wave;
    if (const uint8_t result = wave.Open(from); result != 0) {
        error = "the sample " + from + " cannot be read (" + CWaveFile::ResultText(result) + ")";
        return false;
    }
    if (wave.BitsPerSample() != 16) {
        error = "the sample " + from + " is no 16-bit file";
        return false;
    }
    const std::string temp = to + ".tmp-" + std::to_string(std::random_device{}());
    CWaveWriter writer;
    if (!writer.Open(temp, wave.SampleRate(), wave.Channels(), true)) {
        error = "cannot write " + temp + " (" + writer.Error() + ")";
        return false;
    }
    WaveFacts facts;
    facts.m_bSmpl = false; // the SFZ file gives pitch and loop
    facts.m_strName = name;
    std::error_code ec;
    if (!writer.WriteBytes(wave.m_pCursor, wave.DataSize()) || !writer.Finish(facts)) {
        error = "cannot write " + temp + " (" + writer.Error() + ")";
        writer.Close();
        fs::remove(PathFromUtf8(temp), ec);
        return false;
    }
    fs::rename(PathFromUtf8(temp), PathFromUtf8(to), ec);
    if (ec) {
        error = "cannot name " + to + " (" + ec.message() + ")";
        fs::remove(PathFromUtf8(temp), ec);
        return false;
    }
    return true;
}

} // namespace

bool IsCacheMadeFile(const std::string& path) {
    const std::string name = Utf8FromPath(PathFromUtf8(path).filename());
    if (name.size() != 36 || name.compare(32, 4, ".wav") != 0) return false;
    return std::all_of(name.begin(), name.begin() + 32,
                       [](unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
}

std::string KitSamplesFolder(const std::string& sfzPath) {
    const fs::path sfz = PathFromUtf8(sfzPath);
    return Utf8FromPath(sfz.parent_path() /
                        PathFromUtf8(FileNamePart(Utf8FromPath(sfz.stem())) + "_samples"));
}

bool StandAloneEntries(const std::list<SampleEntry>& entries, const std::string& sfzPath,
                       std::list<SampleEntry>& out, std::string& error) {
    out = entries;
    const std::string folder = KitSamplesFolder(sfzPath);
    bool wrote = false;
    for (SampleEntry& e : out) {
        const bool sourceFromCache = IsCacheMadeFile(e.m_strPath);
        if (!sourceFromCache && !(e.IsConverted() && IsCacheMadeFile(e.SendPath()))) continue;
        std::error_code ec;
        if (!wrote) {
            fs::create_directories(PathFromUtf8(folder), ec);
            if (!fs::is_directory(PathFromUtf8(folder), ec)) {
                error = "cannot make the folder " + folder + " for the kit's samples";
                return false;
            }
        }
        // The cache's key names one content: the same sample saved again is the same file.
        const std::string key = Utf8FromPath(PathFromUtf8(e.SendPath()).stem()).substr(0, 8);
        const std::string copy =
            Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(FileNamePart(e.m_strName) + " " + key + ".wav"));
        if (!fs::is_regular_file(PathFromUtf8(copy), ec) &&
            !CopyAudio(e.SendPath(), copy, e.m_strName, error))
            return false;
        wrote = true;
        if (sourceFromCache) {
            // Nothing outside the cache to convert again from: the copy is the sample.
            e.m_strPath = copy;
            e.m_strSendPath.clear();
        } else {
            e.m_strSendPath = copy;
        }
    }
    if (wrote && !FlushFolderToDisk(folder)) {
        error = "cannot put the folder " + folder + " on the disk";
        return false;
    }
    return true;
}
