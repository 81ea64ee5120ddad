// A folder given to send: the entries it cannot read are named as they are for files named one by one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using namespace kestrova::test;

TEST(CliFolderIntakeTest, UnreadableEntriesOfAFolderAreReportedLikeNamedFiles) {
    TempDir home;
    const std::string folder = home.File("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    WavLayout layout;
    layout.data = Pcm16(Sine(440, 44100, 300));
    WriteFile(folder + "/good.wav", BuildWav(layout));
    const std::string loop = folder + "/loop.wav";
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const std::string dangling = folder + "/gone.wav";
    ASSERT_EQ(symlink((folder + "/nothing").c_str(), dangling.c_str()), 0);
    const std::string pipe = folder + "/pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder + "/sub.wav").c_str(), 0700), 0); // a folder, not a file: no word
    WriteFile(folder + "/text.wav", {'h', 'i'});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {loop, "the path cannot be followed ("},
        {dangling, "no such file"},
        {pipe, "not a regular file"},
        {folder + "/text.wav", "not a RIFF file"},
    };

    const std::vector<std::string> common = {"--emulate", "0:5=A3000", "--poll-delay", "0"};
    std::vector<std::string> byFolder = {"send", folder};
    byFolder.insert(byFolder.end(), common.begin(), common.end());
    std::vector<std::string> byName = {"send"};
    for (const auto& [path, why] : expected)
        byName.push_back(path);
    byName.push_back(folder + "/good.wav");
    byName.insert(byName.end(), common.begin(), common.end());

    for (const auto& args : {byFolder, byName}) {
        SCOPED_TRACE(args[1]);
        ProgramRun run = RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
        // The four that could not be read are not done: status 1, and the summary counts them.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.out.find("Sent 1 of 5 sample(s)"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(": 4 files could not be read: "), std::string::npos) << run.out;
        for (const auto& [path, why] : expected)
            EXPECT_NE(run.err.find(std::string("kestrova-cli send: ").append(path).append(": ").append(why)),
                      std::string::npos)
                << run.err;
        EXPECT_EQ(run.err.find("sub.wav"), std::string::npos) << run.err;
    }
}

} // namespace
