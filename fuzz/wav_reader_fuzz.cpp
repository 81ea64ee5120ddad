// Feeds arbitrary bytes as a WAV file to the reader (mapped and headers only), the entry builder and the
// pitch detector.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "pitch/PitchDetector.h"
#include "samples/CSampleList.h"
#include "samples/CWaveFile.h"

namespace {

// One temporary file per fuzzer process, rewritten for every input.
const std::string& TempPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova_wav_fuzz_" +
                        std::to_string(getpid()) + ".wav";
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = TempPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CWaveFile wave;
    if (wave.Open(path) == 0) {
        // Touch every byte the reader promises to be inside the file.
        const uint8_t* end = wave.m_pRiff + wave.m_file.m_nSize;
        if (wave.m_pCursor + wave.DataSize() > end) std::abort();
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < wave.DataSize(); ++i)
            sink = sink ^ wave.m_pCursor[i];
    }
    // Reading only the headers must come to what the mapped reader found.
    CWaveFile headers;
    const uint8_t code = headers.ReadHeaders(path);
    if (code != wave.Open(path)) std::abort();
    if (code == 0 &&
        (headers.DataSize() != wave.DataSize() || headers.Channels() != wave.Channels() ||
         headers.SampleRate() != wave.SampleRate() || headers.BitsPerSample() != wave.BitsPerSample() ||
         headers.m_smpl.midiUnityNote != wave.m_smpl.midiUnityNote || headers.m_loop.end != wave.m_loop.end))
        std::abort();

    SampleEntry entry;
    entry.m_strPath = path;
    if (CSampleList::ReadWaveInfo(entry) == 1) {
        std::vector<std::string> cells = CSampleList::CellTexts(entry);
        if (cells.size() != 16) std::abort();
        // The detector reads the audio again, trusting only the mapping, whatever the entry says.
        PitchDetection detection = AnalyzePitch(entry);
        if (detection.result == PitchResult::kTuned && !(detection.frequency >= 2.0)) std::abort();
    }
    return 0;
}
