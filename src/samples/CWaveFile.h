#pragma once

#include <cstdint>
#include <string>

#include "samples/CMappedFile.h"

// The RIFF smpl chunk header: eleven little-endian 32-bit fields.
struct SmplHeader {
    uint32_t id = 0x6C706D73; // "smpl"
    uint32_t size = 0;
    uint32_t manufacturer = 0;
    uint32_t product = 0;
    uint32_t samplePeriod = 0;
    uint32_t midiUnityNote = 0;
    uint32_t midiPitchFraction = 0;
    uint32_t smpteFormat = 0;
    uint32_t smpteOffset = 0;
    uint32_t sampleLoops = 0;
    uint32_t samplerData = 0;
};

// One smpl loop record: six little-endian 32-bit fields.
struct SmplLoop {
    uint32_t cuePointId = 0;
    uint32_t type = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t fraction = 0;
    uint32_t playCount = 0;
};

// Read-only memory-mapped WAV reader. Pointers stay valid while the object lives.
class CWaveFile {
  public:
    CWaveFile() = default;
    virtual ~CWaveFile() = default;
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // 0 parsed; 1 cannot open or map; 2 not RIFF; 3 not WAVE; 4 no fmt at 12 (or the file ends
    // inside its 16 fixed bytes); 5 no data chunk.
    uint8_t Open(const std::string& path);
    // The same checks and values without a mapping: the chunk headers are read, then the file is closed.
    // m_pCursor, m_pRiff, m_pFmt and m_pData stay null; the fmt fields, sizes and smpl records are set.
    // Much quicker than Open for many files when the audio itself is not wanted.
    uint8_t ReadHeaders(const std::string& path);

    // One line for a person: what the result code of Open means.
    static const char* ResultText(uint8_t code);

    // fmt fields at their fixed offsets; valid after Open or ReadHeaders returned 0.
    uint16_t Channels() const;
    uint32_t SampleRate() const;
    uint16_t BitsPerSample() const;
    // The fmt format tag; for WAVE_FORMAT_EXTENSIBLE (0xFFFE) the tag of its subformat when the
    // subformat is one of the standard ones (…-0000-0010-8000-00AA00389B71), else 0xFFFE.
    uint16_t FormatTag() const { return m_nFormatTag; }
    // Integer PCM: tag 1, or EXTENSIBLE with the PCM subformat.
    bool IsPcm() const { return m_nFormatTag == 1; }
    // The name a LIST/INFO chunk gives the sample (INAM), and whether Kestrova wrote the file (ISFT).
    const std::string& InfoName() const { return m_strInfoName; }
    bool WrittenByKestrova() const { return m_bOurs; }
    // The root key a file of ours was written with (its "kroo" chunk), or -1.
    int WrittenRootKey() const { return m_nWrittenRootKey; }
    // Size of the audio in bytes, clamped so that m_pCursor + DataSize() stays inside the mapping.
    uint32_t DataSize() const;
    // Size the data chunk header declares, unclamped.
    uint32_t DeclaredDataSize() const;
    // true when data was found by walking the chunk list, false when only the fallback scan found it.
    bool FoundByChunkWalk() const { return m_bChunkWalk; }
    // true when the file has a smpl chunk, so its root key is the file's own.
    bool HasSmpl() const { return m_bSmplFound; }

    CMappedFile m_file;
    const uint8_t* m_pCursor = nullptr;
    const uint8_t* m_pRiff = nullptr;
    const uint8_t* m_pFmt = nullptr;
    const uint8_t* m_pData = nullptr;
    SmplHeader m_smpl;
    SmplLoop m_loop;

  private:
    class ByteWindow;
    void Reset();
    uint8_t Parse(ByteWindow& bytes);
    void CopySmpl(ByteWindow& bytes, uint64_t offset);
    bool FindSmplByWalk(ByteWindow& bytes, uint64_t from);
    void ReadFormatTag(ByteWindow& bytes);
    void ReadInfoList(ByteWindow& bytes, uint64_t offset);

    uint32_t m_nDataSize = 0;
    uint32_t m_nDeclaredDataSize = 0;
    bool m_bDataFound = false;
    bool m_bChunkWalk = false;
    bool m_bSmplFound = false;
    uint16_t m_nChannels = 0;
    uint32_t m_nSampleRate = 0;
    uint16_t m_nBitsPerSample = 0;
    uint16_t m_nFormatTag = 0;
    std::string m_strInfoName;
    bool m_bOurs = false;
    int m_nWrittenRootKey = -1;
};
