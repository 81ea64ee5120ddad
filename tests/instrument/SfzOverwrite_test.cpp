// What saving the list over an SFZ file would lose, told before it is lost.
#include <gtest/gtest.h>

#include "InstrumentFixture.h"
#include "instrument/SfzOverwrite.h"
#include "instrument/SfzWriter.h"

namespace {

class SfzOverwriteTest : public ::testing::Test, public InstrumentFixture {};

TEST_F(SfzOverwriteTest, AHandWrittenKitNamesWhatARewriteDrops) {
    Wav("soft.wav");
    Wav("loud.wav");
    const std::string path = Text("kit.sfz", "#define $ROOT 60\n"
                                             "// my piano, two layers\n"
                                             "<global> ampeg_release=0.4\n"
                                             "<group> volume=-3 /* quieter */\n"
                                             "<region> sample=soft.wav key=$ROOT hivel=63 offset=10\n"
                                             "<region> sample=loud.wav key=$ROOT lovel=64\n");
    const SfzOverwrite check = CheckSfzOverwrite(path);
    EXPECT_TRUE(check.exists);
    EXPECT_FALSE(check.writtenByKestrova);
    EXPECT_EQ(check.regions, 2);
    EXPECT_EQ(check.opcodes, (std::set<std::string>{"ampeg_release", "hivel", "lovel", "offset", "volume"}));
    EXPECT_EQ(check.headers, (std::set<std::string>{"<global>", "<group>"}));
    EXPECT_EQ(check.commentLines, 2);
    EXPECT_EQ(check.defineLines, 1);
    EXPECT_TRUE(check.LosesSomething());
}

TEST_F(SfzOverwriteTest, AKitKestrovaWroteLosesNothingAndNoFileIsNoFile) {
    CSampleList list;
    Open(list, Text("in.sfz", "<region> sample=" + Wav("a.wav") + " pitch_keycenter=60 loop_mode=no_loop\n"));
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    std::string error;
    const std::string ours = dir.File("ours.sfz");
    ASSERT_TRUE(SaveSfz(list.m_sampleList, ours, error, "a comment of the program's")) << error;
    const SfzOverwrite check = CheckSfzOverwrite(ours);
    EXPECT_TRUE(check.writtenByKestrova);
    EXPECT_EQ(check.regions, 1);
    EXPECT_FALSE(check.LosesSomething());
    EXPECT_FALSE(CheckSfzOverwrite(dir.File("none.sfz")).exists);
}

} // namespace
