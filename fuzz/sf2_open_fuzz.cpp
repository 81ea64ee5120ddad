// Feeds arbitrary bytes as a .sf2 file through the whole open path: the preset listing, then each of the
// first presets read into regions with its samples written to a cache of the fuzzer's own. The bank, the
// cache and the folder are removed again; a damaged bank must give a clear error, never a signal or growth
// (scripts/fuzz.sh runs it with a memory limit).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/Sf2Reader.h"

namespace fs = std::filesystem;

namespace {

const std::string& Folder() {
    static FuzzFolder folder("sf2_open_fuzz");
    return folder.dir;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bank = Folder() + "/bank.sf2";
    const std::string cache = Folder() + "/cache";
    if (std::FILE* f = std::fopen(bank.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const SoundFontListing listing = ListSoundFontPresets(bank);
    Check(listing.m_bRead || !listing.m_strError.empty());
    for (size_t i = 1; i < listing.m_presets.size(); ++i) {
        const SoundFontPreset& a = listing.m_presets[i - 1];
        const SoundFontPreset& b = listing.m_presets[i];
        Check(a.m_nBank < b.m_nBank || (a.m_nBank == b.m_nBank && a.m_nProgram <= b.m_nProgram));
    }
    for (size_t i = 0; i < listing.m_presets.size() && i < 3; ++i) {
        InstrumentOptions options;
        options.m_strCacheDir = cache;
        options.m_nLayer = int(size % 3);
        options.m_strPreset = std::to_string(listing.m_presets[i].m_nBank) + ":" +
                              std::to_string(listing.m_presets[i].m_nProgram);
        const InstrumentContent content = ReadInstrument(bank, options);
        for (const InstrumentRegion& region : content.m_regions) {
            Check(region.m_nLowKey >= 0 && region.m_nLowKey <= region.m_nHighKey && region.m_nHighKey <= 127);
            // The end is the loop's last frame: a loop of one frame starts where it ends.
            Check(!region.m_bLoopPointsSet || region.m_nLoopStart <= region.m_nLoopEnd);
            Check(fs::is_regular_file(region.m_strSample));
        }
    }
    std::error_code ec;
    fs::remove_all(cache, ec);
    fs::remove(bank, ec);
    return 0;
}
