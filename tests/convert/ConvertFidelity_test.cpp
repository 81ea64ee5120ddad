// What arrives is what the file holds: channel layouts, files cut short, lengths that are not known in
// advance, samples above full scale or not numbers, and values that are 16-bit already.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ConvertFixture.h"
#include "convert/ConversionPlan.h"
#include "convert/DeclaredLength.h"
#include "convert/FileConversion.h"

using kestrova::test::ReadWave16;
using kestrova::test::SoundFileLayout;
using kestrova::test::Tones;
using kestrova::test::Wave16;

namespace fs = std::filesystem;

namespace {

// Reads a file's raw bytes so a test can patch a header or cut the end off. A file that cannot be
// opened gives an empty vector, which is why some callers assert a minimum size before they index
// into it.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts at the channel's first sample and steps by the channel count, since the samples are
// interleaved; n counts the frames visited. A file with no samples gives 0.0 instead of a division
// by zero.
double ChannelRms(const Wave16& w, int channel) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = size_t(channel); i < w.samples.size(); i += w.channels, ++n)
        sum += double(w.samples[i]) * w.samples[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// A tone on one channel, silence on the others.
std::vector<double> OnlyChannel(int channels, int loud, size_t frames) {
    // Starts with silence everywhere, then fills one slot per interleaved frame. With 6 channels
    // and loud = 3, frame 2 writes index 15. The sine assumes 48000 Hz, so the caller has to store
    // the sound at that rate.
    std::vector<double> out(frames * size_t(channels), 0.0);
    for (size_t f = 0; f < frames; ++f)
        out[f * size_t(channels) + size_t(loud)] = 0.5 * std::sin(2.0 * M_PI * 440.0 * double(f) / 48000.0);
    return out;
}

// One row is a source layout, the channel that sounds, the mix-down to apply and what should be
// heard afterwards. When sent is false the file must be refused, and the two hearing flags are not
// looked at.
struct LayoutCase {
    const char* label;
    std::vector<int> map; // empty: a plain WAV file that names no layout
    int loud;             // the channel that carries the tone
    MixDown mix;
    bool sent;
    bool leftHears;
    bool rightHears; // for mono: the one channel
};

const int L = SF_CHANNEL_MAP_LEFT, R = SF_CHANNEL_MAP_RIGHT, C = SF_CHANNEL_MAP_CENTER,
          LFE = SF_CHANNEL_MAP_LFE, BL = SF_CHANNEL_MAP_REAR_LEFT, BR = SF_CHANNEL_MAP_REAR_RIGHT,
          SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT;

const LayoutCase kLayouts[] = {
    {"centre_of_3_0_on_both_sides", {L, R, C}, 2, MixDown::Stereo, true, true, true},
    {"lfe_of_mask_f_nowhere", {L, R, C, LFE}, 3, MixDown::Stereo, true, false, false},
    {"back_right_of_mask_633_right", {L, R, BL, BR, SL, SR}, 3, MixDown::Stereo, true, false, true},
    {"side_left_of_mask_633_left", {L, R, BL, BR, SL, SR}, 4, MixDown::Stereo, true, true, false},
    {"lfe_of_5_1_not_in_mono", {L, R, C, LFE, BL, BR}, 3, MixDown::Mono, true, false, false},
    {"rear_of_5_1_in_mono", {L, R, C, LFE, BL, BR}, 5, MixDown::Mono, true, false, true},
    {"no_layout_refused_for_stereo", {}, 0, MixDown::Stereo, false, false, false},
    {"no_layout_refused_for_mono", {}, 0, MixDown::Mono, false, false, false},
    {"no_layout_averaged", {}, 5, MixDown::Average, true, false, true},
    {"lfe_of_5_1_averaged", {L, R, C, LFE, BL, BR}, 3, MixDown::Average, true, false, true},
};

class ConvertLayouts : public ConvertFixture, public ::testing::WithParamInterface<LayoutCase> {};

// Puts the tone on one speaker, mixes down and checks by loudness which output channels carry it.
// That shows the routing without tying the test to exact mix gains.
TEST_P(ConvertLayouts, ChannelsGoWhereTheirSpeakersAre) {
    const LayoutCase& c = GetParam();
    settings.m_eMixDown = c.mix;
    // The converter is handed the settings again after the change; this has to come before Prepare
    // for the row's mix-down to apply.
    converter.SetSettings(settings);
    SoundFileLayout sound;
    // An empty map stands for a plain six-channel WAV. The extensible form can carry a speaker
    // mask and the plain one cannot, so the format on the next line follows from the map as well.
    const int channels = c.map.empty() ? 6 : int(c.map.size());
    sound.format = (c.map.empty() ? SF_FORMAT_WAV : SF_FORMAT_WAVEX) | SF_FORMAT_PCM_16;
    sound.rate = 48000;
    sound.channels = channels;
    sound.channelMap = c.map;
    sound.frames = OnlyChannel(channels, c.loud, 4800);
    const std::string path = Make(std::string(c.label) + ".wav", sound);
    const ConversionResult result = converter.Prepare(path);
    ASSERT_EQ(result.m_bConverted, c.sent) << result.m_strProblem;
    if (!c.sent) {
        EXPECT_EQ(result.m_eError, ConversionError::NotSendable);
        // A refusal has to give its reason in the text and its remedy as a separate advice value,
        // so that each front end can word the remedy in terms of its own options.
        EXPECT_NE(result.m_strProblem.find("does not say which speaker"), std::string::npos)
            << result.m_strProblem;
        EXPECT_EQ(result.m_eAdvice, ConversionAdvice::ChooseAverageMixDown);
        EXPECT_EQ(result.m_strProblem.find("--mixdown"), std::string::npos) << "the CLI words its options";
        EXPECT_EQ(result.m_strProblem.find("Preferences"), std::string::npos) << "the desktop its controls";
        // A refused file has no converted sample to open, so the loudness checks below do not
        // apply.
        return;
    }
    const Wave16 w = ReadWave16(result.m_sample.m_strFile);
    ASSERT_TRUE(w.ok);
    if (w.channels == 1) {
        // The tone has an RMS of about 11585 (0.5 * 32768 / 1.414), and about 1930 even when
        // averaged over six channels. A limit of 100 therefore lies far above rounding or dither
        // and far below a channel that is heard.
        EXPECT_EQ(ChannelRms(w, 0) > 100.0, c.rightHears) << ChannelRms(w, 0);
        return;
    }
    EXPECT_EQ(ChannelRms(w, 0) > 100.0, c.leftHears) << ChannelRms(w, 0);
    EXPECT_EQ(ChannelRms(w, 1) > 100.0, c.rightHears) << ChannelRms(w, 1);
    if (c.leftHears && c.rightHears) {
        // A centre speaker has to reach both sides with the same gain; the tolerance of 2 leaves
        // room for rounding and dither.
        EXPECT_NEAR(ChannelRms(w, 0), ChannelRms(w, 1), 2.0);
    }
}

// The label becomes part of the test's name, so it must be unique and hold just letters, digits
// and underscores. The test also uses it as the file name.
INSTANTIATE_TEST_SUITE_P(Masks, ConvertLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.label); });

// Average means 1/N of every channel, with a layout as without one.
TEST_F(ConvertFixture, AnAverageMixDownTakesEachChannelAtOneNth) {
    settings.m_eMixDown = MixDown::Average;
    converter.SetSettings(settings);
    for (const int loud : {0, 2, 3}) {
        SCOPED_TRACE(loud);
        SoundFileLayout sound;
        sound.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
        sound.rate = 48000;
        sound.channels = 6;
        sound.channelMap = {L, R, C, LFE, BL, BR};
        sound.frames = OnlyChannel(6, loud, 4800);
        const ConversionResult result = converter.Prepare(Make("avg" + std::to_string(loud) + ".wav", sound));
        ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
        const Wave16 w = ReadWave16(result.m_sample.m_strFile);
        ASSERT_EQ(w.channels, 1);
        // A sine of 0.5 at a sixth of its level.
        EXPECT_NEAR(ChannelRms(w, 0), 0.5 / 6.0 * 32768.0 / std::sqrt(2.0), 20.0);
    }
}

// libsndfile counts only the frames present; the data chunk says how many there should be.
TEST_F(ConvertFixture, AFileCutShortIsConvertedAndSaidToBeCutShort) {
    // The two containers store their sizes in different chunks and byte orders, so the declared
    // length has to be found in both.
    const int formats[] = {SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24};
    for (int format : formats) {
        SoundFileLayout sound;
        sound.format = format;
        sound.frames = Tones({{440.0, 0.5}}, 44100, 10000);
        const bool wav = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
        const std::string whole = Make(wav ? "whole.wav" : "whole.aiff", sound);
        const std::string cut = dir.File(wav ? "cut.wav" : "cut.aiff");
        std::vector<uint8_t> bytes = ReadBytes(whole);
        bytes.resize(bytes.size() - size_t(3000) * 3); // 3000 frames of 3 bytes; both keep the audio last
        kestrova::test::WriteFile(cut, bytes);
        const ConversionResult result = converter.Prepare(cut);
        ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
        // The header still declares 10000 frames, while 30000 - 9000 = 21000 bytes of audio
        // remain, which is 7000 frames. The lower bound allows a few frames to be lost at the cut.
        EXPECT_EQ(result.m_warnings.m_nDeclaredFrames, 10000u) << format;
        EXPECT_LE(result.m_warnings.m_nPresentFrames, 7000u) << format;
        EXPECT_GE(result.m_warnings.m_nPresentFrames, 6990u) << format;
        const std::vector<std::string> texts = WarningTexts(result.m_warnings);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("cut short"), std::string::npos);
        // The whole file says nothing.
        EXPECT_FALSE(converter.Prepare(whole).m_warnings.Any());
        // Found in the cache later, it still says so.
        CConvertCache again(dir.File("cache"));
        // This converter shares just the folder and the source files with the first one, not its
        // memory. The warning must therefore outlast the objects that first produced it.
        CSampleConverter later(settings, again);
        EXPECT_EQ(later.Prepare(cut).m_warnings, result.m_warnings);
    }
    // One notice for each cut file, two in total. The whole files add none, and the second
    // converter's notices are not counted here.
    EXPECT_EQ(converter.TakeNotices().size(), 2u);
}

// A FLAC stream cut in half: its STREAMINFO still says how long it was, and the file is never taken for a
// whole one: either it is refused for ending early or it is converted with the cut-short note.
TEST_F(ConvertFixture, AFlacFileCutShortIsNeverTakenForAWholeOne) {
    for (const int subtype : {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24}) {
        SoundFileLayout sound;
        sound.format = SF_FORMAT_FLAC | subtype;
        sound.frames = Tones({{440.0, 0.5}}, 44100, 176400); // four seconds
        const std::string whole = Make("whole" + std::to_string(subtype) + ".flac", sound);
        const std::string cut = dir.File("cut" + std::to_string(subtype) + ".flac");
        std::vector<uint8_t> bytes = ReadBytes(whole);
        bytes.resize(bytes.size() / 2);
        kestrova::test::WriteFile(cut, bytes);
        EXPECT_EQ(DeclaredFrames(whole), 176400u);
        EXPECT_EQ(DeclaredFrames(cut), 176400u);
        const ConversionResult result = converter.Prepare(cut);
        if (result.m_bConverted) {
            EXPECT_EQ(result.m_warnings.m_nDeclaredFrames, 176400u);
            EXPECT_LT(result.m_warnings.m_nPresentFrames, 176400u);
        } else {
            EXPECT_NE(result.m_strProblem.find("of the 176400 frames its header promises"), std::string::npos)
                << result.m_strProblem;
        }
        EXPECT_FALSE(converter.Prepare(whole).m_warnings.Any());
    }
}

// Works on the plan alone, so lengths that no test could write to disk can be tried.
TEST(ConversionPlanSizes, EverySizeProductIsOverflowSafe) {
    SourceFormat source;
    source.m_nRate = 96000;
    source.m_nChannels = 2;
    source.m_nBits = 24;
    // A stereo 16-bit frame takes 4 bytes, so in 64 bits 2^62 frames multiply to 0 and 2^62 + 1
    // frames to 4. A size check made after such a product would take these lengths for tiny files.
    for (uint64_t frames : {uint64_t(INT64_MAX), uint64_t(1) << 62, uint64_t(0x4000000000000001ull)}) {
        source.m_nFrames = frames;
        const ConversionPlan plan = PlanConversion(source, ConvertSettings{});
        EXPECT_FALSE(plan.m_bPossible) << frames;
        EXPECT_NE(plan.m_strProblem.find("4 GiB"), std::string::npos) << frames;
    }
    // Length not known: possible, checked on what is read.
    source.m_nFrames = 0;
    // The flag makes the difference, not the zero: a length of 0 marked as unknown must not be
    // refused up front.
    source.m_bLengthKnown = false;
    EXPECT_TRUE(PlanConversion(source, ConvertSettings{}).m_bPossible);
    // The arguments are frames and channels. With two channels a frame has 4 bytes, so
    // kMaxDataBytes / 4 frames just fit and one more does not.
    EXPECT_FALSE(FitsInWave(UINT64_MAX, 2));
    EXPECT_FALSE(FitsInWave(kMaxDataBytes / 4 + 1, 2));
    EXPECT_TRUE(FitsInWave(kMaxDataBytes / 4, 2));
}

// A FLAC stream that does not know its length (STREAMINFO total 0) and an Ogg file cut in a page.
TEST_F(ConvertFixture, StreamsOfUnknownLengthAreReadToTheEnd) {
    SoundFileLayout flac;
    flac.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    flac.channels = 2;
    flac.frames = Tones({{440.0, 0.5}}, 44100, 30000, 2);
    const std::string streamed = Make("streamed.flac", flac);
    std::vector<uint8_t> bytes = ReadBytes(streamed);
    // 42 bytes are the marker (4), the block header (4) and STREAMINFO (34), so the bytes patched
    // below, 21 to 25, exist.
    ASSERT_GT(bytes.size(), 42u);
    // fLaC, the block header, then STREAMINFO: the 36-bit total ends at byte 17 of it.
    bytes[8 + 13] &= 0xF0;
    // The total starts in the low half of byte 13, cleared above, and fills bytes 14 to 17. The
    // high half of byte 13 belongs to the sample size and has to stay, or the stream would
    // describe another format.
    for (int i = 14; i < 18; ++i)
        bytes[8 + size_t(i)] = 0;
    kestrova::test::WriteFile(streamed, bytes);
    ConversionResult result = converter.Prepare(streamed);
    ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
    // 30000 frames of two channels, so nothing is lost although the header gives no length.
    EXPECT_EQ(ReadWave16(result.m_sample.m_strFile).samples.size(), 60000u);

    SoundFileLayout ogg;
    ogg.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    ogg.rate = 96000;
    ogg.channels = 2;
    ogg.frames = Tones({{440.0, 0.3}}, 96000, 192000, 2);
    const std::string whole = Make("whole.ogg", ogg);
    bytes = ReadBytes(whole);
    // Cut 100 bytes into the second-to-last page.
    const std::string text(bytes.begin(), bytes.end());
    // Ogg pages begin with the text OggS, so searching backwards finds the last page, and
    // searching again from just before it finds the one in front.
    const size_t last = text.rfind("OggS");
    const size_t before = text.rfind("OggS", last - 1);
    ASSERT_NE(before, std::string::npos);
    // This drops the last page, whose position tells the stream's length, and leaves the page
    // before it incomplete. The decoder has to stop at the last page that is whole.
    bytes.resize(before + 100);
    const std::string cut = dir.File("cut.ogg");
    kestrova::test::WriteFile(cut, bytes);
    result = converter.Prepare(cut);
    ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
    const Wave16 w = ReadWave16(result.m_sample.m_strFile);
    EXPECT_EQ(w.rate, 48000u);
    // The full two seconds would be 96000 frames at 48 kHz. The result must be shorter than that,
    // yet long enough to show that the pages before the cut were decoded.
    EXPECT_GT(w.samples.size(), 2u * 10000u);
    EXPECT_LT(w.samples.size(), 2u * 96000u);
}

// libsndfile estimates an MP3's length from its first frames unless a Xing or LAME header says it.
TEST_F(ConvertFixture, AnMp3WithoutXingHeaderIsDecodedToTheEnd) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    sound.bitrateVariable = true;
    // Four seconds of mono at 44100 Hz, of which the first 22050 samples, half a second, are loud.
    // A variable bit rate lets the encoder spend far fewer bytes on the rest.
    sound.frames.resize(size_t(4) * 44100);
    // Loud and busy first, then nearly silent: the first frames' rate says far more than the average.
    for (size_t i = 0; i < sound.frames.size(); ++i)
        sound.frames[i] = i < 22050 ? 0.8 * std::sin(double(i) * 0.1) * double((i * 7919) % 100) / 100.0
                                    : 0.0001 * std::sin(double(i) * 0.01);
    std::string error;
    const std::string withHeader = dir.File("xing.mp3");
    if (!kestrova::test::WriteSound(withHeader, sound, error))
        GTEST_SKIP() << "this libsndfile writes no MP3: " << error;
    std::vector<uint8_t> bytes = ReadBytes(withHeader);
    ASSERT_GT(bytes.size(), 4u);
    // A frame starts with 0xFF. Anything else, such as a tag in front of the audio, would make the
    // header arithmetic below read the wrong bytes.
    ASSERT_EQ(bytes[0], 0xFF);
    // The first frame holds the Xing header: MPEG-1 layer III, its length from bit rate and padding.
    static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates[] = {44100, 48000, 32000};
    // The third header byte holds the bit rate index, the rate index and the padding bit. A value
    // of 0x90 gives 144000 * 128 / 44100 = 417 bytes; with the padding bit set the frame is 418
    // bytes long.
    const size_t frameBytes =
        size_t(144000) * size_t(kKbps[bytes[2] >> 4]) / size_t(kRates[(bytes[2] >> 2) & 3]) +
        ((bytes[2] >> 1) & 1);
    const std::string text(bytes.begin(), bytes.begin() + long(frameBytes));
    // Checks that the frame about to be removed really is the information frame and not music.
    // Encoders write Xing or Info there, depending on the bit rate mode.
    ASSERT_TRUE(text.find("Xing") != std::string::npos || text.find("Info") != std::string::npos);
    bytes.erase(bytes.begin(), bytes.begin() + long(frameBytes));
    const std::string bare = dir.File("bare.mp3");
    kestrova::test::WriteFile(bare, bytes);

    // With its header, the encoder's delay and padding are taken off: the frames that were written.
    const ConversionResult whole = converter.Prepare(withHeader);
    ASSERT_TRUE(whole.m_bConverted) << whole.m_strProblem;
    EXPECT_EQ(ReadWave16(whole.m_sample.m_strFile).samples.size(), size_t(4) * 44100);

    const ConversionResult result = converter.Prepare(bare);
    ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
    const size_t frames = ReadWave16(result.m_sample.m_strFile).samples.size();
    // A frame of this kind holds 1152 samples. The upper bound leaves four frames for encoder
    // delay and padding, which cannot be trimmed without the header. Trusting an estimate taken
    // from the loud start would end the file far too early.
    EXPECT_GE(frames, size_t(4 * 44100 - 1152)); // less the frame taken away
    EXPECT_LE(frames, size_t(4 * 44100 + 4 * 1152));
}

// A float file can hold values beyond 1.0, so an amplitude above 1 survives in the source. At 441
// Hz a period is exactly 100 samples, and one second holds 441 whole periods.
SoundFileLayout LoudFloat(double amplitude) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    sound.frames = Tones({{441.0, amplitude}}, 44100, 44100);
    return sound;
}

TEST_F(ConvertFixture, FloatAboveFullScaleIsCountedOrNormalisedDown) {
    const double amplitude = std::pow(10.0, 3.5 / 20.0); // +3.5 dBFS
    const SoundFileLayout sound = LoudFloat(amplitude);
    const std::string path = Make("loud.wav", sound);
    ConversionResult result = converter.Prepare(path);
    ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
    uint64_t above = 0;
    // Compares after rounding to float, as the file stores the values, so that the count can match
    // the converter's exactly.
    for (double v : sound.frames)
        above += std::fabs(float(v)) > 1.0f ? 1 : 0;
    EXPECT_GT(above, 23000u); // about 54% of a sine at +3.5 dBFS
    EXPECT_EQ(result.m_warnings.m_nClipped, above);
    EXPECT_EQ(result.m_warnings.m_nSamples, 44100u);
    EXPECT_NE(WarningTexts(result.m_warnings)[0].find("of 44100 samples lie above full scale"),
              std::string::npos);

    // Same path, other settings: the result of the first conversion must not be handed out again.
    settings.m_bNormalise = true;
    converter.SetSettings(settings);
    result = converter.Prepare(path);
    ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
    EXPECT_EQ(result.m_warnings.m_nClipped, 0u);
    // The gain undoes the overshoot: a peak of about 1.496 is brought to 1.0, which is -3.5 dB.
    // The peak check below makes sure the level was not lowered further than needed.
    EXPECT_NEAR(result.m_warnings.m_dNormaliseDb, -3.5, 0.05);
    const Wave16 w = ReadWave16(result.m_sample.m_strFile);
    int peak = 0;
    for (int16_t v : w.samples)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_GE(peak, 32700);

    // A file within full scale is left at its level.
    result = converter.Prepare(Make("fine.wav", LoudFloat(0.5)));
    // Normalising is still switched on here, so this shows that it does not raise a peak of 0.5.
    EXPECT_FALSE(result.m_warnings.Any());
}

// A value that is not a number would spread through the resampling filter into each output sample
// whose window covers it. It has to be replaced before the rate goes from 96 to 48 kHz, and a
// clean twin of the file shows how far the damage reaches.
TEST_F(ConvertFixture, NotANumberBecomesSilenceBeforeResamplingAndIsReported) {
    SoundFileLayout sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    sound.rate = 96000;
    sound.frames = Tones({{1000.0, 0.5}}, 96000, 19200);
    const std::string clean = Make("clean.wav", sound);
    sound.frames[9600] = std::nan("");
    sound.frames[12000] = INFINITY;
    const std::string broken = Make("broken.wav", sound);
    const ConversionResult good = converter.Prepare(clean);
    const ConversionResult result = converter.Prepare(broken);
    ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
    EXPECT_EQ(result.m_warnings.m_nNonFinite, 2u);
    const Wave16 a = ReadWave16(good.m_sample.m_strFile);
    const Wave16 b = ReadWave16(result.m_sample.m_strFile);
    ASSERT_EQ(a.samples.size(), b.samples.size());
    // Two samples of silence, not milliseconds of it: every output sample stays near the clean one.
    int worst = 0;
    for (size_t i = 0; i < a.samples.size(); ++i)
        worst = std::max(worst, std::abs(int(a.samples[i]) - int(b.samples[i])));
    // The tone peaks at 16384, so an error that large would mean the tone was missing at its
    // loudest point.
    EXPECT_LT(worst, 16384) << "a dropout";
    size_t zeros = 0, longest = 0;
    for (int16_t v : b.samples) {
        // Counts the current run of nearly silent samples and starts over at a louder one. At 1
        // kHz and 48 kHz the tone passes through this band in a sample or two, so a run of 20
        // would be an audible gap.
        zeros = std::abs(int(v)) < 200 ? zeros + 1 : 0;
        longest = std::max(longest, zeros);
    }
    EXPECT_LT(longest, 20u);
}

// Dither only where the value lies between 16-bit steps.
TEST_F(ConvertFixture, SixteenBitValuesPassBitForBitAndSilenceStaysSilent) {
    struct Case {
        const char* name;
        int format;
        bool silence;
    };
    // These formats can hold finer steps than 16 bits, so the format alone does not settle whether
    // to dither. The converter has to go by the values.
    const Case cases[] = {
        {"exact24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
        {"exact32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, false},
        {"exactf.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
        {"exact24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false},
        {"zero24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true},
        {"zerof.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, true},
    };
    for (const Case& c : cases) {
        SoundFileLayout sound;
        sound.format = c.format;
        sound.channels = 2;
        std::vector<int16_t> want;
        for (int i = 0; i < 4000; ++i) {
            // Scatters the values over the 16-bit range: i = 0 gives -32768, i = 1 gives -24849,
            // and i = 9 wraps round to -27033. Divided by 32768 they are exact in 24-bit, 32-bit
            // and float files alike.
            const int v = c.silence ? 0 : (i * 7919) % 65536 - 32768;
            sound.frames.push_back(v / 32768.0);
            want.push_back(int16_t(v));
        }
        const ConversionResult result = converter.Prepare(Make(c.name, sound));
        ASSERT_TRUE(result.m_bConverted) << c.name << ": " << result.m_strProblem;
        // Comparing whole vectors also checks the length: 4000 values, or 2000 stereo frames, with
        // nothing added.
        EXPECT_EQ(ReadWave16(result.m_sample.m_strFile).samples, want) << c.name;
    }
}

// u-law and A-law decode to 16-bit values: what libsndfile decodes arrives unchanged.
TEST_F(ConvertFixture, ULawAndALawAreNotDithered) {
    for (int codec : {SF_FORMAT_ULAW, SF_FORMAT_ALAW}) {
        SoundFileLayout sound;
        sound.format = SF_FORMAT_WAV | codec;
        sound.rate = 8000;
        sound.frames = Tones({{300.0, 0.4}}, 8000, 4000);
        const std::string path = Make(codec == SF_FORMAT_ULAW ? "u.wav" : "a.wav", sound);
        // These codecs lose detail, so the tone itself cannot serve as the expected result.
        // libsndfile's own decoding to 16 bits takes its place.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        std::vector<int16_t> decoded(size_t(info.frames));
        sf_readf_short(file, decoded.data(), info.frames);
        sf_close(file);
        const ConversionResult result = converter.Prepare(path);
        ASSERT_TRUE(result.m_bConverted) << result.m_strProblem;
        // Equal samples also mean that the 8000 Hz rate was kept, since resampling would have
        // changed their number.
        EXPECT_EQ(ReadWave16(result.m_sample.m_strFile).samples, decoded) << codec;
    }
}

} // namespace
