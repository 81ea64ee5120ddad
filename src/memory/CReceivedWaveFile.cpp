#include "memory/CReceivedWaveFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/DurableFile.h"
#include "base/Utf8Path.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

enum class NameState { Free, File, Other, TooLong, Unknown };

// What stands at a name; a link counts as a file (the rename replaces the link, never its target).
NameState LookAt(const std::string& path, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(PathFromUtf8(path), ec);
    if (status.type() == std::filesystem::file_type::not_found) return NameState::Free;
    if (ec) {
        why = ec.message();
        // A file system that takes shorter names than most: that name's problem only.
        return ec == std::errc::filename_too_long ? NameState::TooLong : NameState::Unknown;
    }
    if (status.type() == std::filesystem::file_type::regular ||
        status.type() == std::filesystem::file_type::symlink)
        return NameState::File;
    return NameState::Other;
}

// A temporary file of ours: a plain file that is empty or begins as our files do.
bool LooksLikeOurTemp(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::regular) return false;
    std::FILE* file = OpenUtf8File(Utf8FromPath(path), "rb");
    if (file == nullptr) return false;
    char head[4] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == 0 || (got == 4 && std::memcmp(head, "RIFF", 4) == 0);
}

// What a killed receive left for this name: our temporary name, and the ".NAME.part-XXXXXXXX" of
// earlier versions.
void RemoveStaleTemps(const std::filesystem::path& folder, const std::string& finalName) {
    std::error_code ec;
    const std::filesystem::path temp = folder / PathFromUtf8(ReceivedTempName(finalName));
    if (LooksLikeOurTemp(temp)) std::filesystem::remove(temp, ec);
    const std::string old = "." + finalName + ".part-";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = Utf8FromPath(entry.path().filename());
        if (name.size() != old.size() + 8 || name.compare(0, old.size(), old) != 0) continue;
        if (name.find_first_not_of("0123456789abcdef", old.size()) != std::string::npos) continue;
        std::error_code removed;
        if (LooksLikeOurTemp(entry.path())) std::filesystem::remove(entry.path(), removed);
    }
}

std::string ExistsText(const std::string& path) {
    return path + " exists already and was left as it is";
}

constexpr uint32_t kSmplLooped = 36 + 24;
constexpr uint32_t kSmplUnlooped = 36;

bool Looped(const SmdiSampleHeader& h) {
    return h.loopControl == 0;
}

} // namespace

std::string ReceivedFileName(uint32_t number, const std::string& sampleName) {
    std::string safe;
    for (unsigned char c : sampleName) {
        if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr)
            safe += '_';
        else
            safe += char(c);
    }
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' '))
        safe.pop_back();
    while (!safe.empty() && safe.front() == ' ')
        safe.erase(safe.begin());
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03u", unsigned(number));
    const size_t room = kReceivedNameMax - std::strlen(prefix) - 1 - 4; // "NNN " and ".wav"
    if (safe.size() > room) {
        safe.resize(room);
        // Whole characters only: drop a cut multi-byte sequence.
        size_t keep = safe.size();
        while (keep > 0 && (uint8_t(safe[keep - 1]) & 0xC0) == 0x80)
            --keep;
        if (keep > 0 && uint8_t(safe[keep - 1]) >= 0xC0) {
            const uint8_t lead = uint8_t(safe[keep - 1]);
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (safe.size() - (keep - 1) < length) safe.resize(keep - 1);
        }
        while (!safe.empty() && (safe.back() == '.' || safe.back() == ' '))
            safe.pop_back();
    }
    return safe.empty() ? std::string(prefix) + ".wav" : std::string(prefix) + " " + safe + ".wav";
}

std::string ReceivedTempName(const std::string& finalName) {
    std::string base = finalName;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".wav") == 0) base.resize(base.size() - 4);
    return "." + base + ".~";
}

void SmplPitch(uint8_t rootKey, int16_t cents, uint32_t& unityNote, uint32_t& pitchFraction) {
    int64_t total = int64_t(rootKey) * 100 + cents;
    if (total < 0) total = 0;
    if (total > 127 * 100 + 99) total = 127 * 100 + 99;
    unityNote = uint32_t(total / 100);
    pitchFraction = uint32_t(((uint64_t(total % 100) << 32) + 99) / 100);
}

CReceivedWaveFile::~CReceivedWaveFile() {
    Discard();
}

void CReceivedWaveFile::Discard() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(m_tempPath), ec);
        m_tempPath.clear();
    }
}

WaveFileError CReceivedWaveFile::Write(const void* data, size_t size, std::string& error) {
    if (size != 0 && std::fwrite(data, 1, size, m_file) != size) {
        error = "cannot write " + m_tempPath + ": " + std::strerror(errno) +
                " (is the disk full?); nothing was kept";
        Discard();
        return WaveFileError::Write;
    }
    return WaveFileError::None;
}

WaveFileError CReceivedWaveFile::Create(const std::string& path, const SmdiSampleHeader& header,
                                        bool overwrite, std::string& error) {
    Discard();
    // A file size limit (ulimit -f) must end the write with an error, not the program with a signal.
    KeepRunningPastFileSizeLimit();
    m_path = path;
    m_overwrite = overwrite;
    m_header = header;
    m_dataBytes = uint64_t(header.length) * header.channels * 2;
    m_writtenBytes = 0;
    m_haveHigh = false;
    const uint64_t smpl = 8 + (Looped(header) ? kSmplLooped : kSmplUnlooped);
    if (4 + 24 + 8 + m_dataBytes + smpl > 0xFFFFFFFFull) {
        error = "the sample is too long for a WAV file (" + std::to_string(m_dataBytes) + " bytes)";
        return WaveFileError::TooLong;
    }
    std::string why;
    switch (LookAt(path, why)) {
    case NameState::Free:
        break;
    case NameState::File:
        if (overwrite) break;
        error = ExistsText(path);
        return WaveFileError::Exists;
    case NameState::Other:
        error = path + " is a folder or another thing that is not a file, and was left as it is";
        return WaveFileError::NotAFile;
    case NameState::TooLong:
        error = "the file system of the folder takes no name as long as " + path;
        return WaveFileError::NameTooLong;
    case NameState::Unknown:
        error = "cannot look at " + path + ": " + why;
        return WaveFileError::Folder;
    }
    const std::filesystem::path target = PathFromUtf8(path);
    const std::string finalName = Utf8FromPath(target.filename());
    RemoveStaleTemps(target.parent_path(), finalName);
    const std::string temp = Utf8FromPath(target.parent_path() / PathFromUtf8(ReceivedTempName(finalName)));
    // "x": never through an existing file or a link someone left in the folder.
    m_file = OpenUtf8File(temp, "wbx");
    if (m_file == nullptr) {
        error = "cannot write into the folder " + Utf8FromPath(target.parent_path()) + ": " +
                std::strerror(errno);
        return WaveFileError::Folder;
    }
    m_tempPath = temp;
    const uint32_t rate = header.Rate();
    const uint32_t channels = header.channels;
    std::vector<uint8_t> head;
    PutId(head, "RIFF");
    Put32(head, uint32_t(4 + 24 + 8 + m_dataBytes + smpl));
    PutId(head, "WAVE");
    PutId(head, "fmt ");
    Put32(head, 16);
    Put16(head, 1); // PCM
    Put16(head, channels);
    Put32(head, rate);
    Put32(head, rate * channels * 2);
    Put16(head, channels * 2);
    Put16(head, 16);
    PutId(head, "data");
    Put32(head, uint32_t(m_dataBytes));
    return Write(head.data(), head.size(), error);
}

WaveFileError CReceivedWaveFile::Append(const uint8_t* bytes, uint32_t count, std::string& error) {
    if (m_file == nullptr) {
        error = "the file is not open";
        return WaveFileError::Write;
    }
    if (count > m_dataBytes - m_writtenBytes) {
        error = "more data than the sample's header announced";
        Discard();
        return WaveFileError::Incomplete;
    }
    // Big-endian words off the wire, little-endian words in the file.
    m_buffer.clear();
    m_buffer.reserve(count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        if (!m_haveHigh) {
            m_high = bytes[i];
            m_haveHigh = true;
        } else {
            m_buffer.push_back(bytes[i]);
            m_buffer.push_back(m_high);
            m_haveHigh = false;
        }
    }
    m_writtenBytes += count;
    return Write(m_buffer.data(), m_buffer.size(), error);
}

WaveFileError CReceivedWaveFile::Commit(std::string& error) {
    if (m_file == nullptr) {
        error = "the file is not open";
        return WaveFileError::Write;
    }
    if (m_writtenBytes != m_dataBytes) {
        error = "the sample arrived incomplete";
        Discard();
        return WaveFileError::Incomplete;
    }
    const bool looped = Looped(m_header);
    std::vector<uint8_t> smpl;
    PutId(smpl, "smpl");
    Put32(smpl, looped ? kSmplLooped : kSmplUnlooped);
    uint32_t note = 0, fraction = 0;
    SmplPitch(m_header.rootKey, m_header.fineCents, note, fraction);
    Put32(smpl, 0); // manufacturer
    Put32(smpl, 0); // product
    Put32(smpl, m_header.periodNs);
    Put32(smpl, note);
    Put32(smpl, fraction);
    Put32(smpl, 0); // SMPTE format
    Put32(smpl, 0); // SMPTE offset
    Put32(smpl, looped ? 1 : 0);
    Put32(smpl, 0); // sampler data
    if (looped) {
        Put32(smpl, 0); // cue point id
        Put32(smpl, 0); // forward
        Put32(smpl, m_header.loopStart);
        Put32(smpl, m_header.loopEnd);
        Put32(smpl, 0);
        Put32(smpl, 0); // play for ever
    }
    if (WaveFileError e = Write(smpl.data(), smpl.size(), error); e != WaveFileError::None) return e;
    // On the disk before it takes its name: a power cut leaves the whole file or none.
    const bool flushed = std::fflush(m_file) == 0 && FlushToDisk(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!flushed || !closed) {
        error = "cannot write " + m_tempPath + ": " + std::strerror(errno) + " (is the disk full?)";
        Discard();
        return WaveFileError::Write;
    }
    std::string why;
    if (m_overwrite) {
        // Something that is no file may have appeared meanwhile: it is never replaced.
        if (LookAt(m_path, why) == NameState::Other) {
            error = m_path + " is a folder or another thing that is not a file, and was left as it is";
            Discard();
            return WaveFileError::NotAFile;
        }
        std::error_code ec;
        std::filesystem::rename(PathFromUtf8(m_tempPath), PathFromUtf8(m_path), ec);
        if (ec) {
            error = "cannot name the file " + m_path + ": " + ec.message();
            Discard();
            return WaveFileError::Write;
        }
    } else {
        // A file that appeared while the sample arrived is not replaced either.
        switch (RenameWithoutReplacing(m_tempPath, m_path, why)) {
        case RenameOutcome::Done:
            break;
        case RenameOutcome::TargetExists:
            error = ExistsText(m_path);
            Discard();
            return LookAt(m_path, why) == NameState::Other ? WaveFileError::NotAFile : WaveFileError::Exists;
        case RenameOutcome::Failed:
            error = "cannot name the file " + m_path + ": " + why;
            Discard();
            return WaveFileError::Write;
        }
    }
    m_tempPath.clear();
    const std::filesystem::path folder = PathFromUtf8(m_path).parent_path();
    FlushFolderToDisk(folder.empty() ? std::string(".") : Utf8FromPath(folder));
    return WaveFileError::None;
}
