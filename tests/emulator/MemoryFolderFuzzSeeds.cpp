// Writes the seeds of memory_folder_fuzz into a folder: small memory folders as the save writes them
// (manifest and WAV files together), one beside files of the user's own, one with a manifest of an
// earlier version. Run by scripts/fuzz.sh.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MemoryFolderInput.h"
#include "StoredSample.h"
#include "emulator/SampleMemoryFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder's files under the input's names: the manifest's files become s1.wav, s2.wav ...
std::vector<uint8_t> PackFolder(const fs::path& dir, bool earlier) {
    nlohmann::json manifest = nlohmann::json::parse(Read(dir / "manifest.json"));
    std::vector<uint8_t> out;
    size_t index = 1;
    for (auto& item : manifest["samples"]) {
        const std::string file = item["file"].get<std::string>();
        item["file"] = memoryfuzz::kFiles[index];
        if (earlier)
            for (const char* key : {"checksum", "bytes", "frames"})
                item.erase(key);
        memoryfuzz::Pack(out, index++, Read(dir / file));
    }
    memoryfuzz::Pack(out, 0, manifest.dump(2));
    return out;
}

int Run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path work = out / ".memory-seed";
    std::error_code ec;
    fs::remove_all(work, ec);
    EmulatedSample stereo = kestrova::test::StoredMonoSample(7, "Pad", 40, -300, 11);
    stereo.channels = 2;
    stereo.loopControl = 0;
    stereo.loopStart = 2;
    stereo.loopEnd = 17;
    std::string error;
    if (!SaveSampleMemory({kestrova::test::StoredMonoSample(1, "Kick", 60, 5, 7), stereo}, work.string(),
                          error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(out / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const std::vector<uint8_t> plain = PackFolder(work, false);
    write("memory-two-samples", plain);
    std::vector<uint8_t> beside = plain;
    memoryfuzz::Pack(beside, 5, "");
    memoryfuzz::Pack(beside, 6, "RIFF my own take");
    write("memory-beside-user-files", beside);
    write("memory-earlier-manifest", PackFolder(work, true));
    fs::remove_all(work, ec);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
