#include "emulator/SampleMemoryFolderFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/ByteOrder.h"
#include "base/Crc32c.h"
#include "base/DurableFile.h"
#include "base/Utf8Path.h"
#include "emulator/SampleMemoryFolder.h"
#include "samples/ChunkWalk.h"

namespace {

constexpr const char* kCrcPrefix = "crc32c-";
constexpr size_t kBlock = 1u << 20;

int g_faultPoint = 0;
int g_faultStep = 0;
bool g_faultFails = false;

std::string CrcText(uint32_t crc) {
    char text[24];
    std::snprintf(text, sizeof text, "%s%08x", kCrcPrefix, unsigned(crc));
    return text;
}

bool IsHex(const std::string& text, size_t from, size_t count) {
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
    return true;
}

// The checksum of what is read, as the manifest names it: CRC-32C, or the FNV-1a of earlier versions.
class CRunningChecksum {
  public:
    explicit CRunningChecksum(const std::string& expected)
        : m_fnv(expected.size() == 16 && IsHex(expected, 0, 16)) {}
    void Add(const uint8_t* data, size_t size) {
        if (!m_fnv) {
            m_crc = Crc32cExtend(m_crc, data, size);
            return;
        }
        for (size_t i = 0; i < size; ++i)
            m_hash = (m_hash ^ data[i]) * 0x100000001b3ull;
    }
    std::string Text() const {
        if (!m_fnv) return CrcText(m_crc);
        char text[24];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
        return text;
    }

  private:
    bool m_fnv;
    uint32_t m_crc = 0;
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

} // namespace

std::string MemoryFileChecksum(const std::vector<uint8_t>& bytes) {
    return CrcText(Crc32c(bytes.data(), bytes.size()));
}

bool PlainMemoryFileName(const std::string& file) {
    return !file.empty() && file != "." && file != ".." && file.find('/') == std::string::npos &&
           file.find('\\') == std::string::npos && file.find(':') == std::string::npos &&
           file.find('\0') == std::string::npos;
}

std::string MemorySampleFileName(uint32_t number, const std::string& checksum, unsigned attempt) {
    std::string name = "sample-" + std::to_string(number) + "-" + checksum.substr(checksum.size() - 8);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".wav";
}

bool OurMemoryFileName(const std::string& name, std::string* checksum) {
    // sample-N-XXXXXXXX[-K].wav
    if (name.size() < 20 || name.rfind("sample-", 0) != 0 || name.compare(name.size() - 4, 4, ".wav") != 0)
        return false;
    size_t at = 7;
    const size_t digits = name.find_first_not_of("0123456789", at);
    if (digits == at || digits == std::string::npos || name[digits] != '-' || !IsHex(name, digits + 1, 8))
        return false;
    at = digits + 9;
    if (name[at] == '-') {
        const size_t end = name.find_first_not_of("0123456789", at + 1);
        if (end == at + 1) return false;
        at = end;
    }
    if (at != name.size() - 4) return false;
    if (checksum != nullptr) *checksum = kCrcPrefix + name.substr(digits + 1, 8);
    return true;
}

bool RemovableMemoryFileName(const std::string& name) {
    // Earlier versions: sample-<16 hex digits>.wav.
    const bool earlier = name.size() == 27 && name.rfind("sample-", 0) == 0 && IsHex(name, 7, 16) &&
                         name.compare(23, 4, ".wav") == 0;
    return earlier || OurMemoryFileName(name);
}

bool OurMemoryTempName(const std::string& name) {
    if (name.size() < 6 || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    const std::string inner = name.substr(1, name.size() - 5);
    return inner == kMemoryManifest || RemovableMemoryFileName(inner);
}

namespace {

// Where a sample file's words are, found by the one chunk walk; the payloads are not read here.
struct SampleData {
    uint64_t offset = 0;
    uint64_t bytes = 0;
};

bool FindSampleData(std::FILE* file, uint64_t size, uint32_t channels, SampleData& data, std::string& why) {
    const CChunkWalk::Reader read = CChunkWalk::FileReader(file);
    uint8_t head[12];
    if (!read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        why = "is not a WAV file";
        return false;
    }
    bool fmtSeen = false, dataSeen = false;
    CChunkWalk walk(read, size);
    for (ChunkHeader chunk; walk.Next(chunk);) {
        if (!chunk.fits) {
            why = "has a chunk \"" + std::string(chunk.id, 4) + "\" that runs past the end of the file";
            return false;
        }
        if (chunk.Is("fmt ") && chunk.size >= 16 && chunk.size <= 4096 && !dataSeen) {
            uint8_t fmt[16];
            if (!read(chunk.PayloadPos(), fmt, sizeof fmt)) {
                why = "cannot be read";
                return false;
            }
            if (GetLe16(fmt) != 1 || GetLe16(fmt + 14) != 16 || GetLe16(fmt + 2) != channels) {
                why = "is not 16-bit PCM with " + std::to_string(channels) + " channel(s)";
                return false;
            }
            fmtSeen = true;
        } else if (chunk.Is("data") && fmtSeen && !dataSeen) {
            data.offset = chunk.PayloadPos();
            data.bytes = chunk.size;
            dataSeen = true;
        }
    }
    if (!dataSeen) why = fmtSeen ? "has no data chunk" : "has no fmt chunk before the data";
    return dataSeen;
}

// Reads the whole file once, in order, for its checksum; the data's whole words go straight into
// `words` (null: nowhere).
bool ReadThrough(std::FILE* file, uint64_t size, const SampleData& data, uint8_t* words,
                 CRunningChecksum& sum) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    std::vector<uint8_t> block;
    auto pass = [&](uint8_t* to, uint64_t count) {
        while (count > 0) {
            const size_t piece = size_t(std::min<uint64_t>(count, kBlock));
            uint8_t* at = to;
            if (at == nullptr) {
                block.resize(kBlock);
                at = block.data();
            }
            if (std::fread(at, 1, piece, file) != piece) return false;
            sum.Add(at, piece);
            count -= piece;
            if (to != nullptr) to += piece;
        }
        return true;
    };
    const uint64_t wordBytes = words != nullptr ? data.bytes / 2 * 2 : 0;
    return pass(nullptr, data.offset) && pass(words, wordBytes) &&
           pass(nullptr, size - data.offset - wordBytes);
}

// kept null: the data is checked, not kept.
bool ReadSampleFile(const std::filesystem::path& path, uint32_t channels, const std::string& checksum,
                    std::vector<int16_t>* kept, uint64_t& dataOffset, uint64_t& dataWords, std::string& why) {
    if (kept != nullptr) kept->clear();
    dataOffset = dataWords = 0;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    UniqueFile file(ec ? nullptr : OpenUtf8File(Utf8FromPath(path), "rb"));
    if (!file) {
        why = "cannot be read";
        return false;
    }
    SampleData data;
    if (!FindSampleData(file.get(), size, channels, data, why)) return false;
    CRunningChecksum sum(checksum);
    std::vector<int16_t> scratch;
    std::vector<int16_t>& words = kept != nullptr ? *kept : scratch;
    if (kept != nullptr) words.resize(size_t(data.bytes / 2));
    if (!ReadThrough(file.get(), size, data,
                     kept != nullptr ? reinterpret_cast<uint8_t*>(words.data()) : nullptr, sum)) {
        why = "cannot be read";
        words.clear();
        return false;
    }
    if (!checksum.empty() && sum.Text() != checksum) {
        why = "does not hold what the manifest says (another checksum)";
        words.clear();
        return false;
    }
    for (int16_t& word : words)
        word = int16_t(uint16_t(GetLe16(reinterpret_cast<const uint8_t*>(&word))));
    dataOffset = data.offset;
    dataWords = data.bytes / 2;
    dataWords -= dataWords % channels;
    if (kept != nullptr) words.resize(size_t(dataWords));
    return true;
}

} // namespace

bool ReadMemorySampleFile(const std::filesystem::path& path, uint32_t channels, const std::string& checksum,
                          std::vector<int16_t>& words, std::string& why) {
    uint64_t offset = 0, count = 0;
    return ReadSampleFile(path, channels, checksum, &words, offset, count, why);
}

bool CheckMemorySampleFile(const std::filesystem::path& path, uint32_t channels, const std::string& checksum,
                           uint64_t& dataOffset, uint64_t& dataWords, std::string& why) {
    return ReadSampleFile(path, channels, checksum, nullptr, dataOffset, dataWords, why);
}

std::string MemoryFileChecksumOnDisk(const std::filesystem::path& path) {
    UniqueFile file(OpenUtf8File(Utf8FromPath(path), "rb"));
    if (!file) return {};
    std::vector<uint8_t> block(kBlock);
    uint32_t crc = 0;
    size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0)
        crc = Crc32cExtend(crc, block.data(), got);
    return std::ferror(file.get()) != 0 ? std::string() : CrcText(crc);
}

bool MemoryFolderStep() {
    if (g_faultPoint <= 0 || ++g_faultStep != g_faultPoint) return true;
    if (!g_faultFails) std::_Exit(kMemoryFolderFaultExit);
    return false;
}

void SetMemoryFolderFaultPoint(int step, bool fail) {
    g_faultPoint = step;
    g_faultStep = 0;
    g_faultFails = fail;
}

bool CMemoryFolderWriter::Write(const std::string& name, const std::vector<uint8_t>& bytes, bool replace,
                                bool& targetExists, std::string& error) {
    targetExists = false;
    const std::filesystem::path temp = m_folder / PathFromUtf8("." + name + ".tmp");
    const std::filesystem::path final = m_folder / PathFromUtf8(name);
    // A file size limit must end the write with an error, not the program with a signal.
    KeepRunningPastFileSizeLimit();
    std::FILE* file = MemoryFolderStep() ? OpenUtf8File(Utf8FromPath(temp), "wb") : nullptr;
    if (file == nullptr) {
        error = "cannot write " + Utf8FromPath(temp);
        return false;
    }
    // In two halves, so that the kill test also finds a torn temporary file.
    const size_t half = bytes.size() / 2;
    bool ok = std::fwrite(bytes.data(), 1, half, file) == half && std::fflush(file) == 0;
    ok = ok && MemoryFolderStep();
    ok = ok && std::fwrite(bytes.data() + half, 1, bytes.size() - half, file) == bytes.size() - half &&
         std::fflush(file) == 0;
    ok = ok && MemoryFolderStep();
    ok = ok && FlushToDisk(file);
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(temp, ec);
        error = "cannot write " + Utf8FromPath(temp) + " (is the disk full?)";
        return false;
    }
    if (!MemoryFolderStep()) {
        error = "cannot name " + Utf8FromPath(final) + ": input/output error";
    } else if (replace) {
        std::filesystem::rename(temp, final, ec);
        if (!ec) return true;
        error = "cannot name " + Utf8FromPath(final) + ": " + ec.message();
    } else {
        std::string why;
        switch (RenameWithoutReplacing(Utf8FromPath(temp), Utf8FromPath(final), why)) {
        case RenameOutcome::Done:
            return true;
        case RenameOutcome::TargetExists:
            targetExists = true;
            error = Utf8FromPath(final) + " exists";
            break;
        case RenameOutcome::Failed:
            error = "cannot name " + Utf8FromPath(final) + ": " + why;
            break;
        }
    }
    std::filesystem::remove(temp, ec);
    return false;
}

bool CMemoryFolderWriter::SyncFolder(std::string& error) {
    if (MemoryFolderStep() && FlushFolderToDisk(Utf8FromPath(m_folder))) return true;
    error = "cannot flush the folder " + Utf8FromPath(m_folder) + " to the disk";
    return false;
}

void CMemoryFolderWriter::Remove(const std::string& name) {
    if (!MemoryFolderStep()) return;
    std::error_code ec;
    std::filesystem::remove(m_folder / PathFromUtf8(name), ec);
}
