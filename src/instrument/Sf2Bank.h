#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The tables of a SoundFont 2 bank as the file holds them, read by us: the RIFF tree is walked with every
// chunk checked against its parent and the file, the nine `pdta` tables are read as fixed-size records,
// and the sample data stays in the file (read in pieces on demand). Memory is bounded by the size of the
// tables, whatever the sizes in the file claim.
namespace sf2bank {

struct Generator {
    uint16_t m_nOper = 0;
    uint16_t m_nAmount = 0; // two bytes lo/hi for ranges, signed for most, unsigned for indexes
};

struct PresetHeader {
    std::string m_strName;
    uint16_t m_nProgram = 0;
    uint16_t m_nBank = 0;
    uint16_t m_nBag = 0; // first of its zones in pbag
};

struct InstrumentHeader {
    std::string m_strName;
    uint16_t m_nBag = 0; // first of its zones in ibag
};

struct SampleHeader {
    std::string m_strName;
    uint32_t m_nStart = 0, m_nEnd = 0, m_nLoopStart = 0, m_nLoopEnd = 0; // points into smpl
    uint32_t m_nRate = 0;
    uint8_t m_nOriginalPitch = 60;
    int8_t m_nCorrection = 0; // cents
    uint16_t m_nLink = 0;
    uint16_t m_nType = 1; // 1 mono, 2 right, 4 left, 8 linked; 0x8000 in ROM
};

inline constexpr uint16_t kRightSample = 2;
inline constexpr uint16_t kLeftSample = 4;
inline constexpr uint16_t kRomSample = 0x8000;

// The most bytes the preset tables may take together; real banks hold a few MB.
inline constexpr uint64_t kMaxTableBytes = 32ull << 20;
// The most chunks a list may hold before the bank is taken for junk.
inline constexpr size_t kMaxChunksPerList = 4096;

class CBank {
  public:
    // Reads the RIFF tree and the tables; false with a text for a person (the bank cannot be read).
    bool Open(const std::string& path, std::string& error);

    // The presets, instruments and samples without their terminal records.
    size_t PresetCount() const { return m_presets.empty() ? 0 : m_presets.size() - 1; }
    size_t InstrumentCount() const { return m_instruments.empty() ? 0 : m_instruments.size() - 1; }
    const std::vector<PresetHeader>& Presets() const { return m_presets; }
    const std::vector<InstrumentHeader>& Instruments() const { return m_instruments; }
    const std::vector<SampleHeader>& Samples() const { return m_samples; }

    // The generators of zone `bag` of the preset (or instrument) zones; false when the tables' indexes
    // do not give it a place inside the generator table.
    bool PresetZone(size_t bag, const Generator*& first, size_t& count) const;
    bool InstrumentZone(size_t bag, const Generator*& first, size_t& count) const;
    // The zones of preset (instrument) i: [first, end) of the bags; false when they lie outside the table
    // or the next record's first zone comes before this one's.
    bool PresetBags(size_t i, size_t& first, size_t& end) const;
    bool InstrumentBags(size_t i, size_t& first, size_t& end) const;

    uint64_t SampleDataPoints() const { return m_nSmplBytes / 2; }
    bool HasLowBytes() const { return m_nSm24Bytes > 0; }
    // `count` 16-bit points from point `at` on (with `low`, the sm24 bytes below them); false when the
    // file ends early.
    bool ReadPoints(uint64_t at, uint32_t count, int16_t* words, uint8_t* low);

    // What the bank's own structure made us do (a size larger than the file, sm24 of the wrong size).
    const std::vector<std::string>& Notes() const { return m_notes; }
    // Names this state of the file: its path, size, time and a hash of its first and last 64 KiB.
    const std::string& Identity() const { return m_strIdentity; }

    static constexpr size_t kTableCount = 9; // the tables of pdta

  private:
    struct Span {
        uint64_t at = 0, size = 0;
    };
    bool Walk(uint64_t at, uint64_t end, std::string& error);
    bool ReadTables(const Span& pdta, std::string& error);
    bool ReadTableChunks(const Span& pdta, std::vector<uint8_t> (&tables)[kTableCount], std::string& error);
    void TakeRecords(const std::vector<uint8_t> (&tables)[kTableCount]);
    void MendIndexes();
    bool ReadAt(uint64_t at, void* out, size_t bytes);

    std::ifstream m_file;
    uint64_t m_nFileSize = 0;
    Span m_info, m_sdta, m_pdta;
    uint64_t m_nSmplAt = 0, m_nSmplBytes = 0, m_nSm24At = 0, m_nSm24Bytes = 0;
    std::vector<PresetHeader> m_presets;
    std::vector<uint16_t> m_presetBags, m_instrumentBags; // first generator of each zone
    std::vector<Generator> m_presetGens, m_instrumentGens;
    std::vector<InstrumentHeader> m_instruments;
    std::vector<SampleHeader> m_samples;
    std::vector<std::string> m_notes;
    std::string m_strIdentity;
    std::vector<uint8_t> m_buffer; // one piece of sample data as the file holds it
};

} // namespace sf2bank
