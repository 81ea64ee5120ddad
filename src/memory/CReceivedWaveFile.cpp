#include "memory/CReceivedWaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/Utf8Path.h"

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(PathFromUtf8(path), ec).type() !=
           std::filesystem::file_type::not_found;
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
    return safe.empty() ? std::string(prefix) + ".wav" : std::string(prefix) + " " + safe + ".wav";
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
}

bool CReceivedWaveFile::Write(const uint8_t* data, size_t size, std::string& error) {
    if (!m_writer.WriteBytes(data, size)) {
        error =
            "cannot write " + m_tempPath + ": " + m_writer.Error() + " (is the disk full?); nothing was kept";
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
    m_tail.clear();
    m_tailBytes = EndsInZeroTail(header) ? size_t(kZeroTailFrames) * header.channels * 2 : 0;
    if (m_dataBytes > WaveMaxDataBytes(FactsOf(header))) {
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
    for (int attempt = 0; attempt < 8 && !m_open; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".part-%08x", unsigned(random()));
        const std::string temp =
            Utf8FromPath(target.parent_path() / PathFromUtf8("." + Utf8FromPath(target.filename()) + suffix));
        // Exclusive: never through an existing file or a link someone left in the folder.
        m_open = m_writer.Open(temp, header.Rate(), header.channels, true);
        if (m_open) m_tempPath = temp;
    }
    if (!m_open) {
        error = "cannot write into the folder " + Utf8FromPath(target.parent_path()) + ": " +
                m_writer.Error() + "; choose a folder you can write to";
        return false;
    }
    return true;
}

bool CReceivedWaveFile::Append(const uint8_t* bytes, uint32_t count, std::string& error) {
    if (!m_open) {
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
    // The last frames wait until the end: they may be the zero tail that the file leaves out.
    m_tail.insert(m_tail.end(), m_buffer.begin(), m_buffer.end());
    if (m_tail.size() <= m_tailBytes) return true;
    const size_t out = m_tail.size() - m_tailBytes;
    if (!Write(m_tail.data(), out, error)) return false;
    m_tail.erase(m_tail.begin(), m_tail.begin() + long(out));
    return true;
}

bool CReceivedWaveFile::Commit(std::string& error) {
    if (!m_open) {
        error = "the file is not open";
        return false;
    }
    if (m_writtenBytes != m_dataBytes) {
        error = "the sample arrived incomplete";
        Discard();
        return false;
    }
    const bool zeroTail = m_tail.size() == m_tailBytes &&
                          std::all_of(m_tail.begin(), m_tail.end(), [](uint8_t b) { return b == 0; });
    if (!zeroTail && !Write(m_tail.data(), m_tail.size(), error)) return false;
    m_tail.clear();
    const bool finished = m_writer.Finish(FactsOf(m_header));
    m_open = false;
    if (!finished) {
        error = "cannot write " + m_tempPath + ": " + m_writer.Error() + " (is the disk full?)";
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
