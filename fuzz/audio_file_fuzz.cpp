// Bytes as a sound file the conversion reads: the first byte picks the name's extension (the readers
// go by content, the MP3 decoder and the user by name), the rest is the file. It is read as the
// conversion reads it: the header's own frame count (WAV/AIFF), libsndfile or libmpg123, the metadata
// (smpl, AIFF INST and MARK), then the frames to the end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzFolder.h"
#include "convert/DeclaredLength.h"
#include "convert/SndfileSource.h"

namespace {

// Enough to decode every frame of a file of fuzzer size, and a bound on how long one input may take.
constexpr int64_t kMaxFrames = int64_t(4) << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFolder folder("audio_fuzz");
    static const char* const kExtensions[] = {".wav", ".aiff", ".flac", ".ogg",
                                              ".mp3", ".w64",  ".caf",  ".opus"};
    if (size == 0) return 0;
    const std::string path = folder.dir + "/sound" + kExtensions[data[0] % 8];
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) std::abort();
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    }
    (void)DeclaredFrames(path);
    {
        CSndfileSource source;
        if (source.Open(path)) {
            (void)source.Format().Description();
            (void)source.Metadata(path);
            const int channels = source.Format().m_nChannels;
            if (channels > 0 && channels <= 256) {
                std::vector<float> buffer(size_t(channels) * 4096);
                int64_t total = 0;
                for (;;) {
                    const int64_t got = source.ReadFloat(buffer.data(), 4096);
                    if (got <= 0 || (total += got) > kMaxFrames) break;
                }
            }
        }
    }
    ::unlink(path.c_str());
    return 0;
}
