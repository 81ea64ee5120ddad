// Fixtures of each kind the sampler cannot take, converted through the list as the intake does.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "ConvertFixture.h"
#include "pitch/PitchDetector.h"
#include "samples/CWaveFile.h"
#include "samples/LoopCheck.h"

using kestrova::test::ReadWave16;
using kestrova::test::SoundFileLayout;
using kestrova::test::Tones;

namespace {

// The fields up to frames describe the source file and the mix-down; the rest is what the list,
// its tool tip and the converted file should show.
struct FormatCase {
    const char* label;
    const char* file;
    int format;
    int rate;
    int channels;
    MixDown mix;
    size_t frames;
    uint32_t sentRate;
    int sentChannels;
    uint32_t sentFrames;
    const char* bitsCell;
    const char* from;
};

// Rates up to 48000 stay as they are, and the higher ones here are halved: 9600 frames at 96000 Hz
// become 4800. The odd count of 8821 frames at 88200 Hz gives 4410.5, which is rounded up to 4411.
// Some suffixes are in mixed case, so recognising a file must not depend on that.
const FormatCase kFormats[] = {
    {"wav24", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, MixDown::None, 1000, 44100, 2, 1000,
     "24\u219216", "24-bit 44.1 kHz stereo WAV"},
    {"float", "b.WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, MixDown::None, 1000, 48000, 1, 1000,
     "32f\u219216", "32-bit float 48 kHz mono WAV"},
    {"u8", "c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, MixDown::None, 500, 22050, 1, 500,
     "8\u219216", "8-bit 22.05 kHz mono WAV"},
    {"flac16", "d.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, MixDown::None, 1000, 44100, 2, 1000,
     "16\u219216", "16-bit 44.1 kHz stereo FLAC"},
    {"wav96k", "e.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, MixDown::None, 9600, 48000, 2, 4800,
     "24\u219216", "24-bit 96 kHz stereo WAV"},
    {"flac88k", "f.Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 88200, 1, MixDown::None, 8821, 44100, 1, 4411,
     "24\u219216", "24-bit 88.2 kHz mono FLAC"},
    {"aiff24", "g.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 32000, 1, MixDown::None, 700, 32000, 1, 700,
     "24\u219216", "24-bit 32 kHz mono AIFF"},
    {"six_to_stereo", "h.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 6, MixDown::Stereo, 1000, 48000, 2,
     1000, "16\u219216", "16-bit 48 kHz 6-channel WAV"},
    {"six_to_mono", "i.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 6, MixDown::Mono, 1000, 48000, 1,
     1000, "24\u219216", "24-bit 48 kHz 6-channel FLAC"},
};

class ConvertFormats : public ConvertFixture, public ::testing::WithParamInterface<FormatCase> {};

// Follows a file from disk through the list to the converted copy, and checks that the entry, the
// displayed cells and the audio agree with one another.
TEST_P(ConvertFormats, TheListHoldsWhatWillBeSent) {
    const FormatCase& c = GetParam();
    settings.m_eMixDown = c.mix;
    // The new mix-down must reach the converter before the file is added, because adding is what
    // converts it.
    converter.SetSettings(settings);
    SoundFileLayout sound;
    sound.format = c.format;
    sound.rate = c.rate;
    sound.channels = c.channels;
    sound.frames = Tones({{440.0, 0.5}}, c.rate, c.frames, c.channels, true);
    const std::string path = Make(c.file, sound);

    const SampleEntry* e = Add(path);
    ASSERT_NE(e, nullptr) << (converter.TakeProblems().empty() ? "" : converter.TakeProblems().front());
    EXPECT_TRUE(converter.TakeProblems().empty());
    EXPECT_EQ(e->m_bValid, 1);
    // The entry keeps the path of the source file, while its format fields describe the converted
    // audio. SendPath, used further down, leads to the converted file.
    EXPECT_EQ(e->m_strPath, path);
    // The display name is the file name without its suffix, and the names in the table have a
    // single letter before the dot.
    EXPECT_EQ(e->m_strName, std::string(c.file).substr(0, 1));
    EXPECT_EQ(e->m_nSampleRate, c.sentRate);
    EXPECT_EQ(e->m_nChannels, c.sentChannels);
    EXPECT_EQ(e->m_nBitsPerSample, 16);
    // The word count includes the silent tail the list adds, so that is taken off before dividing
    // by the channels to get back to frames of audio.
    EXPECT_EQ((e->m_nDataWords - e->m_nPadWords) / e->m_nChannels, c.sentFrames);

    const std::vector<std::string> cells = CSampleList::CellTexts(*e);
    EXPECT_EQ(cells[8], c.bitsCell);
    EXPECT_EQ(cells[10], "+");
    EXPECT_EQ(cells[15], path);
    // The text names the source first and the result second. 44100 and 22050 Hz need decimals; the
    // other rates in the table are whole kilohertz, so an integer division is enough.
    EXPECT_EQ(CSampleList::ConvertedToolTip(*e),
              std::string(c.from) + ", converted to 16-bit " +
                  (c.sentRate == 44100   ? "44.1"
                   : c.sentRate == 22050 ? "22.05"
                                         : std::to_string(c.sentRate / 1000)) +
                  " kHz " + (c.sentChannels == 1 ? "mono" : "stereo"));

    const kestrova::test::Wave16 sent = ReadWave16(e->SendPath());
    ASSERT_TRUE(sent.ok);
    EXPECT_EQ(sent.bits, 16);
    EXPECT_EQ(sent.rate, c.sentRate);
    EXPECT_EQ(sent.channels, c.sentChannels);
    // The file holds the audio alone; the tail counted in the entry's words is not part of it.
    EXPECT_EQ(sent.samples.size(), size_t(c.sentFrames) * size_t(c.sentChannels));
    EXPECT_EQ(sent.loops, 0u); // the fixture has no loop, so none is made up
}

// The label becomes part of the test's name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ConvertFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.label); });

// 8- and 16-bit integer sources carry 16-bit steps already: they arrive bit for bit, without dither.
TEST_F(ConvertFixture, IntegerSourcesOfSixteenBitsOrFewerConvertExactly) {
    const int formats[] = {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                           SF_FORMAT_WAV | SF_FORMAT_PCM_U8};
    int n = 0;
    for (int format : formats) {
        // Masks off the container bits so that the sample type can be compared on its own.
        const bool eight = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8;
        SoundFileLayout sound;
        sound.format = format;
        sound.channels = 2;
        std::vector<int16_t> want;
        for (int i = 0; i < 2000; ++i) {
            // An 8-bit step equals 256 steps of 16 bits, so the expected 8-bit values are
            // multiples of 256: i = 0 gives -127 * 256 = -32512. The 16-bit branch scatters its
            // values over the full range instead.
            const int v = eight ? ((i * 37) % 255 - 127) * 256 : (i * 7919) % 65536 - 32768;
            sound.frames.push_back(v / 32768.0);
            want.push_back(int16_t(v));
        }
        // The counter gives each file its own name. The AIFF file gets a .flac suffix here, so its
        // name does not tell what it really contains.
        const SampleEntry* e = Add(Make("exact" + std::to_string(++n) + (eight ? ".wav" : ".flac"), sound));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ReadWave16(e->SendPath()).samples, want) << format;
    }
}

TEST_F(ConvertFixture, AiffLoopAndBaseNoteAreKeptAndTheLoopScalesWithTheRate) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    sound.rate = 96000;
    sound.frames = Tones({{440.0, 0.5}}, 96000, 96000);
    sound.instrument = true;
    sound.baseNote = 64;
    sound.loop = true;
    sound.loopStart = 9600;
    sound.loopEnd = 76801; // the marker after the loop's last frame, 76800
    const SampleEntry* e = Add(Make("loop.aif", sound));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nSampleRate, 48000u);
    EXPECT_EQ(e->m_nRootKey, 64);
    EXPECT_EQ(e->m_nLowKey, 64);
    EXPECT_EQ(e->m_nLoopMode, 0);
    EXPECT_EQ(e->m_nLoopStart, 4800u);
    EXPECT_EQ(e->m_nLoopEnd, 38400u); // start, then the loop's 67201 frames halved (33601)
    EXPECT_EQ(CSampleList::CellTexts(*e)[9], "0");
    EXPECT_EQ(LoopTypeNote(*e), "");

    // A forward/backward sustain loop arrives forward, and says so.
    sound.aiffPlayMode = 2;
    const SampleEntry* turning = Add(Make("turning.aif", sound));
    ASSERT_NE(turning, nullptr);
    EXPECT_EQ(turning->m_nLoopMode, 0);
    EXPECT_EQ(turning->m_nLoopStart, 4800u);
    EXPECT_EQ(turning->m_nLoopEnd, 38400u);
    EXPECT_EQ(CSampleList::CellTexts(*turning)[9], "0?");
    EXPECT_EQ(LoopTypeNote(*turning), "ping-pong loop sent as a forward loop");
}

// AIFF detune means what the Fine cell means (positive raises): it is the fine tune as it is, to the cent.
TEST_F(ConvertFixture, AiffDetuneIsTheFineTuneToTheCent) {
    // Covers both signs, both ends of the half-semitone range and single cents, where rounding to
    // coarser steps or a swapped sign would show.
    for (int detune : {-25, 10, 7, -50, 50, 1, -1}) {
        SCOPED_TRACE(detune);
        SoundFileLayout sound;
        sound.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
        sound.frames = Tones({{440.0, 0.5}}, 44100, 1000);
        sound.instrument = true;
        sound.baseNote = 60;
        sound.detune = detune;
        const SampleEntry* e = Add(Make("detune" + std::to_string(detune) + ".aiff", sound));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_nRootKey, 60);
        // The narrow tolerance allows for floating-point error but not for rounding to some
        // coarser tuning step.
        EXPECT_NEAR(e->m_dFineCents, double(detune), 1e-6);
        EXPECT_EQ(e->m_nLoopMode, 1); // no loop: as a WAV file without one
    }
}

// A WAV file's smpl chunk is read by Kestrova's own reader and carried over as it was, loop scaled.
TEST_F(ConvertFixture, WavSmplChunkIsCarriedOverWithTheLoopScaled) {
    kestrova::test::WavLayout layout;
    layout.channels = 1;
    layout.sampleRate = 96000;
    layout.bitsPerSample = 24;
    for (int i = 0; i < 9600; ++i) {
        const int v = int(std::lround(2000000.0 * std::sin(i * 0.05)));
        layout.data.push_back(uint8_t(v));
        layout.data.push_back(uint8_t(v >> 8));
        layout.data.push_back(uint8_t(v >> 16));
    }
    layout.withSmpl = true;
    layout.unityNote = 62;
    layout.pitchFraction = 0x80000000u;
    layout.loopCount = 1;
    layout.loopStart = 0;
    layout.loopEnd = 9600;
    const std::string path = dir.File("smpl.wav");
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    const SampleEntry* e = Add(path);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nRootKey, 62);
    EXPECT_NEAR(e->m_dFineCents, -50.0, 1e-6);
    EXPECT_EQ(e->m_nLoopStart, 0u);
    EXPECT_EQ(e->m_nLoopEnd, 4799u); // 0 to 9600, one past the last frame: the whole sample
    // A loop over the whole length stays whole: no zero tail, as for Kestrova's own WAV files.
    EXPECT_EQ(e->m_nPadWords, 0);
    EXPECT_EQ(e->m_nFrames, 4800u);
    // The converted file is the one writer's: the name inside, the pitch exactly as read.
    CWaveFile sent;
    ASSERT_EQ(sent.Open(e->SendPath()), 0);
    EXPECT_TRUE(sent.WrittenByKestrova());
    EXPECT_EQ(sent.InfoName(), "smpl");
    EXPECT_EQ(sent.m_smpl.midiUnityNote, 62u);
    EXPECT_EQ(sent.m_smpl.midiPitchFraction, 0x80000000u);
}

// A loop that runs past the end ends at the end, with the same note whether or not the file was resampled.
TEST_F(ConvertFixture, ALoopPastTheEndIsClampedWithAndWithoutResampling) {
    for (const uint32_t rate : {96000u, 44100u}) {
        SCOPED_TRACE(rate);
        kestrova::test::WavLayout layout;
        layout.channels = 1;
        layout.sampleRate = rate;
        layout.bitsPerSample = 24;
        for (int i = 0; i < 9600; ++i) {
            const int v = int(std::lround(2000000.0 * std::sin(i * 0.05)));
            layout.data.push_back(uint8_t(v));
            layout.data.push_back(uint8_t(v >> 8));
            layout.data.push_back(uint8_t(v >> 16));
        }
        layout.withSmpl = true;
        layout.loopCount = 1;
        layout.loopStart = 96;
        layout.loopEnd = 20000;
        const std::string path = dir.File("past" + std::to_string(rate) + ".wav");
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
        const SampleEntry* e = Add(path);
        ASSERT_NE(e, nullptr);
        const uint32_t frames = rate == 96000 ? 4800u : 9600u;
        EXPECT_EQ(e->m_nLoopStart, rate == 96000 ? 48u : 96u);
        EXPECT_EQ(e->m_nLoopEnd, frames - 1);
        EXPECT_EQ(CSampleList::CellTexts(*e)[9], "0?");
        EXPECT_NE(LoopClampNote(*e).find("ran past the end of the sample of " + std::to_string(frames) +
                                         " frames; it ends at the end"),
                  std::string::npos)
            << LoopClampNote(*e);
    }
}

// Puts a converted row beside an invalid one, so that the caption, the transfer button and the
// erase command have to tell them apart.
TEST_F(ConvertFixture, ConvertedRowsCountAsValidAndSurviveEraseInvalid) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    sound.frames = Tones({{440.0, 0.5}}, 44100, 44100);
    Add(Make("keep.flac", sound));
    kestrova::test::WavLayout bad;
    bad.sampleRate = 1999; // 16-bit but too slow: nothing to convert it to
    bad.data = kestrova::test::Pcm16(kestrova::test::Sine(100, 1999, 100));
    kestrova::test::WriteFile(dir.File("slow.wav"), kestrova::test::BuildWav(bad));
    Add(dir.File("slow.wav"));
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    // 44100 mono frames of 2 bytes are 88200 bytes, shown as 0.09 MB with a megabyte of a million
    // bytes. The invalid row is counted by itself and adds nothing to the size.
    EXPECT_EQ(list.TransferCaption(), "Transfer 1 Sample(s) = 0.09 MB to Device - 1 Invalid Sample(s)");
    // One invalid row is enough to block the transfer, even though another row could be sent;
    // erasing it opens the way again.
    EXPECT_FALSE(list.TransferEnabled());
    list.OnEraseInvalid();
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    EXPECT_TRUE(list.m_sampleList.front().IsConverted());
    EXPECT_TRUE(list.TransferEnabled());
}

TEST_F(ConvertFixture, PitchDetectionReadsTheConvertedAudio) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    sound.rate = 96000;
    sound.frames = Tones({{440.0, 0.5}}, 96000, 96000);
    const SampleEntry* e = Add(Make("a440.wav", sound));
    ASSERT_NE(e, nullptr);
    const PitchDetection detection = AnalyzePitch(*e);
    ASSERT_EQ(detection.result, PitchResult::kTuned);
    // Note 69 is the A at 440 Hz. If the 48 kHz audio were analysed as if it still had the
    // source's 96 kHz, the pitch would come out an octave too high, as note 81.
    EXPECT_EQ(detection.match.note, 69);
}

// The two kinds of file differ here: a 24-bit WAV is still listed, but as invalid, while a FLAC
// file is left out without a message. Neither leaves anything in the cache.
TEST_F(ConvertFixture, WithConversionOffNothingChanges) {
    settings.m_bEnabled = false;
    converter.SetSettings(settings);
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    sound.frames = Tones({{440.0, 0.5}}, 44100, 100);
    const SampleEntry* e = Add(Make("off.wav", sound));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_bValid, 0);
    EXPECT_FALSE(e->IsConverted());
    // Without a conversion the cell shows the source's own bit depth, with no arrow to 16.
    EXPECT_EQ(CSampleList::CellTexts(*e)[8], "24");
    sound.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    EXPECT_EQ(Add(Make("off.flac", sound)), nullptr);
    EXPECT_TRUE(converter.TakeProblems().empty());
    EXPECT_EQ(CacheFiles(), 0u);
}

// A chosen lower rate applies to files the sampler could take as they are, too.
TEST_F(ConvertFixture, AChosenRateResamplesSixteenBitWavFilesAboveIt) {
    // The file below is 16-bit PCM at 44100 Hz and would need no conversion by itself; the lower
    // target rate is the sole reason for one.
    settings.m_nTargetRate = 22050;
    converter.SetSettings(settings);
    const std::string path = dir.File("plain.wav");
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 4410));
    kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
    const SampleEntry* e = Add(path);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsConverted());
    EXPECT_EQ(e->m_nSampleRate, 22050u);
    // 4410 frames at half the rate are 2205. The other 4 are the silent tail that a sample without
    // a loop gets in the list.
    EXPECT_EQ(e->m_nFrames - 4, 2205u);
}

} // namespace

// An A-law WAV whose fmt chunk claims 16 bits: taken as PCM it would be noise. The format tag sends it to
// the conversion, which decodes it; without conversion it is invalid.
TEST_F(ConvertFixture, ANonPcmFormatTagIsConvertedNotSentAsNoise) {
    kestrova::test::SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_ALAW;
    sound.frames = Tones({{440.0, 0.5}}, 44100, 4410);
    std::vector<uint8_t> bytes;
    {
        // The inner block closes the stream once the bytes are copied, before the patched version
        // is written under another name.
        std::ifstream in(Make("alaw.wav", sound), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 36u);
    // In the plain header layout the format tag starts at byte 20 and the bits per sample at byte
    // 34. Checking the tag first confirms that layout before the other field is overwritten.
    EXPECT_EQ(bytes[20], 6); // WAVE_FORMAT_ALAW
    bytes[34] = 16;
    const std::string path = dir.File("alaw16.wav");
    kestrova::test::WriteFile(path, bytes);

    SampleEntry plain;
    plain.m_strPath = path;
    // Reads the header without a converter. The return value of 1 says the file was read as a WAV
    // file, and the format tag is what makes it invalid despite the claimed 16 bits.
    ASSERT_EQ(CSampleList::ReadWaveInfo(plain), 1);
    EXPECT_EQ(plain.m_bValid, 0);
    EXPECT_EQ(plain.m_nFormatTag, 6);

    const SampleEntry* e = Add(path);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsConverted());
    EXPECT_EQ(e->m_bValid, 1);
    // A-law stores one byte per sample, so 4410 bytes are 4410 frames plus the tail of 4. Read as
    // 16-bit words they would give half as many.
    EXPECT_EQ(e->m_nFrames, 4410u + 4u);
    // The decoded tone, not the A-law bytes read as words.
    const kestrova::test::Wave16 sent = kestrova::test::ReadWave16(e->SendPath());
    std::vector<double> x(sent.samples.begin(), sent.samples.end());
    // The tone was written at half of full scale, 16384, and the limit of 14746 leaves some room
    // for the codec's loss. Undecoded bytes would not put nearly that much energy at 440 Hz.
    EXPECT_GT(kestrova::test::ToneAmplitude(x, 440.0, 44100.0), 0.45 * 32768.0);
}
