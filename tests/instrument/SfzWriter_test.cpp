// The list saved as SFZ: the opcodes other players know, paths relative to the file, an atomic save, and
// open -> save -> open giving the same list.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "FileText.h"
#include "InstrumentFixture.h"
#include "convert/FileLock.h"
#include "instrument/SfzWriter.h"
#include "samples/EntryLoop.h"

namespace {

using kestrova::test::FileText;

// Lists are built by opening an SFZ text or adding WAV files, written with SaveSfz or SfzText, and
// judged in two ways. One way reads the result back through the reader and compares the entries as
// Facts; the other looks at the written text itself, line by line, without the reader. Both are
// needed, since a writer and a reader that share a mistake would still agree with each other.
class SfzWriterTest : public ::testing::Test, public InstrumentFixture {};

// What a region must hold to be the same entry again.
struct Facts {
    // The defaulted comparison covers all of these members. Anything left out, such as the entry's
    // number or its zero tail, can differ without FactsOf noticing.
    std::string name, path;
    int root, lo, hi, loopMode;
    double fine;
    uint32_t loopStart, loopEnd, frames;
    bool operator==(const Facts&) const = default;
};

// The braces fill Facts by position, so a member added or moved there must be added or moved here.
// The result keeps the list's order, so the same entries in another order do not compare equal.
std::vector<Facts> FactsOf(const CSampleList& list) {
    std::vector<Facts> out;
    for (const auto& e : list.m_sampleList)
        out.push_back({e.m_strName, e.m_strPath, e.m_nRootKey, e.m_nLowKey, e.m_nHighKey, e.m_nLoopMode,
                       e.m_dFineCents, e.m_nLoopStart, e.m_nLoopEnd, e.m_nFrames});
    return out;
}

TEST_F(SfzWriterTest, OpenSaveOpenGivesTheSameList) {
    Wav("a.wav");
    Wav("sub/b.wav", 3000, 2, true);
    Wav("c.wav", 500);
    const std::string first =
        Text("first.sfz", R"(<region> sample=sub/b.wav lokey=0 hikey=59 pitch_keycenter=c3 tune=-33.25
<region> sample=a.wav region_label=Snare 2 key=d4 tune=7
<region> sample=c.wav lokey=70 hikey=127 pitch_keycenter=72 loop_mode=loop_continuous loop_start=0 loop_end=499
<region> sample=sub/b.wav key=90 loop_type=backward loop_mode=loop_continuous loop_start=5 loop_end=2000
)");
    CSampleList opened;
    ASSERT_TRUE(Open(opened, first).m_problems.empty());
    ASSERT_EQ(opened.m_sampleList.size(), 4u);
    std::string error;
    const std::string saved = dir.File("out/saved.sfz");
    std::filesystem::create_directories(dir.File("out"));
    ASSERT_TRUE(SaveSfz(opened.m_sampleList, saved, error)) << error;
    CSampleList again;
    InstrumentIntake intake = Open(again, saved);
    EXPECT_TRUE(intake.m_problems.empty());
    EXPECT_TRUE(intake.m_notes.empty());
    EXPECT_EQ(FactsOf(again), FactsOf(opened));
    EXPECT_EQ(At(again, 2).m_nPadWords, 0); // a loop over the whole sample needs no zero tail
    // Backward is kept for players that have it; the sampler gets it forward.
    EXPECT_EQ(At(again, 3).m_nLoopMode, 0);
    EXPECT_EQ(At(again, 3).m_nFileLoopType, kLoopTypeBackward);
    // The samples are named from the file's folder.
    EXPECT_NE(FileText(saved).find("sample=../sub/b.wav\n"), std::string::npos) << FileText(saved);
}

// The opcodes of the SFZ 1 and 2 formats (and the ARIA extension region_label) with the values they allow;
// a player that knows the formats reads everything we write.
TEST_F(SfzWriterTest, WrittenOpcodesAreThoseOfTheSfzFormatsWithValuesInTheirRanges) {
    Wav("a.wav", 1000, 1, true);
    Wav("b.wav");
    CSampleList list;
    list.AddFiles({dir.File("a.wav"), dir.File("b.wav")});
    auto second = std::next(list.m_sampleList.begin());
    second->m_dFineCents = -99.99;
    second->m_nLowKey = 0;
    second->m_nHighKey = 127;
    const std::string text =
        SfzText(list.m_sampleList, dir.File("k.sfz"), "received from the sampler\nsecond line");
    const std::set<std::string> loopModes = {"no_loop", "one_shot", "loop_continuous", "loop_sustain"};
    const std::map<std::string, std::pair<double, double>> ranges = {{"pitch_keycenter", {0, 127}},
                                                                     {"lokey", {0, 127}},
                                                                     {"hikey", {0, 127}},
                                                                     {"tune", {-100, 100}},
                                                                     {"loop_start", {0, 4294967295.0}},
                                                                     {"loop_end", {0, 4294967295.0}}};
    const std::set<std::string> textual = {"sample", "region_label", "loop_mode", "loop_type"};
    std::istringstream lines(text);
    int regions = 0;
    std::map<std::string, int> seen;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (line == "<region>") {
            ++regions;
            continue;
        }
        const size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        const std::string opcode = line.substr(0, eq), value = line.substr(eq + 1);
        ++seen[opcode];
        if (textual.count(opcode)) {
            if (opcode == "loop_mode") {
                EXPECT_TRUE(loopModes.count(value)) << line;
            }
            if (opcode == "loop_type") {
                EXPECT_TRUE(value == "forward" || value == "backward" || value == "alternate") << line;
            }
            continue;
        }
        ASSERT_TRUE(ranges.count(opcode)) << "not an SFZ opcode: " << line;
        size_t used = 0;
        const double number = std::stod(value, &used);
        EXPECT_EQ(used, value.size()) << line;
        EXPECT_GE(number, ranges.at(opcode).first) << line;
        EXPECT_LE(number, ranges.at(opcode).second) << line;
    }
    EXPECT_EQ(regions, 2);
    for (const char* opcode :
         {"sample", "region_label", "pitch_keycenter", "tune", "lokey", "hikey", "loop_mode"})
        EXPECT_EQ(seen[opcode], 2) << opcode;
    EXPECT_EQ(seen["loop_start"], 1);
    EXPECT_NE(text.find("// received from the sampler\n// second line\n"), std::string::npos);
    EXPECT_NE(text.find("tune=-99.99\n"), std::string::npos);
    EXPECT_NE(text.find("loop_start=100\nloop_end=900\n"), std::string::npos) << text;
}

// Names that an SFZ value would cut short come back whole through Kestrova's comment; a sample path that
// no player could read as it is is refused with the reason, and the old file stays.
TEST_F(SfzWriterTest, NamesComeBackWholeAndPathsNoPlayerCanReadAreRefused) {
    const struct {
        const char* file;
        const char* reason;
    } refused[] = {{"odd x=1 name.wav", "a space and a word before '=', where players read a new opcode"},
                   {"x<y.wav", "'<', where players read a header"},
                   {" lead.wav", "begins or ends with a space"}};
    const std::string kept = Text("refused.sfz", "old");
    for (const auto& r : refused) {
        Wav(r.file);
        CSampleList odd;
        odd.AddFiles({dir.File(r.file)});
        std::string error;
        EXPECT_FALSE(SaveSfz(odd.m_sampleList, kept, error)) << r.file;
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
        EXPECT_NE(error.find("rename the file and save again"), std::string::npos) << error;
        EXPECT_EQ(FileText(kept), "old");
    }
    Wav("plain.wav");
    Wav("other.wav");
    CSampleList list;
    list.AddFiles({dir.File("other.wav"), dir.File("plain.wav")});
    const char* names[] = {"a b=c", "one//two", " lead", "x<y", "plain=ok"};
    for (const char* name : names) {
        list.m_sampleList.back().m_strName = name;
        std::string error;
        ASSERT_TRUE(SaveSfz(list.m_sampleList, dir.File("odd.sfz"), error)) << error;
        CSampleList again;
        InstrumentIntake intake = Open(again, dir.File("odd.sfz"));
        EXPECT_TRUE(intake.m_problems.empty()) << name;
        ASSERT_EQ(again.m_sampleList.size(), 2u) << name;
        EXPECT_EQ(FactsOf(again), FactsOf(list)) << name;
    }
    EXPECT_EQ(FileText(dir.File("odd.sfz")).find("name=\"plain=ok\""),
              std::string::npos); // no word before '='
}

TEST_F(SfzWriterTest, SavingReplacesTheFileWholeOrLeavesItAsItWas) {
    Wav("a.wav");
    CSampleList list;
    list.AddFiles({dir.File("a.wav")});
    const std::string path = Text("kit.sfz", "old content");
    std::string error;
    ASSERT_TRUE(SaveSfz(list.m_sampleList, path, error)) << error;
    EXPECT_EQ(FileText(path).rfind("// Kestrova instrument", 0), 0u);
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir.Path()))
        files += item.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u); // a.wav and kit.sfz, no temporary file left

    EXPECT_FALSE(SaveSfz(list.m_sampleList, dir.File("no/such/folder/kit.sfz"), error));
    EXPECT_NE(error.find("cannot write in the folder of"), std::string::npos) << error;
}

// A save as every other save: through a link to the file it names (the link kept), with the file's own
// permissions, and never while another program is saving the same file.
TEST_F(SfzWriterTest, SavingFollowsALinkKeepsTheModeAndWaitsForNoOtherWriter) {
    namespace fs = std::filesystem;
    Wav("a.wav");
    CSampleList list;
    list.AddFiles({dir.File("a.wav")});
    const std::string real = Text("kits/real.sfz", "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("kits/real.sfz", dir.File("link.sfz"));
    std::string error;
    ASSERT_TRUE(SaveSfz(list.m_sampleList, dir.File("link.sfz"), error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.File("link.sfz")));
    EXPECT_EQ(FileText(real).rfind("// Kestrova instrument", 0), 0u);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The sample is named relative to the link's folder, where players open it.
    EXPECT_NE(FileText(real).find("\nsample=a.wav\n"), std::string::npos) << FileText(real);

    CFileLock other;
    ASSERT_TRUE(other.TryExclusive(real));
    EXPECT_FALSE(SaveSfz(list.m_sampleList, real, error));
    EXPECT_NE(error.find("another program is saving"), std::string::npos) << error;
    other.Release();
    EXPECT_TRUE(SaveSfz(list.m_sampleList, real, error)) << error;
}

} // namespace
