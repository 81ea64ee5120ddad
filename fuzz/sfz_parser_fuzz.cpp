// Feeds arbitrary text as an SFZ file to the parser and the region reader (nothing is read from disk: the
// instrument's folder is an empty one of its own, so #include finds nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "instrument/SfzParser.h"
#include "instrument/SfzReader.h"

namespace {

const std::string& EmptyFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova_sfz_fuzz_" + std::to_string(getpid());
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SfzDocument document = ParseSfzText(text, "fuzz.sfz", EmptyFolder());
    InstrumentOptions options;
    options.m_nLayer = size % 4;
    const InstrumentContent content = ReadSfzRegions(document, "fuzz.sfz", EmptyFolder(), options);
    for (const InstrumentRegion& region : content.m_regions)
        if (region.m_nLowKey > region.m_nHighKey || region.m_nLowKey < 0 || region.m_nHighKey > 127)
            std::abort();
    return 0;
}
