// Feeds arbitrary bytes as a WAV file to the reader, the entry builder and the pitch detector.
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
        (void)wave.Channels();
        (void)wave.SampleRate();
        (void)wave.BitsPerSample();
    }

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
