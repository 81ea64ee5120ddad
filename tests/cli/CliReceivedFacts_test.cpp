// What comes back from the sampler is what was sent: the rate of the file (the period carries it only to
// the nanosecond) and the name as the sampler holds it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

uint32_t Le32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(CliReceivedFactsTest, RateAndNameComeBackAsSent) {
    kestrova::test::TempDir home;
    const std::string files = home.File("files"), received = home.File("received");
    mkdir(files.c_str(), 0700);
    mkdir(received.c_str(), 0700);
    const std::vector<std::pair<uint32_t, std::string>> sent = {
        {48001, "Fast"}, {44100, "\xD0\x9F\xD0\xB8\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xBE"}, {22050, "Low"}};
    std::vector<std::string> paths;
    for (const auto& [rate, name] : sent) {
        kestrova::test::WavLayout layout;
        layout.sampleRate = rate;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, rate, 500));
        paths.push_back(files + "/");
        paths.back() += name;
        paths.back() += ".wav";
        kestrova::test::WriteFile(paths.back(), kestrova::test::BuildWav(layout));
    }
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1,
                    {"--emulate", "0:5=A3000+samples=16", "--emulate-memory", home.File("memory")});
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    };
    std::vector<std::string> send = {"send"};
    send.insert(send.end(), paths.begin(), paths.end());
    const auto run = cli(send);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto got = cli({"receive", "all", "-o", received, "--json"});
    ASSERT_EQ(got.status, 0) << got.err;
    const std::vector<std::pair<uint32_t, std::string>> back = {
        {48001, "001 Fast.wav"}, {44100, "002 Pianino.wav"}, {22050, "003 Low.wav"}};
    for (const auto& [rate, file] : back) {
        SCOPED_TRACE(file);
        std::string where = received + "/";
        where += file;
        std::ifstream in(where, std::ios::binary);
        const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(Le32At(b, 24), rate); // the fmt chunk's rate
    }
}

} // namespace
