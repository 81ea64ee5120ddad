#include <gtest/gtest.h>

#include <cstring>

#include "TempDir.h"
#include "WavWriter.h"
#include "base/ByteOrder.h"
#include "samples/CWaveFile.h"

using namespace kestrova::test;

namespace {

// The bytes of a literal, embedded zeros included.
template <size_t N> std::vector<uint8_t> Bytes(const char (&text)[N]) {
    return {text, text + N - 1};
}

// RIFF WAVE around the chunks given, with a canonical 16-byte fmt unless the caller brings its own.
std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks, uint32_t riffSize = 0) {
    std::vector<uint8_t> out = Bytes("RIFF");
    AppendLe32(out, riffSize ? riffSize : static_cast<uint32_t>(chunks.size() + 4));
    std::vector<uint8_t> wave = Bytes("WAVE");
    out.insert(out.end(), wave.begin(), wave.end());
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

std::vector<uint8_t> Fmt16(uint16_t channels = 1, uint32_t rate = 44100, uint16_t bits = 16) {
    std::vector<uint8_t> p;
    AppendLe16(p, 1);
    AppendLe16(p, channels);
    AppendLe32(p, rate);
    AppendLe32(p, rate * channels * 2);
    AppendLe16(p, static_cast<uint16_t>(channels * 2));
    AppendLe16(p, bits);
    std::vector<uint8_t> c;
    AppendChunk(c, "fmt ", p);
    return c;
}

std::vector<uint8_t> SmplChunk(uint32_t note, uint32_t fraction, uint32_t loops, uint32_t type = 0,
                               uint32_t start = 0, uint32_t end = 0) {
    std::vector<uint8_t> p;
    for (uint32_t v : {0u, 0u, 22675u, note, fraction, 0u, 0u, loops, 0u})
        AppendLe32(p, v);
    if (loops)
        for (uint32_t v : {0u, type, start, end, 0u, 0u})
            AppendLe32(p, v);
    std::vector<uint8_t> c;
    AppendChunk(c, "smpl", p);
    return c;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> Chunk(const char id[4], const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> c;
    AppendChunk(c, id, payload);
    return c;
}

class WaveFileTest : public ::testing::Test {
  protected:
    uint8_t OpenBytes(const std::vector<uint8_t>& bytes) {
        std::string path = dir.File(std::string("t").append(std::to_string(++count)) + ".wav");
        WriteFile(path, bytes);
        uint8_t rc = wave.Open(path);
        if (rc == 0) ExpectInsideMapping();
        CWaveFile headers; // reading without a mapping comes to the same
        EXPECT_EQ(headers.ReadHeaders(path), rc);
        EXPECT_EQ(headers.DataSize(), wave.DataSize());
        EXPECT_EQ(headers.m_smpl.midiUnityNote, wave.m_smpl.midiUnityNote);
        EXPECT_EQ(headers.m_loop.end, wave.m_loop.end);
        return rc;
    }
    long Offset(const uint8_t* p) const { return static_cast<long>(p - wave.m_pRiff); }
    void ExpectInsideMapping() const {
        const uint8_t* end = wave.m_pRiff + wave.m_file.m_nSize;
        EXPECT_LE(wave.m_pData + 8, end);
        EXPECT_EQ(wave.m_pCursor, wave.m_pData + 8);
        EXPECT_LE(wave.m_pCursor + wave.DataSize(), end);
    }

    TempDir dir;
    CWaveFile wave;
    int count = 0;
};

TEST_F(WaveFileTest, CanonicalHeaderHasDataAt36) {
    WavLayout s;
    s.channels = 2;
    s.data = Pcm16(std::vector<int16_t>(20, 7));
    ASSERT_EQ(OpenBytes(BuildWav(s)), 0);
    EXPECT_EQ(Offset(wave.m_pFmt), 12);
    EXPECT_EQ(Offset(wave.m_pData), 36);
    EXPECT_EQ(Offset(wave.m_pCursor), 44);
    EXPECT_EQ(wave.Channels(), 2);
    EXPECT_EQ(wave.SampleRate(), 44100u);
    EXPECT_EQ(wave.BitsPerSample(), 16);
    EXPECT_EQ(wave.DataSize(), 40u);
    EXPECT_TRUE(wave.FoundByChunkWalk());
    // No smpl chunk: the preset records.
    EXPECT_EQ(wave.m_smpl.id, 0x6C706D73u);
    EXPECT_EQ(wave.m_smpl.midiUnityNote, 0u);
    EXPECT_EQ(wave.m_smpl.sampleLoops, 0u);
    EXPECT_EQ(wave.m_loop.type, 0u);
    EXPECT_EQ(wave.m_loop.end, 0u);
}

// Where the data chunk and the smpl values are found, for layouts of well-formed and slightly broken files.
struct LayoutCase {
    const char* name;
    std::vector<uint8_t> bytes;
    long dataOffset;
    uint32_t dataSize;
    uint32_t unityNote; // 0: no smpl expected
    uint32_t loopEnd;
};

std::vector<LayoutCase> LayoutCases() {
    const std::vector<uint8_t> audio = Pcm16({1, 2, 3, 4});
    std::vector<LayoutCase> cases;
    {
        WavLayout s;
        s.fmtSize = 18;
        s.data = audio;
        cases.push_back({"fmt18", BuildWav(s), 38, 8, 0, 0});
        s.fmtSize = 40;
        cases.push_back({"fmt40", BuildWav(s), 60, 8, 0, 0});
    }
    // "data" inside a LIST text before the real chunk is not a chunk.
    cases.push_back(
        {"dataInsideListText",
         Riff(Cat({Fmt16(), Chunk("LIST", Bytes("INFOICMT\x0c\0\0\0no data here")), Chunk("data", audio)})),
         36 + 8 + 24, 8, 0, 0});
    // An odd LIST chunk with its pad byte, and one whose writer forgot the pad byte.
    cases.push_back({"oddListPadded", Riff(Cat({Fmt16(), Chunk("LIST", Bytes("abc")), Chunk("data", audio)})),
                     36 + 12, 8, 0, 0});
    {
        std::vector<uint8_t> list = Bytes("LIST");
        AppendLe32(list, 3);
        list.push_back('a'), list.push_back('b'), list.push_back('c');
        cases.push_back(
            {"oddListUnpadded", Riff(Cat({Fmt16(), list, Chunk("data", audio)})), 36 + 11, 8, 0, 0});
    }
    {
        // Odd chunks whose writer forgot the pad byte, where the byte after them happens to look like
        // part of a chunk id: the smpl after them is still found.
        std::vector<uint8_t> oddData = Bytes("data");
        AppendLe32(oddData, 3);
        oddData.insert(oddData.end(), {1, 2, 3});
        // Past the first few kilobytes, where a reader of the headers has to read again.
        std::vector<uint8_t> longOdd = Bytes("data");
        AppendLe32(longOdd, 9999);
        longOdd.resize(longOdd.size() + 9999, 0x3C);
        cases.push_back({"longOddDataUnpaddedThenSmpl",
                         Riff(Cat({Fmt16(), longOdd, SmplChunk(59, 0, 1, 0, 0, 7)})), 36, 9999, 59, 7});
        cases.push_back({"oddDataUnpaddedThenSmpl",
                         Riff(Cat({Fmt16(), oddData, SmplChunk(60, 0, 1, 0, 0, 1)})), 36, 3, 60, 1});
        std::vector<uint8_t> oddList = Bytes("LIST");
        AppendLe32(oddList, 5);
        oddList.insert(oddList.end(), {'I', 'N', 'F', 'O', 'x'});
        cases.push_back({"oddListUnpaddedBeforeSmpl",
                         Riff(Cat({Fmt16(), Chunk("data", audio), oddList, SmplChunk(60, 0, 1, 0, 2, 4)})),
                         36, 8, 60, 4});
        // The same before the audio, with "data" in its text: the text is no chunk header.
        std::vector<uint8_t> textList = Bytes("LIST");
        AppendLe32(textList, 9);
        textList.insert(textList.end(), {'I', 'N', 'F', 'O', 'd', 'a', 't', 'a', '!'});
        std::vector<uint8_t> longAudio(64, 0);
        cases.push_back({"oddListUnpaddedWithDataText",
                         Riff(Cat({Fmt16(), textList, Chunk("data", longAudio), SmplChunk(61, 0, 0)})),
                         36 + 8 + 9, 64, 61, 0});
    }
    cases.push_back({"smplAfterData",
                     Riff(Cat({Fmt16(), Chunk("data", audio), SmplChunk(60, 0, 1, 0, 0, 4)})), 36, 8, 60, 4});
    cases.push_back({"smplBeforeData",
                     Riff(Cat({Fmt16(), SmplChunk(61, 0, 1, 0, 1, 3), Chunk("data", audio)})), 36 + 68, 8, 61,
                     3});
    cases.push_back({"smplRightAfterEmptyData", Riff(Cat({Fmt16(), Chunk("data", {}), SmplChunk(62, 0, 0)})),
                     36, 0, 62, 0});
    // The bytes "smpl" inside the audio are audio, not a chunk.
    cases.push_back(
        {"smplBytesInsideAudio",
         Riff(Cat({Fmt16(), Chunk("data", Cat({Bytes("smpl"), std::vector<uint8_t>(60, 0x3c)}))})), 36, 64, 0,
         0});
    {
        // A fmt chunk whose size lies: the fallback scan still finds data, and the smpl after it.
        std::vector<uint8_t> fmt = Fmt16();
        fmt[4] = 0xF0, fmt[5] = 0xFF, fmt[6] = 0xFF, fmt[7] = 0x7F;
        cases.push_back({"fmtSizeLies", Riff(Cat({fmt, Chunk("data", audio), SmplChunk(63, 0, 1, 0, 0, 2)})),
                         36, 8, 63, 2});
    }
    {
        // A data size past the end of the file is clamped to the file.
        std::vector<uint8_t> data = Bytes("data");
        AppendLe32(data, 0xFFFFFFF0u);
        cases.push_back({"dataSizePastEnd", Riff(Cat({Fmt16(), data, audio})), 36, 8, 0, 0});
    }
    return cases;
}

TEST_F(WaveFileTest, FindsChunksByWalkingTheList) {
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        CWaveFile fresh;
        std::string path = dir.File(std::string(c.name) + ".wav");
        WriteFile(path, c.bytes);
        ASSERT_EQ(fresh.Open(path), 0);
        EXPECT_EQ(fresh.m_pData - fresh.m_pRiff, c.dataOffset);
        EXPECT_EQ(fresh.m_pCursor, fresh.m_pData + 8);
        EXPECT_EQ(fresh.DataSize(), c.dataSize);
        EXPECT_LE(fresh.m_pCursor + fresh.DataSize(), fresh.m_pRiff + fresh.m_file.m_nSize);
        EXPECT_EQ(fresh.m_smpl.id, 0x6C706D73u);
        EXPECT_EQ(fresh.m_smpl.midiUnityNote, c.unityNote);
        EXPECT_EQ(fresh.m_loop.end, c.loopEnd);

        // Reading only the headers finds the same, and keeps nothing open.
        CWaveFile headers;
        ASSERT_EQ(headers.ReadHeaders(path), 0);
        EXPECT_EQ(headers.m_pCursor, nullptr);
        EXPECT_EQ(headers.m_file.m_nSize, 0u);
        EXPECT_EQ(headers.DataSize(), c.dataSize);
        EXPECT_EQ(headers.DeclaredDataSize(), fresh.DeclaredDataSize());
        EXPECT_EQ(headers.Channels(), fresh.Channels());
        EXPECT_EQ(headers.SampleRate(), fresh.SampleRate());
        EXPECT_EQ(headers.BitsPerSample(), fresh.BitsPerSample());
        EXPECT_EQ(headers.FoundByChunkWalk(), fresh.FoundByChunkWalk());
        EXPECT_EQ(headers.m_smpl.midiUnityNote, c.unityNote);
        EXPECT_EQ(headers.m_loop.end, c.loopEnd);
    }
}

TEST_F(WaveFileTest, SmplHeaderAndFirstLoopAreCopied) {
    WavLayout s;
    s.data = Pcm16(std::vector<int16_t>(100, 1));
    s.withSmpl = true;
    s.unityNote = 60;
    s.pitchFraction = 0x80000000u;
    s.loopCount = 1;
    s.loopType = 0;
    s.loopStart = 10;
    s.loopEnd = 90;
    ASSERT_EQ(OpenBytes(BuildWav(s)), 0);
    EXPECT_EQ(wave.m_smpl.size, 60u);
    EXPECT_EQ(wave.m_smpl.midiUnityNote, 60u);
    EXPECT_EQ(wave.m_smpl.midiPitchFraction, 0x80000000u);
    EXPECT_EQ(wave.m_smpl.sampleLoops, 1u);
    EXPECT_EQ(wave.m_loop.start, 10u);
    EXPECT_EQ(wave.m_loop.end, 90u);

    // Without loops only the header is copied; opening again forgets the previous file's loop.
    s.loopCount = 0;
    s.unityNote = 48;
    ASSERT_EQ(OpenBytes(BuildWav(s)), 0);
    EXPECT_EQ(wave.m_smpl.midiUnityNote, 48u);
    EXPECT_EQ(wave.m_loop.start, 0u);
    EXPECT_EQ(wave.m_loop.end, 0u);
}

TEST_F(WaveFileTest, SmplCutShortByTheEndOfTheFile) {
    // A header that does not fit is no match; a loop record that does not fit is not copied.
    std::vector<uint8_t> full =
        Riff(Cat({Fmt16(), Chunk("data", Pcm16({1, 2})), SmplChunk(60, 0, 1, 0, 5, 9)}));
    std::vector<uint8_t> noLoop(full.begin(), full.end() - 1);
    ASSERT_EQ(OpenBytes(noLoop), 0);
    EXPECT_EQ(wave.m_smpl.midiUnityNote, 60u);
    EXPECT_EQ(wave.m_loop.end, 0u);
    std::vector<uint8_t> noHeader(full.begin(), full.begin() + 48 + 40);
    ASSERT_EQ(OpenBytes(noHeader), 0);
    EXPECT_EQ(wave.m_smpl.midiUnityNote, 0u);
}

TEST_F(WaveFileTest, RejectsWhatIsNoWavFile) {
    const std::vector<uint8_t> good = Riff(Cat({Fmt16(), Chunk("data", Pcm16({1, 2}))}));
    std::vector<uint8_t> rifx = good;
    rifx[3] = 'X';
    std::vector<uint8_t> avi = good;
    std::memcpy(avi.data() + 8, "AVI ", 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t code;
    } cases[] = {
        {"RIFX", rifx, 2},
        {"AVI", avi, 3},
        {"listBeforeFmt", Riff(Cat({Chunk("LIST", Bytes("INFO")), Fmt16(), Chunk("data", {})})), 4},
        {"noData", Riff(Cat({Fmt16(), Chunk("LIST", Bytes("INFOdat"))})), 5},
        {"onlyRiff", Bytes("RIFF"), 3},
        {"threeBytes", Bytes("RIF"), 2},
        {"fmtCutShort", std::vector<uint8_t>(good.begin(), good.begin() + 35), 4},
        {"hugeFmtNoData",
         [] {
             std::vector<uint8_t> fmt = Fmt16();
             fmt[4] = fmt[5] = fmt[6] = fmt[7] = 0xFF;
             return Riff(fmt);
         }(),
         5},
        {"zeroLength", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenBytes(c.bytes), c.code);
    }
    EXPECT_EQ(wave.Open(dir.File("missing.wav")), 1);
    EXPECT_EQ(wave.Open(dir.Path()), 1); // a folder is not a file
    EXPECT_EQ(wave.ReadHeaders(dir.Path()), 1);
}

TEST_F(WaveFileTest, EveryTruncationStaysInsideTheFile) {
    WavLayout s;
    s.channels = 2;
    s.listBeforeData = Bytes("INFOICMT\x06\0\0\0dataxx");
    s.data = Pcm16(std::vector<int16_t>(16, -3));
    s.withSmpl = true;
    s.unityNote = 64;
    s.loopCount = 1;
    s.loopEnd = 8;
    const std::vector<uint8_t> full = BuildWav(s);
    for (size_t n = 0; n <= full.size(); ++n) {
        SCOPED_TRACE(n);
        uint8_t rc = OpenBytes(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
        if (n < 36) {
            EXPECT_NE(rc, 0);
        }
    }
}

} // namespace
