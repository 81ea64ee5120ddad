#pragma once

// One input of memory_folder_fuzz: the files of an emulated memory folder, manifest and WAVs together,
// as records of [which file: 1 byte][size: 2 bytes, little-endian][bytes]. The manifest names its
// samples' files s1.wav ... s4.wav; .x and sample-001.wav stand for files the folder did not write.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace memoryfuzz {

inline const char* const kFiles[] = {"manifest.json", "s1.wav", "s2.wav",        "s3.wav",
                                     "s4.wav",        ".x",     "sample-001.wav"};
inline constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

struct File {
    size_t which = 0;
    std::vector<uint8_t> bytes;
};

inline std::vector<File> Unpack(const uint8_t* data, size_t size) {
    std::vector<File> files;
    size_t at = 0;
    while (at + 3 <= size) {
        File f;
        f.which = data[at] % kFileCount;
        const size_t length =
            std::min<size_t>(size_t(data[at + 1]) | size_t(data[at + 2]) << 8, size - at - 3);
        f.bytes.assign(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        files.push_back(std::move(f));
    }
    return files;
}

inline void Pack(std::vector<uint8_t>& out, size_t which, const std::string& bytes) {
    out.push_back(uint8_t(which));
    out.push_back(uint8_t(bytes.size()));
    out.push_back(uint8_t(bytes.size() >> 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace memoryfuzz
