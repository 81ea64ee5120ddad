// Writes the small example WAV files of examples/ (a few KB each).
// Build and run from the repository root:  c++ -std=c++20 -O2 tools/make_examples.cpp -o /tmp/make_examples
// && /tmp/make_examples examples
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Le16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Least significant byte first, as RIFF requires: 22050 (0x5622) becomes 22 56 00 00.
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads exactly four characters of id. The size field leaves out the padding byte, which only
// keeps the next chunk at an even offset.
void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& payload) {
    out.insert(out.end(), id, id + 4);
    Le32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2) out.push_back(0);
}

struct Example {
    const char* file;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    double hz;
    uint32_t frames;
    int rootKey;       // -1: no smpl chunk
    uint32_t fraction; // pitch fraction of the smpl chunk
    bool loopWhole;    // one forward loop over the whole sample
};

// Assembles the whole file in memory: the chunks are collected in body first, because the RIFF
// header in front needs their total size.
std::vector<uint8_t> Build(const Example& e) {
    const uint32_t bytesPerSample = e.bits / 8u;
    std::vector<uint8_t> fmt;
    Le16(fmt, 1);
    Le16(fmt, e.channels);
    Le32(fmt, e.rate);
    // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 3 bytes give 264600 and 6.
    Le32(fmt, e.rate * e.channels * bytesPerSample);
    Le16(fmt, static_cast<uint16_t>(e.channels * bytesPerSample));
    Le16(fmt, e.bits);

    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < e.frames; ++i) {
        // A peak of 12000 stays well inside the 16-bit range of 32767.
        auto v = static_cast<int32_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * e.hz * i / e.rate)));
        for (uint16_t c = 0; c < e.channels; ++c) {
            // Multiplying by 256 keeps the same relative level in 24 bits: the peak becomes
            // 3072000, below the limit of 8388607. Every channel gets the same value, interleaved
            // frame by frame.
            int32_t s = bytesPerSample == 3 ? v * 256 : v;
            for (uint32_t b = 0; b < bytesPerSample; ++b)
                data.push_back(static_cast<uint8_t>(s >> (8 * b)));
        }
    }

    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    Chunk(body, "fmt ", fmt);
    Chunk(body, "data", data);
    if (e.rootKey >= 0) {
        std::vector<uint8_t> smpl;
        // Nine 32-bit words form the fixed 36-byte smpl header. The third is the sample period in
        // nanoseconds, 31250 at 32000 Hz, and the eighth is the loop count, which must match the
        // number of loop records that follow.
        for (uint32_t v : {0u, 0u, 1000000000u / e.rate, static_cast<uint32_t>(e.rootKey), e.fraction, 0u, 0u,
                           e.loopWhole ? 1u : 0u, 0u})
            Le32(smpl, v);
        if (e.loopWhole)
            for (uint32_t v : {0u, 0u, 0u, e.frames, 0u, 0u})
                Le32(smpl, v);
        Chunk(body, "smpl", smpl);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The size counts "WAVE" and the chunks but not these first eight bytes. For SineA3.wav that
    // is 4 + 24 + 4008 + 44 = 4080, in a file of 4088 bytes.
    Le32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // The directory must already exist, since fopen does not create it.
    const std::string dir = argc > 1 ? argv[1] : "examples";
    // The looped example holds whole periods (128 frames each), so it loops without a click.
    const Example examples[] = {
        {"SineA3.wav", 1, 22050, 16, 441.0, 2000, 69, 0, false},
        {"LoopC3Stereo.wav", 2, 32000, 16, 250.0, 1024, 60, 0x80000000u, true},
        {"Plain.wav", 1, 11025, 16, 1102.5, 1500, -1, 0, false},
        {"Deep24Bit.wav", 2, 44100, 24, 441.0, 400, -1, 0, false},
    };
    for (const Example& e : examples) {
        const std::vector<uint8_t> bytes = Build(e);
        const std::string path = dir + "/" + e.file;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // The null test comes first so that fwrite never gets a null stream. The first failure
        // ends the run with status 1, and files already written stay in place.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
        std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    }
    return 0;
}
