// An SFZ kit as files on disk, opened as a user opens it: the input is split at NUL bytes into the kit
// (kit.sfz) and up to seven files it may include (inc1.sfz ... inc7.sfz, the odd ones in a subfolder's
// place as sub/incN.sfz too), beside two small WAV files. Everything is written into a folder of the
// fuzzer's own and removed again after each input; growth past scripts/fuzz.sh's memory limit fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "instrument/SfzOverwrite.h"
#include "instrument/SfzReader.h"
#include "samples/WaveWriter.h"

namespace fs = std::filesystem;

namespace {

const std::string& Folder() {
    static FuzzFolder folder("sfz_kit_fuzz");
    return folder.dir;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string kit = Folder() + "/kit";
    std::error_code ec;
    fs::remove_all(kit, ec);
    fs::create_directories(kit + "/sub", ec);
    const std::vector<int16_t> tone(64, 1000);
    WaveFacts facts;
    facts.m_bLoop = true;
    facts.m_loop = {8, 40};
    for (const char* wav : {"/a.wav", "/sub/B.wav"}) {
        const std::vector<uint8_t> bytes = BuildWave(22050, 1, tone.data(), tone.size(), facts);
        Put(kit + wav, bytes.data(), bytes.size());
    }
    size_t part = 0, from = 0;
    for (size_t i = 0; i <= size && part < 8; ++i) {
        if (i < size && data[i] != 0) continue;
        const std::string name = part == 0 ? "/kit.sfz" : "/inc" + std::to_string(part) + ".sfz";
        Put(kit + name, data + from, i - from);
        if (part % 2 == 1) Put(kit + "/sub" + name, data + from, i - from);
        ++part;
        from = i + 1;
    }
    InstrumentOptions options;
    options.m_nLayer = int(size % 4);
    const InstrumentContent content = ReadSfzFile(kit + "/kit.sfz", options);
    for (const InstrumentRegion& region : content.m_regions)
        if (region.m_nLowKey > region.m_nHighKey || region.m_nLowKey < 0 || region.m_nHighKey > 127)
            std::abort();
    // The check before a save over the file: what rewriting it would lose.
    const SfzOverwrite overwrite = CheckSfzOverwrite(kit + "/kit.sfz");
    if (!overwrite.exists || overwrite.regions < 0) std::abort();
    fs::remove_all(kit, ec);
    return 0;
}
