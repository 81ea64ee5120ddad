#include "memory/CReceivedWaveFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/ByteOrder.h"
#include "base/Utf8Path.h"

namespace {

void PutId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(PathFromUtf8(path), ec).type() !=
           std::filesystem::file_type::not_found;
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
    return safe.empty() ? std::string(prefix) + ".wav" : std::string(prefix) + " " + safe + ".wav";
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

bool CReceivedWaveFile::Write(const void* data, size_t size, std::string& error) {
    if (size != 0 && std::fwrite(data, 1, size, m_file) != size) {
        error = "cannot write " + m_tempPath + ": " + std::strerror(errno) +
                " (is the disk full?); nothing was kept";
        Discard();
        return false;
    }
    return true;
}

bool CReceivedWaveFile::Create(const std::string& path, const SmdiSampleHeader& header, bool overwrite,
                               std::string& error) {
    Discard();
    m_path = path;
    m_overwrite = overwrite;
    m_header = header;
    m_dataBytes = uint64_t(header.length) * header.channels * 2;
    m_writtenBytes = 0;
    m_haveHigh = false;
    const uint64_t smpl = 8 + (Looped(header) ? kSmplLooped : kSmplUnlooped);
    if (4 + 24 + 8 + m_dataBytes + smpl > 0xFFFFFFFFull) {
        error = "the sample is too long for a WAV file (" + std::to_string(m_dataBytes) + " bytes)";
        return false;
    }
    if (!overwrite && Exists(path)) {
        error =
            path + " exists already and was left as it is (allow replacing files, or choose another folder)";
        return false;
    }
    const std::filesystem::path target = PathFromUtf8(path);
    std::random_device random;
    for (int attempt = 0; attempt < 8 && m_file == nullptr; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".part-%08x", unsigned(random()));
        const std::string temp =
            Utf8FromPath(target.parent_path() / PathFromUtf8("." + Utf8FromPath(target.filename()) + suffix));
        // "x": never through an existing file or a link someone left in the folder.
        m_file = OpenUtf8File(temp, "wbx");
        if (m_file != nullptr) m_tempPath = temp;
    }
    if (m_file == nullptr) {
        error = "cannot write into the folder " + Utf8FromPath(target.parent_path()) + ": " +
                std::strerror(errno) + "; choose a folder you can write to";
        return false;
    }
    const uint32_t rate = header.Rate();
    const uint32_t channels = header.channels;
    std::vector<uint8_t> head;
    PutId(head, "RIFF");
    AppendLe32(head, uint32_t(4 + 24 + 8 + m_dataBytes + smpl));
    PutId(head, "WAVE");
    PutId(head, "fmt ");
    AppendLe32(head, 16);
    AppendLe16(head, 1); // PCM
    AppendLe16(head, channels);
    AppendLe32(head, rate);
    AppendLe32(head, rate * channels * 2);
    AppendLe16(head, channels * 2);
    AppendLe16(head, 16);
    PutId(head, "data");
    AppendLe32(head, uint32_t(m_dataBytes));
    return Write(head.data(), head.size(), error);
}

bool CReceivedWaveFile::Append(const uint8_t* bytes, uint32_t count, std::string& error) {
    if (m_file == nullptr) {
        error = "the file is not open";
        return false;
    }
    if (count > m_dataBytes - m_writtenBytes) {
        error = "more data than the sample's header announced";
        Discard();
        return false;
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

bool CReceivedWaveFile::Commit(std::string& error) {
    if (m_file == nullptr) {
        error = "the file is not open";
        return false;
    }
    if (m_writtenBytes != m_dataBytes) {
        error = "the sample arrived incomplete";
        Discard();
        return false;
    }
    const bool looped = Looped(m_header);
    std::vector<uint8_t> smpl;
    PutId(smpl, "smpl");
    AppendLe32(smpl, looped ? kSmplLooped : kSmplUnlooped);
    uint32_t note = 0, fraction = 0;
    SmplPitch(m_header.rootKey, m_header.fineCents, note, fraction);
    AppendLe32(smpl, 0); // manufacturer
    AppendLe32(smpl, 0); // product
    AppendLe32(smpl, m_header.periodNs);
    AppendLe32(smpl, note);
    AppendLe32(smpl, fraction);
    AppendLe32(smpl, 0); // SMPTE format
    AppendLe32(smpl, 0); // SMPTE offset
    AppendLe32(smpl, looped ? 1 : 0);
    AppendLe32(smpl, 0); // sampler data
    if (looped) {
        AppendLe32(smpl, 0); // cue point id
        AppendLe32(smpl, 0); // forward
        AppendLe32(smpl, m_header.loopStart);
        AppendLe32(smpl, m_header.loopEnd);
        AppendLe32(smpl, 0);
        AppendLe32(smpl, 0); // play for ever
    }
    if (!Write(smpl.data(), smpl.size(), error)) return false;
    const bool flushed = std::fflush(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!flushed || !closed) {
        error = "cannot write " + m_tempPath + ": " + std::strerror(errno) + " (is the disk full?)";
        Discard();
        return false;
    }
    // A file that appeared while the sample arrived is not replaced either.
    if (!m_overwrite && Exists(m_path)) {
        error = m_path +
                " exists already and was left as it is (allow replacing files, or choose another folder)";
        Discard();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(PathFromUtf8(m_tempPath), PathFromUtf8(m_path), ec);
    if (ec) {
        error = "cannot name the file " + m_path + ": " + ec.message();
        Discard();
        return false;
    }
    m_tempPath.clear();
    return true;
}
