// Writes one small sound file of each format the conversion reads into a folder, each as a seed of
// audio_file_fuzz: a first byte naming the extension, then the file. Run by scripts/fuzz.sh.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sndfile.h>

#include "SoundFixture.h"

namespace {

struct Seed {
    const char* name;
    unsigned char extension; // index into the target's list: wav aiff flac ogg mp3 w64 caf opus
    int format;
    bool instrument;
    size_t frames = 1200;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Seed seeds[] = {
        {"wav-24bit-smpl", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_24, true},
        {"wav-16bit-60k", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, 30000},
        {"wav-float", 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
        {"wav-ulaw", 0, SF_FORMAT_WAV | SF_FORMAT_ULAW, false},
        {"wav-ima-adpcm", 0, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, false},
        {"aiff-markers", 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
        {"flac", 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
        {"ogg-vorbis", 3, SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
        {"mp3", 4, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
        {"w64", 5, SF_FORMAT_W64 | SF_FORMAT_PCM_16, false},
        {"caf", 6, SF_FORMAT_CAF | SF_FORMAT_ALAC_16, false},
        {"opus", 7, SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
    };
    int written = 0;
    for (const Seed& seed : seeds) {
        kestrova::test::SoundFileLayout sound;
        sound.format = seed.format;
        sound.rate = (seed.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 22050;
        sound.channels = seed.extension == 3 ? 2 : 1;
        sound.frames = kestrova::test::Tones({{441.0, 0.5}}, sound.rate, seed.frames, sound.channels);
        sound.instrument = seed.instrument;
        sound.baseNote = 57;
        sound.detune = -12;
        sound.loop = seed.instrument;
        sound.loopStart = 100;
        sound.loopEnd = 999;
        const std::string file = folder + "/" + seed.name + ".tmp";
        std::string error;
        if (!kestrova::test::WriteSound(file, sound, error)) {
            std::fprintf(stderr, "%s: %s\n", seed.name, error.c_str());
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        std::remove(file.c_str());
        std::ofstream out(folder + "/" + seed.name, std::ios::binary);
        out.put(char(seed.extension));
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ++written;
    }
    return written > 0 ? 0 : 1;
}
