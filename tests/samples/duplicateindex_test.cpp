// The duplicate marks and the Transfer caption that intake keeps up to date file by file must be the ones
// a full pass over the list gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ListOpsFixture.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "samples/CSampleList.h"
#include "samples/ListDuplicates.h"

using namespace kestrova::test;
using listops_test::RecordingView;

namespace {

struct Named {
    std::string path;
    std::string name;
};

std::list<SampleEntry> EntriesOf(const std::vector<Named>& items) {
    std::list<SampleEntry> list;
    int number = 1;
    for (const Named& item : items) {
        SampleEntry e;
        e.m_nNumber = number++;
        e.m_strPath = item.path;
        e.m_strName = item.name;
        list.push_back(e);
    }
    return list;
}

TEST(DuplicateIndexTest, EntryByEntryGivesTheNotesOfAFullPass) {
    const std::vector<std::vector<Named>> cases = {
        {},
        {{"/a.wav", "a"}},
        {{"/a.wav", "a"}, {"/a.wav", "a"}, {"/a.wav", "a"}},
        // The same name from two folders, then the first file again.
        {{"/x/kick.wav", "kick"}, {"/y/kick.wav", "kick"}, {"/x/kick.wav", "kick"}, {"/z/hat.wav", "hat"}},
        // Names the sampler cuts to the same 16 characters; a longer name alone.
        {{"/1.wav", "Grand Piano C3 soft"}, {"/2.wav", "Grand Piano C3 sof"}, {"/3.wav", "Grand Piano C3"}},
        // A file that is a duplicate by path only after another one is by name.
        {{"/p.wav", "same"}, {"/q.wav", "same"}, {"/q.wav", "other"}, {"/r.wav", "same"}},
    };
    for (const auto& items : cases) {
        const std::list<SampleEntry> entries = EntriesOf(items);
        const ListDuplicates full = FindDuplicates(entries);
        DuplicateIndex index;
        std::vector<size_t> changed;
        std::map<size_t, int> timesChanged;
        for (const SampleEntry& e : entries) {
            changed.clear();
            index.Add(e, "", changed);
            for (size_t position : changed) {
                ASSERT_LT(position, index.Size());
                ++timesChanged[position];
            }
        }
        ASSERT_EQ(index.Size(), entries.size());
        for (size_t position = 0; position < entries.size(); ++position) {
            SCOPED_TRACE("case of " + std::to_string(items.size()) + ", position " +
                         std::to_string(position));
            EXPECT_EQ(index.Note(position), DuplicateNote(full, position));
            EXPECT_EQ(index.Row(position), int(position));
            // Every entry with a note was reported as changed at least once.
            if (!DuplicateNote(full, position).empty()) {
                EXPECT_GT(timesChanged[position], 0);
            }
        }
    }
}

TEST(DuplicateIndexTest, TheTipKeepsWhatTheCellSaysBesideTheNote) {
    DuplicateIndex index;
    std::vector<size_t> changed;
    const std::list<SampleEntry> entries = EntriesOf({{"/a.flac", "a"}, {"/a.flac", "a"}, {"/b.wav", "b"}});
    for (const SampleEntry& e : entries)
        index.Add(e, e.m_nNumber == 1 ? "24-bit 96 kHz FLAC" : "", changed);
    EXPECT_EQ(index.Tip(0), "24-bit 96 kHz FLAC\nThe same file as Nr. 2");
    EXPECT_EQ(index.Tip(1), "The same file as Nr. 1");
    EXPECT_EQ(index.Tip(2), "");
    EXPECT_EQ(changed, (std::vector<size_t>{0, 0, 1}));
}

// The last tip each Name cell got, by row.
std::map<int, std::string> NameTips(const RecordingView& view) {
    std::map<int, std::string> tips;
    for (const std::string& tip : view.tips) {
        const size_t comma = tip.find(',');
        const size_t colon = tip.find(": ");
        if (tip.substr(comma + 1, colon - comma - 1) == "1")
            tips[std::stoi(tip.substr(0, comma))] = tip.substr(colon + 2);
    }
    return tips;
}

TEST(DuplicateIndexTest, IntakeFileByFileShowsWhatOneBatchShows) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        WavLayout layout;
        layout.data = Pcm16(Sine(440.0, 44100, 100));
        // The fifth declares 8 bits: an invalid row, counted apart in the caption.
        if (i == 4) layout.bitsPerSample = 8;
        const std::string path = dir.File(i == 3 ? "sub/a.wav" : "f" + std::to_string(i) + ".wav");
        if (i == 3) std::filesystem::create_directories(dir.File("sub"));
        WriteFile(path, BuildWav(layout));
        paths.push_back(path);
    }
    paths.push_back(paths[1]); // the same file twice
    paths.push_back(dir.File("missing.wav"));
    std::rename(dir.File("sub/a.wav").c_str(), dir.File("sub/f2.wav").c_str());
    paths[3] = dir.File("sub/f2.wav"); // the name of the third from another folder

    RecordingView batchView;
    CSampleList batch(&batchView);
    batch.AddFiles(paths);
    RecordingView oneView;
    CSampleList one(&oneView);
    for (const std::string& path : paths)
        one.AddFiles({path});

    ASSERT_EQ(one.m_sampleList.size(), 7u);
    EXPECT_EQ(NameTips(oneView), NameTips(batchView));
    EXPECT_EQ(NameTips(oneView).at(2), "The same name on the sampler as Nr. 4");
    EXPECT_EQ(NameTips(oneView).at(6), "The same file as Nr. 2");
    EXPECT_EQ(oneView.transferCaption, batch.TransferCaption());
    EXPECT_EQ(oneView.transferCaption, one.TransferCaption());
    EXPECT_FALSE(oneView.transferEnabled);

    // A name typed into a cell, then more files: the marks follow the new name.
    CellUpdate results[4];
    one.OnCellEdited(0, 1, "f1", results);
    one.AddFiles({paths[0]});
    batch.OnCellEdited(0, 1, "f1", results);
    batch.AddFiles({paths[0]});
    EXPECT_EQ(NameTips(oneView), NameTips(batchView));
    EXPECT_EQ(NameTips(oneView).at(7), "The same file as Nr. 1");

    // Counted again after the list changed where intake does not see it.
    one.m_sampleList.back().m_bValid = 0;
    one.UpdateCounts(false);
    EXPECT_EQ(oneView.transferCaption, one.TransferCaption());
    one.AddFiles({paths[0]});
    EXPECT_EQ(oneView.transferCaption, one.TransferCaption());
}

} // namespace
