#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WavWriter.h"
#include "instrument/InstrumentIntake.h"
#include "samples/CSampleList.h"

// A folder with small WAV files and instrument texts beside them.
class InstrumentFixture {
  public:
    kestrova::test::TempDir dir;

    std::string Wav(const std::string& name, uint32_t frames = 1000, uint16_t channels = 1,
                    bool loop = false) {
        kestrova::test::WavLayout layout;
        layout.channels = channels;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, frames, channels));
        // The loop runs from 100 to 900, so a looped file needs more than the 900 frames.
        if (loop) {
            layout.withSmpl = true;
            layout.unityNote = 48;
            layout.loopCount = 1;
            layout.loopStart = 100;
            layout.loopEnd = 900;
        }
        const std::string path = dir.File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
        return path;
    }
    std::string Text(const std::string& name, const std::string& text) {
        const std::string path = dir.File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Binary mode keeps line ends as given on Windows too.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    InstrumentIntake Open(CSampleList& list, const std::string& path, int layer = 0) {
        InstrumentOptions options;
        options.m_nLayer = layer;
        options.m_strCacheDir = dir.File("cache");
        return AddInstrument(list, path, options);
    }
    // The index is not checked: i must be below the list's size.
    static const SampleEntry& At(const CSampleList& list, size_t i) {
        auto it = list.m_sampleList.begin();
        std::advance(it, long(i));
        return *it;
    }
};

// The lines a reader reported, one a line, for a message that shows them all.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}
