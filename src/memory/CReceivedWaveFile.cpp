#include "memory/CReceivedWaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/DurableFile.h"
#include "base/Utf8Path.h"

namespace {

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

// What a killed receive left for this name (unlocked files of ours only): our temporary names, and the
// ".NAME.~" and ".NAME.part-XXXXXXXX" of earlier versions.
void RemoveStaleTemps(const std::filesystem::path& folder, const std::string& finalName) {
    auto removeIfStale = [](const std::filesystem::path& path) {
        if (LooksLikeOurTemp(path)) CReceivedWaveFileLock::RemoveIfUnlocked(Utf8FromPath(path));
    };
    for (unsigned slot = 1; slot <= kReceivedTempSlots; ++slot)
        removeIfStale(folder / PathFromUtf8(ReceivedTempName(finalName, slot)));
    std::string earlier = ReceivedTempName(finalName);
    earlier.pop_back();
    removeIfStale(folder / PathFromUtf8(earlier));
    std::error_code ec;
    const std::string old = "." + finalName + ".part-";
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = Utf8FromPath(entry.path().filename());
        if (name.size() != old.size() + 8 || name.compare(0, old.size(), old) != 0) continue;
        if (name.find_first_not_of("0123456789abcdef", old.size()) != std::string::npos) continue;
        removeIfStale(entry.path());
    }
}

std::string ExistsText(const std::string& path) {
    return path + " exists already and was left as it is";
}

std::string NotAFileText(const std::string& path) {
    return path + " is a folder or another thing that is not a file, and was left as it is";
}

bool Looped(const SmdiSampleHeader& h) {
    return h.loopControl == 0;
}

// The zero frames a send appends to a sample that is not looped over its whole length.
constexpr uint32_t kZeroTailFrames = 4;

// Root key, fine tune, loop and name of the sample as the file keeps them.
WaveFacts FactsOf(const SmdiSampleHeader& h) {
    WaveFacts facts;
    facts.m_nRootKey = h.rootKey;
    facts.m_dFineCents = h.fineCents;
    facts.m_bLoop = Looped(h);
    facts.m_loop = LoopPoints{h.loopStart, h.loopEnd};
    facts.m_nSamplePeriod = h.periodNs;
    facts.m_strName = h.name;
    return facts;
}

// A sample that ends in the zero tail a send appended, with its loop (if any) before it: the file
// leaves the tail out, since sending the file appends it again. A sampler that drops the last frames
// itself reports a loop end at the very end, and keeps its audio.
bool EndsInZeroTail(const SmdiSampleHeader& h) {
    if (h.length <= kZeroTailFrames) return false;
    const bool loopedWhole = Looped(h) && h.loopStart == 0 && uint64_t(h.loopEnd) + 1 >= h.length;
    return !loopedWhole && h.loopEnd <= h.length - kZeroTailFrames;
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

std::string ReceivedTempName(const std::string& finalName, unsigned slot) {
    std::string base = finalName;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".wav") == 0) base.resize(base.size() - 4);
    return "." + base + ".~" + std::to_string(slot % 10);
}

CReceivedWaveFile::~CReceivedWaveFile() {
    Discard();
}

void CReceivedWaveFile::Discard() {
    m_writer.Close();
    m_open = false;
    if (!m_tempPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(m_tempPath), ec);
        m_tempPath.clear();
    }
    m_lock.Release();
}

WaveFileError CReceivedWaveFile::Write(const uint8_t* data, size_t size, std::string& error) {
    if (!m_writer.WriteBytes(data, size)) {
        error =
            "cannot write " + m_tempPath + ": " + m_writer.Error() + " (is the disk full?); nothing was kept";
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
    m_tail.clear();
    m_tailBytes = EndsInZeroTail(header) ? size_t(kZeroTailFrames) * header.channels * 2 : 0;
    if (m_dataBytes > WaveMaxDataBytes(FactsOf(header))) {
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
        error = NotAFileText(path);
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
    // Exclusive: never through an existing file or a link someone left in the folder; a name another
    // receive holds is passed by.
    std::string why2 = "every temporary name for " + finalName + " is taken";
    for (unsigned slot = 1; slot <= kReceivedTempSlots; ++slot) {
        const std::string temp =
            Utf8FromPath(target.parent_path() / PathFromUtf8(ReceivedTempName(finalName, slot)));
        if (!m_writer.Open(temp, header.Rate(), header.channels, true)) {
            if (m_writer.ErrorNumber() == EEXIST) continue;
            why2 = m_writer.Error();
            break;
        }
        if (!m_lock.Lock(temp)) { // removed by another receive meanwhile: no longer ours
            m_writer.Close();
            continue;
        }
        m_open = true;
        m_tempPath = temp;
        return WaveFileError::None;
    }
    error = "cannot write into the folder " + Utf8FromPath(target.parent_path()) + ": " + why2;
    return WaveFileError::Folder;
}

WaveFileError CReceivedWaveFile::Append(const uint8_t* bytes, uint32_t count, std::string& error) {
    if (!m_open) {
        error = "the file is not open";
        return WaveFileError::Write;
    }
    if (count > m_dataBytes - m_writtenBytes) {
        error = "more data than the sample's header announced";
        Discard();
        return WaveFileError::Incomplete;
    }
    // Big-endian words off the wire, little-endian words in the file.
    m_buffer.resize(size_t(count) + 1);
    uint8_t* out = m_buffer.data();
    size_t n = 0;
    uint32_t i = 0;
    if (m_haveHigh && count > 0) {
        out[n++] = bytes[0];
        out[n++] = m_high;
        m_haveHigh = false;
        i = 1;
    }
    for (; i + 1 < count; i += 2) {
        out[n++] = bytes[i + 1];
        out[n++] = bytes[i];
    }
    if (i < count) {
        m_high = bytes[i];
        m_haveHigh = true;
    }
    m_writtenBytes += count;
    // The last frames wait until the end: they may be the zero tail that the file leaves out.
    const size_t held = m_tail.size();
    if (held + n <= m_tailBytes) {
        m_tail.insert(m_tail.end(), out, out + n);
        return WaveFileError::None;
    }
    const size_t ready = held + n - m_tailBytes; // bytes that can go now, the held ones first
    if (ready >= held) {
        if (held > 0) {
            if (WaveFileError e = Write(m_tail.data(), held, error); e != WaveFileError::None) return e;
        }
        if (WaveFileError e = Write(out, ready - held, error); e != WaveFileError::None) return e;
        m_tail.assign(out + (ready - held), out + n);
    } else {
        if (WaveFileError e = Write(m_tail.data(), ready, error); e != WaveFileError::None) return e;
        m_tail.erase(m_tail.begin(), m_tail.begin() + long(ready));
        m_tail.insert(m_tail.end(), out, out + n);
    }
    return WaveFileError::None;
}

WaveFileError CReceivedWaveFile::Commit(std::string& error) {
    if (!m_open) {
        error = "the file is not open";
        return WaveFileError::Write;
    }
    if (m_writtenBytes != m_dataBytes) {
        error = "the sample arrived incomplete";
        Discard();
        return WaveFileError::Incomplete;
    }
    const bool zeroTail = m_tail.size() == m_tailBytes &&
                          std::all_of(m_tail.begin(), m_tail.end(), [](uint8_t b) { return b == 0; });
    if (!zeroTail) {
        if (WaveFileError e = Write(m_tail.data(), m_tail.size(), error); e != WaveFileError::None) return e;
    }
    m_tail.clear();
    // Finish puts the file on the disk before it takes its name: a power cut leaves the whole file or none.
    const bool finished = m_writer.Finish(FactsOf(m_header));
    m_open = false;
    if (!finished) {
        error = "cannot write " + m_tempPath + ": " + m_writer.Error() + " (is the disk full?)";
        Discard();
        return WaveFileError::Write;
    }
    std::string why;
    if (m_overwrite) {
        // Something that is no file may have appeared meanwhile: it is never replaced.
        if (LookAt(m_path, why) == NameState::Other) {
            error = NotAFileText(m_path);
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
            error = LookAt(m_path, why) == NameState::Other ? NotAFileText(m_path) : ExistsText(m_path);
            Discard();
            return LookAt(m_path, why) == NameState::Other ? WaveFileError::NotAFile : WaveFileError::Exists;
        case RenameOutcome::Failed:
            error = "cannot name the file " + m_path + ": " + why;
            Discard();
            return WaveFileError::Write;
        }
    }
    m_tempPath.clear();
    m_lock.Release();
    const std::filesystem::path folder = PathFromUtf8(m_path).parent_path();
    FlushFolderToDisk(folder.empty() ? std::string(".") : Utf8FromPath(folder));
    return WaveFileError::None;
}
