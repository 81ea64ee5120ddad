#include "instrument/Sf2Bank.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/ByteOrder.h"
#include "base/Utf8Path.h"

namespace fs = std::filesystem;

namespace sf2bank {

namespace {

std::string FourCc(const uint8_t* p) {
    std::string id;
    for (int i = 0; i < 4; ++i)
        id += p[i] >= 0x20 && p[i] < 0x7F ? char(p[i]) : '?';
    return id;
}

// A name field: up to its first zero byte, control characters shown as '?'.
std::string NameField(const uint8_t* p) {
    std::string name;
    for (size_t i = 0; i < 20 && p[i]; ++i)
        name += p[i] < 0x20 || p[i] == 0x7F ? '?' : char(p[i]);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

struct TableSpec {
    const char* id;
    size_t record;
    bool required;
};
// pdta's nine tables and the size of one record of each; the modulators are not read.
constexpr TableSpec kTables[] = {{"phdr", 38, true},  {"pbag", 4, true},  {"pmod", 10, false},
                                 {"pgen", 4, true},   {"inst", 22, true}, {"ibag", 4, true},
                                 {"imod", 10, false}, {"igen", 4, true},  {"shdr", 46, true}};
static_assert(std::size(kTables) == CBank::kTableCount);

std::string Bytes(uint64_t n) {
    return std::to_string(n) + " bytes";
}

} // namespace

bool CBank::ReadAt(uint64_t at, void* out, size_t bytes) {
    if (at > m_nFileSize || bytes > m_nFileSize - at) return false;
    m_file.clear();
    m_file.seekg(std::streamoff(at));
    m_file.read(static_cast<char*>(out), std::streamsize(bytes));
    return m_file.good() && size_t(m_file.gcount()) == bytes;
}

bool CBank::Open(const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path file = PathFromUtf8(path);
    m_nFileSize = fs::file_size(file, ec);
    if (ec) {
        error = "it cannot be read (" + ec.message() + ")";
        return false;
    }
    m_file.open(file, std::ios::binary);
    if (!m_file) {
        error = "it cannot be opened";
        return false;
    }
    uint8_t head[12];
    if (!ReadAt(0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "sfbk", 4) != 0) {
        error = "not a SoundFont 2 bank (it does not begin with a RIFF sfbk header)";
        return false;
    }
    // The RIFF size is only a claim: the chunks are read as far as the file holds them.
    const uint64_t claimed = uint64_t(GetLe32(head + 4)) + 8;
    if (claimed > m_nFileSize)
        m_notes.push_back("the bank's header counts " + Bytes(claimed) + " but the file holds " +
                          Bytes(m_nFileSize) + "; it is read as far as the file goes");
    if (!Walk(12, m_nFileSize, error)) return false;
    if (!m_sdta.size || !m_nSmplBytes) {
        error = "the bank has no sample data (no sdta list with a smpl chunk)";
        return false;
    }
    if (!m_pdta.size) {
        error = "the bank has no preset tables (no pdta list)";
        return false;
    }
    const uint64_t used = std::max(m_sdta.at + m_sdta.size, m_pdta.at + m_pdta.size);
    if (claimed < used)
        m_notes.push_back("the bank's header counts " + Bytes(claimed) + " but its chunks run to byte " +
                          std::to_string(used) + "; they are read as the file holds them");
    if (!ReadTables(m_pdta, error)) return false;
    // The first and the last 64 KiB, read through the open bank: a bank rewritten with its size and time
    // kept still gets another identity.
    uint64_t hash = 0xCBF29CE484222325ull;
    std::vector<uint8_t> piece(size_t(std::min<uint64_t>(m_nFileSize, 65536)));
    for (const uint64_t at : {uint64_t(0), m_nFileSize - piece.size()}) {
        if (!ReadAt(at, piece.data(), piece.size())) break;
        for (uint8_t b : piece)
            hash = (hash ^ b) * 0x100000001B3ull;
    }
    m_strIdentity = path + "\n" + std::to_string(m_nFileSize) + " " +
                    std::to_string(int64_t(fs::last_write_time(file, ec).time_since_epoch().count())) + " " +
                    std::to_string(hash);
    return true;
}

// The top level: the INFO, sdta and pdta lists; each list's chunks must lie inside it.
bool CBank::Walk(uint64_t at, uint64_t end, std::string& error) {
    size_t chunks = 0;
    while (at + 8 <= end) {
        uint8_t h[12];
        if (!ReadAt(at, h, 8)) break;
        const uint64_t size = GetLe32(h + 4);
        const std::string id = FourCc(h);
        if (size > end - at - 8) {
            // Something after the lists the bank needs is not ours to judge.
            if (m_sdta.size && m_pdta.size) break;
            error = "the " + id + " chunk at byte " + std::to_string(at) + " counts " + Bytes(size) +
                    ", past the end of the file";
            return false;
        }
        if (++chunks > kMaxChunksPerList) {
            error = "the bank holds more than " + std::to_string(kMaxChunksPerList) + " chunks";
            return false;
        }
        if (id == "LIST" && size >= 4 && ReadAt(at + 8, h + 8, 4)) {
            const std::string type = FourCc(h + 8);
            const Span span{at + 12, size - 4};
            if (type == "INFO" && !m_info.size) m_info = span;
            if (type == "sdta" && !m_sdta.size) m_sdta = span;
            if (type == "pdta" && !m_pdta.size) m_pdta = span;
            if (type == "sdta" && m_sdta.at == span.at) {
                // smpl and sm24 inside sdta.
                uint64_t in = span.at;
                size_t inner = 0;
                while (in + 8 <= span.at + span.size && ++inner <= kMaxChunksPerList) {
                    uint8_t c[8];
                    if (!ReadAt(in, c, 8)) break;
                    const uint64_t n = GetLe32(c + 4);
                    if (n > span.at + span.size - in - 8) {
                        error = "the " + FourCc(c) + " chunk of the sample data counts " + Bytes(n) +
                                ", past the end of its list";
                        return false;
                    }
                    if (std::memcmp(c, "smpl", 4) == 0 && !m_nSmplBytes) {
                        m_nSmplAt = in + 8;
                        m_nSmplBytes = n & ~uint64_t(1);
                    } else if (std::memcmp(c, "sm24", 4) == 0 && !m_nSm24Bytes) {
                        m_nSm24At = in + 8;
                        m_nSm24Bytes = n;
                    }
                    in += 8 + n + (n & 1);
                }
            }
        }
        at += 8 + size + (size & 1);
    }
    // sm24 holds one byte per point of smpl (and a pad byte); any other size is ignored, as players do.
    const uint64_t points = m_nSmplBytes / 2;
    if (m_nSm24Bytes && m_nSm24Bytes != points && m_nSm24Bytes != points + (points & 1)) {
        m_notes.push_back("the bank's 24-bit data (sm24, " + Bytes(m_nSm24Bytes) +
                          ") does not match its 16-bit data; the samples are read with 16 bits");
        m_nSm24Bytes = 0;
    }
    return true;
}

// The required tables of pdta, each whole, within one bound on their bytes together.
bool CBank::ReadTableChunks(const Span& pdta, std::vector<uint8_t> (&tables)[kTableCount],
                            std::string& error) {
    std::vector<bool> found(std::size(kTables), false);
    uint64_t at = pdta.at, total = 0;
    const uint64_t end = pdta.at + pdta.size;
    for (size_t chunks = 0; at + 8 <= end; ++chunks) {
        uint8_t h[8];
        if (chunks >= kMaxChunksPerList || !ReadAt(at, h, 8)) break;
        const uint64_t size = GetLe32(h + 4);
        if (size > end - at - 8) {
            error =
                "the " + FourCc(h) + " table counts " + Bytes(size) + ", past the end of the preset tables";
            return false;
        }
        for (size_t t = 0; t < std::size(kTables); ++t) {
            if (found[t] || std::memcmp(h, kTables[t].id, 4) != 0 || !kTables[t].required) continue;
            total += size;
            if (total > kMaxTableBytes) {
                error = "its preset tables take more than " + Bytes(kMaxTableBytes);
                return false;
            }
            if (size % kTables[t].record != 0 || size == 0) {
                error = std::string("the ") + kTables[t].id + " table (" + Bytes(size) +
                        ") is no whole number of " + std::to_string(kTables[t].record) + "-byte records";
                return false;
            }
            tables[t].resize(size_t(size));
            if (!ReadAt(at + 8, tables[t].data(), size_t(size))) {
                error = std::string("its ") + kTables[t].id + " table cannot be read";
                return false;
            }
            found[t] = true;
        }
        at += 8 + size + (size & 1);
    }
    for (size_t t = 0; t < std::size(kTables); ++t)
        if (kTables[t].required && !found[t]) {
            error = std::string("the bank has no ") + kTables[t].id + " table among its preset tables";
            return false;
        }
    return true;
}

void CBank::TakeRecords(const std::vector<uint8_t> (&tables)[kTableCount]) {
    const std::vector<uint8_t>& phdr = tables[0];
    for (size_t i = 0; i < phdr.size(); i += 38)
        m_presets.push_back({NameField(&phdr[i]), uint16_t(GetLe16(&phdr[i + 20])),
                             uint16_t(GetLe16(&phdr[i + 22])), uint16_t(GetLe16(&phdr[i + 24]))});
    auto bags = [](const std::vector<uint8_t>& t, std::vector<uint16_t>& out) {
        for (size_t i = 0; i < t.size(); i += 4)
            out.push_back(uint16_t(GetLe16(&t[i])));
    };
    auto gens = [](const std::vector<uint8_t>& t, std::vector<Generator>& out) {
        for (size_t i = 0; i < t.size(); i += 4)
            out.push_back({uint16_t(GetLe16(&t[i])), uint16_t(GetLe16(&t[i + 2]))});
    };
    bags(tables[1], m_presetBags);
    gens(tables[3], m_presetGens);
    const std::vector<uint8_t>& inst = tables[4];
    for (size_t i = 0; i < inst.size(); i += 22)
        m_instruments.push_back({NameField(&inst[i]), uint16_t(GetLe16(&inst[i + 20]))});
    bags(tables[5], m_instrumentBags);
    gens(tables[7], m_instrumentGens);
    const std::vector<uint8_t>& shdr = tables[8];
    for (size_t i = 0; i + 46 <= shdr.size(); i += 46) {
        const uint8_t* p = &shdr[i];
        SampleHeader s;
        s.m_strName = NameField(p);
        s.m_nStart = GetLe32(p + 20);
        s.m_nEnd = GetLe32(p + 24);
        s.m_nLoopStart = GetLe32(p + 28);
        s.m_nLoopEnd = GetLe32(p + 32);
        s.m_nRate = GetLe32(p + 36);
        s.m_nOriginalPitch = p[40];
        s.m_nCorrection = int8_t(p[41]);
        s.m_nLink = uint16_t(GetLe16(p + 42));
        s.m_nType = uint16_t(GetLe16(p + 44));
        m_samples.push_back(std::move(s));
    }
    // The last sample record is the terminal one.
    if (!m_samples.empty()) m_samples.pop_back();
}

// Each index into the next table must not go back nor past its end; where it does, the zones there
// become empty, so that no range is read twice and the work stays bounded by the tables.
void CBank::MendIndexes() {
    size_t mended = 0;
    auto order = [&mended](auto& records, auto index, size_t limit) {
        size_t last = 0;
        for (auto& r : records) {
            size_t v = index(r);
            const size_t fixed = std::min(std::max(v, last), limit);
            if (fixed != v) {
                ++mended;
                index(r) = uint16_t(fixed);
            }
            last = fixed;
        }
    };
    const size_t presetBagLimit = m_presetBags.empty() ? 0 : m_presetBags.size() - 1;
    const size_t instrumentBagLimit = m_instrumentBags.empty() ? 0 : m_instrumentBags.size() - 1;
    order(
        m_presets, [](PresetHeader& h) -> uint16_t& { return h.m_nBag; }, presetBagLimit);
    order(
        m_instruments, [](InstrumentHeader& h) -> uint16_t& { return h.m_nBag; }, instrumentBagLimit);
    order(
        m_presetBags, [](uint16_t& b) -> uint16_t& { return b; }, m_presetGens.size());
    order(
        m_instrumentBags, [](uint16_t& b) -> uint16_t& { return b; }, m_instrumentGens.size());
    if (mended)
        m_notes.push_back("the bank's zone tables point backwards or past their end in " +
                          std::to_string(mended) + " places; the zones there are left empty");
}

bool CBank::ReadTables(const Span& pdta, std::string& error) {
    std::vector<uint8_t> tables[kTableCount];
    if (!ReadTableChunks(pdta, tables, error)) return false;
    TakeRecords(tables);
    MendIndexes();
    return true;
}

bool CBank::PresetBags(size_t i, size_t& first, size_t& end) const {
    if (i + 1 >= m_presets.size()) return false;
    first = m_presets[i].m_nBag;
    end = m_presets[i + 1].m_nBag;
    return first <= end && end < m_presetBags.size();
}

bool CBank::InstrumentBags(size_t i, size_t& first, size_t& end) const {
    if (i + 1 >= m_instruments.size()) return false;
    first = m_instruments[i].m_nBag;
    end = m_instruments[i + 1].m_nBag;
    return first <= end && end < m_instrumentBags.size();
}

bool CBank::PresetZone(size_t bag, const Generator*& first, size_t& count) const {
    if (bag + 1 >= m_presetBags.size()) return false;
    const size_t from = m_presetBags[bag], to = m_presetBags[bag + 1];
    if (from > to || to > m_presetGens.size()) return false;
    first = m_presetGens.data() + from;
    count = to - from;
    return true;
}

bool CBank::InstrumentZone(size_t bag, const Generator*& first, size_t& count) const {
    if (bag + 1 >= m_instrumentBags.size()) return false;
    const size_t from = m_instrumentBags[bag], to = m_instrumentBags[bag + 1];
    if (from > to || to > m_instrumentGens.size()) return false;
    first = m_instrumentGens.data() + from;
    count = to - from;
    return true;
}

bool CBank::ReadPoints(uint64_t at, uint32_t count, int16_t* words, uint8_t* low) {
    if (at > SampleDataPoints() || count > SampleDataPoints() - at) return false;
    m_buffer.resize(size_t(count) * 2);
    if (!ReadAt(m_nSmplAt + at * 2, m_buffer.data(), m_buffer.size())) return false;
    for (uint32_t i = 0; i < count; ++i)
        words[i] = int16_t(GetLe16(&m_buffer[size_t(i) * 2]));
    if (!low) return true;
    if (!HasLowBytes() || at + count > m_nSm24Bytes) return false;
    return ReadAt(m_nSm24At + at, low, count);
}

} // namespace sf2bank
