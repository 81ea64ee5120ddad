// The emulated memory folder as a user may leave it: a manifest and the WAV files it names, both
// changed at will, with files of the user's own beside them. Whatever the folder holds, the load reads
// nothing outside a buffer, the save keeps every sample that could be read as it was, changes only what
// it was told to, and never touches the user's files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzFolder.h"
#include "MemoryFolderInput.h"
#include "emulator/SampleMemoryFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Held = std::vector<std::tuple<uint32_t, std::string, std::vector<int16_t>>>;

void Check(bool ok) {
    if (!ok) std::abort();
}

// Number, name and words of every sample that reads back whole; read piece by piece as the emulated
// sampler sends it, a sample gives the same words or none.
Held Readable(std::vector<EmulatedSample> samples) {
    Held held;
    for (EmulatedSample& s : samples) {
        std::string why;
        std::unique_ptr<IStoredWords::IReader> reader = s.stored ? s.stored->Open(why) : nullptr;
        if (!s.ReadWords(why)) {
            Check(reader == nullptr || !s.wordsPending);
            continue;
        }
        held.emplace_back(s.number, s.name, s.words);
        if (reader == nullptr) continue;
        std::vector<int16_t> pieces(s.words.size());
        for (size_t at = 0; at < pieces.size(); at += 7)
            Check(reader->Read(at, std::min<size_t>(7, pieces.size() - at), pieces.data() + at));
        Check(pieces == s.words);
    }
    std::sort(held.begin(), held.end());
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFolder base("memory_folder_fuzz");
    const fs::path dir = fs::path(base.dir) / "memory";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directory(dir);
    for (const memoryfuzz::File& f : memoryfuzz::Unpack(data, size)) {
        std::FILE* file = std::fopen((dir / memoryfuzz::kFiles[f.which]).c_str(), "wb");
        if (file == nullptr) std::abort();
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), file);
        std::fclose(file);
    }
    const std::string userFile = Read(dir / ".x"), userSample = Read(dir / "sample-001.wav");
    const bool hadUserFile = fs::exists(dir / ".x"), hadUserSample = fs::exists(dir / "sample-001.wav");

    std::string error;
    std::vector<EmulatedSample> samples;
    {
        CSampleMemoryFolder folder(dir.string());
        if (!folder.Load(samples, error, CSampleMemoryFolder::Read::Manifest)) return 0;
        (void)folder.Damaged();
        const Held before = Readable(samples);
        // Unchanged: nothing to write, and nothing lost.
        Check(folder.Save(samples, error) == CSampleMemoryFolder::Saved::Kept);
        // One sample deleted, one renamed, one added.
        std::vector<EmulatedSample> changed = samples;
        Held expected = before;
        if (!changed.empty()) {
            const uint32_t gone = changed.front().number;
            changed.erase(changed.begin());
            std::erase_if(expected, [&](const auto& h) { return std::get<0>(h) == gone; });
        }
        // A damaged entry that lacked its name may read whole once it has one: the rename is its own.
        uint32_t renamedUnreadable = 0;
        if (!changed.empty()) {
            changed.front().name = "renamed";
            bool readable = false;
            for (auto& h : expected)
                if (std::get<0>(h) == changed.front().number) std::get<1>(h) = "renamed", readable = true;
            if (!readable) renamedUnreadable = changed.front().number;
        }
        EmulatedSample added;
        added.number = 0xFFFFFF;
        added.bits = 16;
        added.channels = 1;
        added.period = 22675;
        added.length = 3;
        added.name = "added";
        added.words = {1, -2, 3};
        std::erase_if(changed, [&](const EmulatedSample& s) { return s.number == added.number; });
        std::erase_if(expected, [&](const auto& h) { return std::get<0>(h) == added.number; });
        changed.push_back(added);
        expected.emplace_back(added.number, added.name, added.words);
        std::sort(expected.begin(), expected.end());
        const CSampleMemoryFolder::Saved saved = folder.Save(changed, error);
        if (saved != CSampleMemoryFolder::Saved::Failed) {
            CSampleMemoryFolder again(dir.string());
            std::vector<EmulatedSample> reloaded;
            Check(again.Load(reloaded, error, CSampleMemoryFolder::Read::Everything));
            Held now = Readable(reloaded);
            std::erase_if(now, [&](const auto& h) {
                return renamedUnreadable != 0 && std::get<0>(h) == renamedUnreadable &&
                       std::get<1>(h) == "renamed";
            });
            // A renamed sample whose file could not be read fails the save instead; the others are as told.
            Check(now == expected);
        }
    }
    Check(fs::exists(dir / ".x") == hadUserFile && Read(dir / ".x") == userFile);
    Check(fs::exists(dir / "sample-001.wav") == hadUserSample && Read(dir / "sample-001.wav") == userSample);
    return 0;
}
