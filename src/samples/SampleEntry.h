#pragma once

#include <cstdint>
#include <string>

// One WAV file in the transfer list. A plain value, copied member-wise.
struct SampleEntry {
    int32_t m_nNumber = 0; // 1-based position; row = m_nNumber - 1
    std::string m_strName;
    uint16_t m_nRootKey = 0;
    std::string m_strRootName;
    double m_dFineCents = 0.0;
    int32_t m_nFineSteps = 0; // cents * 128/150, rounded half away from zero
    uint32_t m_nSampleRate = 0;
    uint8_t m_nChannels = 0;
    uint8_t m_nBitsPerSample = 0;
    uint8_t m_nLoopMode = 0; // 1: no loop, 0: forward loop (the only loop the sampler plays)
    int32_t m_bValid = 0;
    std::string m_strPath;
    uint32_t m_nLoopStart = 0;
    uint32_t m_nLoopEnd = 0;
    uint32_t m_nDataWords = 0; // 16-bit words over all channels, zero tail included
    uint8_t m_nPadWords = 0;   // zero words appended by the transfer
    uint32_t m_nFrames = 0;    // m_nDataWords / m_nChannels
    double m_dSeconds = 0.0;
    double m_dKBytes = 0.0;
    uint16_t m_nLowKey = 0;
    uint16_t m_nHighKey = 0;
    uint32_t m_nFileLoopEnd = 0;      // the loop end the file gave when it ran past the end; else 0
    uint32_t m_nFileLoopType = 0;     // the file's loop type (smpl: 1 ping-pong, 2 backward); 0 forward
    uint16_t m_nFormatTag = 0;        // the fmt format tag (1: PCM; EXTENSIBLE read as its subformat)
    bool m_bNameFromFile = false;     // the name is the one a file of ours carries inside
    uint32_t m_nMissingDataBytes = 0; // bytes the data chunk claims beyond the end of the file
    std::string m_strInvalidReason;   // why the sampler would not take it, set at intake; "" when valid
    // Set when the file at m_strPath was converted for the sampler: the 16-bit WAV that the transfer,
    // the preview and the pitch detector read instead, and what the source was ("24-bit 96 kHz FLAC").
    std::string m_strSendPath;
    std::string m_strConvertedFrom;
    std::string m_strConvertedBits; // the source's depth for the Bit cell ("24", "32f", "mp3")
    // Where the root key came from: auto-tune leaves a chosen key alone unless asked.
    enum class RootSource : uint8_t { None, File, Edited, Tuned };
    RootSource m_eRootSource = RootSource::None;
    bool m_bEdited = false; // a name or key was typed, allocated or tuned since intake
    std::string
        m_strOrigin; // what the sample was taken out of: "bank B.sf2, preset 0:0 \"Piano\"" ("": a file)
    // What the Path cell shows instead of m_strPath when the file is only the cache's: the bank, preset and
    // sample a SoundFont zone came from ("": the path).
    std::string m_strShownPath;

    bool IsConverted() const { return !m_strSendPath.empty(); }
    // The file whose audio goes to the sampler.
    const std::string& SendPath() const { return m_strSendPath.empty() ? m_strPath : m_strSendPath; }
};
