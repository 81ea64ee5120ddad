// Writes the seeds of the SoundFont and SFZ kit fuzz targets into DIR/sf2_open_fuzz and DIR/sfz_kit_fuzz:
// small banks made with the tests' bank writer (loops, offsets, a global zone, stereo halves, 24-bit data)
// and kits whose parts (split at NUL bytes) include each other.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Sf2Writer.h"

using namespace kestrova::test;

namespace {

void Banks(const std::string& out) {
    Sf2Bank bank;
    bank.samples = {{"Tone", {}, 300, 44100, 60, -12, 20, 250, 1, 0, 0},
                    {"Pad L", {}, 200, 32000, 55, 0, 10, 150, 4, 2, 0},
                    {"Pad R", {}, 200, 32000, 55, 0, 10, 150, 2, 1, 0},
                    {"Str(L)", {}, 120, 22050, 64, 3, 0, 0, 4, 0, 0},
                    {"Str(R)", {}, 120, 22050, 64, 3, 0, 0, 2, 0, 0}};
    Sf2Zone global;
    global.sample = -1;
    global.fine = 10;
    global.sampleModes = 1;
    Sf2Zone low;
    low.highKey = 59;
    low.loopStartOffset = 2;
    low.more = {{0, 4}, {1, -8}, {56, 50}};
    Sf2Zone one;
    one.lowKey = one.highKey = 60;
    one.more = {{45, 0}, {56, 0}};
    Sf2Zone left;
    left.sample = 1;
    left.lowKey = 61;
    left.highVel = 63;
    Sf2Zone right = left;
    right.sample = 2;
    Sf2Zone left2;
    left2.sample = 3;
    left2.lowKey = 61;
    left2.lowVel = 64;
    Sf2Zone right2 = left2;
    right2.sample = 4;
    bank.instruments = {{"Keys", {global, low, one}}, {"Pad", {left, right, left2, right2}}};
    Sf2Preset keys{"Keys", 0, 0, {0, 1}};
    keys.globalLowKey = 10;
    keys.globalHighKey = 100;
    keys.fine = -5;
    bank.presets = {keys, {"Pad", 8, 4, {1}}};
    WriteSf2(out + "/keys.sf2", bank);
    bank.sm24 = true;
    WriteSf2(out + "/wide.sf2", bank);
    Sf2Bank small;
    small.samples = {{"One", {}, 64, 8000, 60, 0, 0, 0, 1, 0, 0}};
    small.instruments = {{"One", {Sf2Zone{}}}};
    small.presets = {{"One", 0, 0, {0}}};
    WriteSf2(out + "/one.sf2", small);
}

void Kits(const std::string& out) {
    const std::string includes =
        std::string("#define $ROOT 60\n<control> default_path=sub/\n#include \"inc1.sfz\"\n"
                    "<group> loop_mode=loop_continuous\n<region> sample=B.wav key=$ROOT\n"
                    "<control> default_path=\n<region> sample=a.wav lokey=c4 hikey=e4 "
                    "pitch_keycenter=d4 lovel=1 hivel=64\n<region> sample=A.WAV lokey=c4 "
                    "hikey=e4 lovel=65\n") +
        '\0' +
        "<global> ampeg_release=1\n#include \"inc2.sfz\"\n<region> sample=a.wav "
        "key=40 trigger=release\n" +
        '\0' +
        "<group> seq_length=2 <region> sample=a.wav seq_position=1 key=70\n"
        "<region> sample=../kit/a.wav seq_position=2 key=70 offset=4 end=50 "
        "loop_start=10 loop_end=30\n";
    std::ofstream(out + "/includes", std::ios::binary) << includes;
    std::ofstream(out + "/bom-sharp", std::ios::binary)
        << "\xef\xbb\xbf<region>sample=a.wav lokey=c#3 hikey=db4 sw_last=36\n<region> sample=a.wav "
           "key=c\xe2\x99\xaf"
           "4\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir + "/sf2_open_fuzz");
    std::filesystem::create_directories(dir + "/sfz_kit_fuzz");
    Banks(dir + "/sf2_open_fuzz");
    Kits(dir + "/sfz_kit_fuzz");
    return 0;
}
