#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TransferFixture.h"
#include "base/CancelToken.h"

// The batch fixture, plus what the memory operations need: the port, a cancel token, a folder for
// received files, and the bytes of a file.
class MemoryFixture : public TransferFixture {
  protected:
    CancelToken cancel;
    kestrova::test::TempDir out;

    CScsiPort& Port() { return *ports->GetScsiPort(); }
    CEmulatedSampler& Sampler() { return *bus->FirstSampler(); }

    // Sends the list as the page's Transfer button does and checks that all of it arrived.
    void SendAll() {
        const size_t n = list.m_sampleList.size();
        Run();
        ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
        ASSERT_EQ(host.last.sent.size(), n);
    }

    void SetFaults(const std::string& description) {
        std::string error;
        EmulatorDescription parsed;
        ASSERT_TRUE(ParseEmulatorDescription("A3000" + description, parsed, error)) << error;
        SamplerConfig config = Sampler().Config();
        config.faults = parsed.devices[0].config.faults;
        config.quirkLose4 = config.quirkLose4 || parsed.devices[0].config.quirkLose4;
        Sampler().SetConfig(config);
    }

    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // The payload of a WAV file's data chunk (the files here have fmt of 16 bytes first).
    static std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& wav) {
        for (size_t pos = 12; pos + 8 <= wav.size();) {
            const uint32_t size =
                wav[pos + 4] | (wav[pos + 5] << 8) | (wav[pos + 6] << 16) | (uint32_t(wav[pos + 7]) << 24);
            if (std::string(wav.begin() + long(pos), wav.begin() + long(pos) + 4) == "data")
                return {wav.begin() + long(pos) + 8, wav.begin() + long(pos) + 8 + size};
            pos += 8 + size + (size & 1);
        }
        return {};
    }
    std::vector<std::string> FilesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
