#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "StoredSample.h"
#include "emulator/EmulatedSample.h"

// What the memory folder's tests read back from a folder and compare.
namespace kestrova::test {

inline EmulatedSample Sample(uint32_t number, const std::string& name, uint32_t frames, int16_t seed) {
    return StoredMonoSample(number, name, frames, seed, 7);
}

// Number, name and audio of each sample: what a user would notice lost or mixed.
using Held = std::vector<std::tuple<uint32_t, std::string, std::vector<int16_t>>>;
inline Held HeldOf(const std::vector<EmulatedSample>& samples) {
    Held held;
    for (const auto& s : samples)
        held.emplace_back(s.number, s.name, s.words);
    std::sort(held.begin(), held.end());
    return held;
}

inline std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file that the manifest names for a sample number ("" when none).
inline std::string FileOf(const std::string& dir, uint32_t number) {
    std::ifstream in(dir + "/manifest.json");
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    for (const auto& item : manifest["samples"])
        if (item["number"] == number) return item["file"].get<std::string>();
    return {};
}

} // namespace kestrova::test
