// The sustain loop's play mode read from an AIFF file's INST chunk, through the chunk walk every reader
// shares: an odd chunk with or without its pad byte before it, and files that hold none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "convert/AiffLoopMode.h"

namespace {

std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    return id + Be32(uint32_t(body.size())) + body + (pad && body.size() % 2 ? std::string(1, '\0') : "");
}

// Base note, detune, key and velocity range, gain, then the sustain loop: mode, begin and end markers.
std::string Inst(uint8_t mode) {
    return Chunk("INST",
                 std::string{60, 0, 0, 127, 0, 127, 0, 0, 0, char(mode), 0, 1, 0, 2} + std::string(6, '\0'));
}

std::string Form(const std::string& type, const std::string& chunks) {
    return "FORM" + Be32(uint32_t(chunks.size() + 4)) + type + chunks;
}

} // namespace

TEST(AiffLoopMode, TheInstChunkSaysTheSustainLoopsMode) {
    const std::string comm = Chunk("COMM", std::string(18, '\0'));
    struct Row {
        const char* what;
        std::string bytes;
        int mode;
    };
    const Row rows[] = {
        {"forward/backward", Form("AIFF", comm + Inst(2)), 2},
        {"forward, in an AIFC file", Form("AIFC", comm + Inst(1)), 1},
        {"after an odd chunk with its pad byte", Form("AIFF", comm + Chunk("NAME", "abc") + Inst(2)), 2},
        {"after an odd chunk without its pad byte",
         Form("AIFF", comm + Chunk("NAME", "abc", false) + Inst(2)), 2},
        {"no INST chunk", Form("AIFF", comm), -1},
        {"an INST chunk too short", Form("AIFF", comm + Chunk("INST", "abcd")), -1},
        {"a chunk size past the end", Form("AIFF", "COMM" + Be32(0xFFFFFFF0u) + Inst(2)), -1},
        {"no AIFF file", Form("WAVE", comm + Inst(2)), -1},
        {"empty", "", -1},
    };
    kestrova::test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = dir.File("loop.aiff");
        kestrova::test::WriteFile(path, std::vector<uint8_t>(row.bytes.begin(), row.bytes.end()));
        EXPECT_EQ(AiffSustainPlayMode(path), row.mode);
    }
    EXPECT_EQ(AiffSustainPlayMode(dir.File("missing.aiff")), -1);
}
