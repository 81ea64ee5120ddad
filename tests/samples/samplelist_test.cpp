#include <gtest/gtest.h>

#include "ListOpsFixture.h"
#include "PlusMinus.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "samples/CSampleList.h"

using namespace kestrova::test;
using listops_test::RecordingView;

namespace {

WavLayout Layout(uint16_t channels, uint32_t rate, uint32_t frames, uint16_t bits = 16) {
    WavLayout s;
    s.channels = channels;
    s.sampleRate = rate;
    s.bitsPerSample = bits;
    // Bits are rounded up to whole bytes, so 24 bits take 3. For example, 88200 stereo frames of
    // 16 bits take 88200 * 2 * 2 = 352800 bytes.
    size_t bytes = static_cast<size_t>(frames) * channels * ((bits + 7u) / 8u);
    s.data.assign(bytes, 0x11);
    return s;
}

class SampleListTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir.File(name);
        WriteFile(path, bytes);
        return path;
    }
    std::string Write(const std::string& name, const WavLayout& layout) {
        return Write(name, BuildWav(layout));
    }
    // Call this after a step that must leave exactly one entry. The reference stays good until
    // that entry is erased, since a std::list does not move its elements.
    const SampleEntry& Only() {
        EXPECT_EQ(list.m_sampleList.size(), 1u);
        return list.m_sampleList.front();
    }

    TempDir dir;
    RecordingView view;
    // Declared after the view because it keeps a pointer to it; members are destroyed in reverse
    // order, so the view outlives the list.
    CSampleList list{&view};
};

TEST_F(SampleListTest, EmptyListCaption) {
    list.UpdateCounts(true);
    EXPECT_EQ(view.counts.valid, 0);
    EXPECT_EQ(view.counts.invalid, 0);
    EXPECT_EQ(view.counts.kBytes, 0.0);
    EXPECT_FALSE(view.counts.transferEnabled);
    EXPECT_FALSE(view.hintsHidden);
    EXPECT_EQ(view.eraseRow, -1);
}

TEST_F(SampleListTest, UnreadableFilesAreSkippedAndNumbersStayDense) {
    std::string a = Write("Kick.wav", Layout(1, 44100, 100));
    std::string b = Write("Notes.wav", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    std::string c = Write("Snare.wav", Layout(1, 22050, 100));
    list.m_nEraseRow = 2;
    view.keyHint = KeyHint::RowKeys;
    list.AddFiles({a, b, dir.File("missing.wav"), c});

    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[0][0], "1");
    EXPECT_EQ(view.rows[0][1], "Kick");
    EXPECT_EQ(view.rows[1][0], "2");
    EXPECT_EQ(view.rows[1][1], "Snare");
    EXPECT_EQ(view.rows[1][15], c);
    EXPECT_EQ(list.m_nNextNumber, 3);
    EXPECT_EQ(list.m_nEraseRow, -1);
    EXPECT_TRUE(view.hintsHidden);
    EXPECT_EQ(view.keyHint, KeyHint::None);
    EXPECT_EQ(view.eraseRow, -1);
    EXPECT_EQ(view.counts.valid, 2);
    EXPECT_EQ(view.counts.invalid, 0);
    EXPECT_TRUE(view.counts.transferEnabled);

    // The same file again is a second entry; a rebuild keeps every row in step with its entry.
    list.AddFiles({a});
    list.RebuildRows();
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows[2][0], "3");
    EXPECT_EQ(view.rows[2][1], "Kick");
    EXPECT_EQ(list.m_nNextNumber, 4);
}

TEST_F(SampleListTest, StereoFileOfTwoSeconds) {
    std::string path = Write("Pad.wav", Layout(2, 44100, 88200));
    list.AddFiles({path});
    const SampleEntry& e = Only();
    EXPECT_EQ(e.m_nLoopMode, 1);
    EXPECT_EQ(e.m_nLoopStart, 0u);
    EXPECT_EQ(e.m_nLoopEnd, 88200u);
    EXPECT_EQ(e.m_nPadWords, 8);
    EXPECT_EQ(e.m_nDataWords, 176408u);
    EXPECT_EQ(e.m_nFrames, 88204u);
    const std::vector<std::string> expected = {"1",     "Pad", "0",  "C-2", kPm + "0.00", kPm + "00",
                                               "44.1",  "2",   "16", "-",   "+",          "2.00",
                                               "344.0", "0",   "0",  path};
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0], expected);
    EXPECT_EQ(CSampleList::CellTexts(e), expected);
    EXPECT_EQ(view.counts.valid, 1);
    EXPECT_EQ(view.counts.invalid, 0);
    EXPECT_DOUBLE_EQ(view.counts.kBytes, 344.0);
    EXPECT_TRUE(view.counts.transferEnabled);
}

TEST_F(SampleListTest, SmplRootAndFineTune) {
    WavLayout s = Layout(1, 44100, 1000);
    s.withSmpl = true;
    s.unityNote = 60;
    // The fraction counts parts of a semitone in 1 / 2^32, so 0x80000000 is half a semitone, or 50
    // cents.
    s.pitchFraction = 0x80000000u;
    list.AddFiles({Write("Tuned.wav", s)});
    const SampleEntry& e = Only();
    // 50 cents above its unity note: the sampler lowers it by 50 cents to play it at C3.
    EXPECT_DOUBLE_EQ(e.m_dFineCents, -50.0);
    EXPECT_EQ(e.m_nFineSteps, -43);
    const auto& row = view.rows[0];
    // The root also fills the low and high key cells, 13 and 14, so a freshly read sample covers
    // one key.
    EXPECT_EQ(row[2], "60");
    EXPECT_EQ(row[3], "C3");
    EXPECT_EQ(row[4], "-50.00");
    EXPECT_EQ(row[5], "-43");
    EXPECT_EQ(row[13], "60");
    EXPECT_EQ(row[14], "60");

    // The root is the low 16 bits of the unity note; a key above the keyboard is named "?0".
    s.unityNote = 0x10000 + 200;
    s.pitchFraction = 0xFFFFFFFFu;
    SampleEntry high;
    high.m_strPath = Write("High.wav", s);
    ASSERT_EQ(CSampleList::ReadWaveInfo(high), 1);
    EXPECT_EQ(high.m_nRootKey, 200); // no key above to take: the fine tune lowers it by nearly 100 cents
    EXPECT_LT(high.m_dFineCents, -99.99);
    // The entry is put into the list directly, past AddFiles, so the view shows it only after
    // RebuildRows.
    list.m_sampleList.push_back(high);
    list.RebuildRows();
    EXPECT_EQ(view.rows[1][3], "?0");
}

// Which files are transferable, and what an unsuitable one shows.
struct FormatCase {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    bool valid;
    const char* sec;
    const char* kbyte;
};

TEST_F(SampleListTest, FormatRules) {
    // Rates from 2000 to 48001 pass, both ends included. Mono and stereo pass, but 258 channels do
    // not, although their low byte is 2: the check looks at the full count.
    const FormatCase cases[] = {
        {"rate48001", 1, 48001, 16, true, "0.10", "9.3"},
        {"rate2000", 1, 2000, 16, true, "2.40", "7.2"},
        {"rate48002", 1, 48002, 16, false, "0.10", "9.3"},
        {"rate1999", 1, 1999, 16, false, "2.40", "7.2"},
        {"rate0", 1, 0, 16, false, "0.00", "0.0"},
        {"channels3", 3, 44100, 16, false, "0.04", "9.4"},
        {"channels0", 0, 44100, 16, false, "0.00", "0.0"},
        {"channels258", 258, 44100, 16, false, "0.05", "9.4"},
        {"bits8", 1, 44100, 8, false, "0.00", "0.0"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        SampleEntry e;
        WavLayout s = Layout(c.channels, c.rate, 0, c.bits);
        // Each case gets the same 9600 bytes whatever its format says; a size taken from the frame
        // and channel counts would be zero here. One channel at 48001 Hz then lasts 4800 / 48001,
        // shown as 0.10 seconds.
        s.data.assign(9600, 0); // 4800 words
        e.m_strPath = Write(std::string(c.name) + ".wav", s);
        // A return of 1 means the file could be read. Whether it suits the sampler is told
        // separately by m_bValid.
        ASSERT_EQ(CSampleList::ReadWaveInfo(e), 1);
        EXPECT_EQ(e.m_bValid, c.valid ? 1 : 0);
        std::vector<std::string> cells = CSampleList::CellTexts(e);
        EXPECT_EQ(cells[10], c.valid ? "+" : "-");
        EXPECT_EQ(cells[11], c.sec);
        EXPECT_EQ(cells[12], c.kbyte);
        // The tail is worked out from the low byte of the channel count: 258 & 0xFF is 2, which
        // gives 8 words.
        EXPECT_EQ(e.m_nPadWords, static_cast<uint8_t>(4 * (c.channels & 0xFF)));
    }
}

TEST_F(SampleListTest, TwentyFourBitStereoBlocksTransfer) {
    list.AddFiles({Write("Good.wav", Layout(1, 44100, 10)), Write("Deep.wav", Layout(2, 44100, 100, 24))});
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    const SampleEntry& deep = list.m_sampleList.back();
    EXPECT_EQ(deep.m_nDataWords, 8u);
    EXPECT_EQ(view.rows[1][10], "-");
    EXPECT_EQ(view.rows[1][11], "0.00");
    EXPECT_EQ(view.counts.valid, 1);
    EXPECT_EQ(view.counts.invalid, 1);
    EXPECT_FALSE(view.counts.transferEnabled);
}

// The loop record to write into a file, followed by the loop cell, loop range and zero tail
// expected after reading it.
struct LoopCase {
    const char* name;
    uint32_t loops, type, start, end;
    const char* cell;
    uint32_t loopStart, loopEnd;
    uint8_t pad;
};

TEST_F(SampleListTest, LoopsAndZeroTail) {
    const uint32_t n = 1000; // frames, mono
    const LoopCase cases[] = {
        // The end is the loop's last frame: a loop to frame n - 1 spans the whole sample, and so does the
        // common form that ends one past it.
        {"wholeForward", 1, 0, 0, n - 1, "0", 0, n - 1, 0},
        {"wholeOnePast", 1, 0, 0, n, "0", 0, n - 1, 0},
        {"oneShort", 1, 0, 0, n - 2, "0", 0, n - 2, 4},
        {"inner", 1, 0, 100, 900, "0", 100, 900, 4},
        // Ping-pong, backward and the maker's own types are sent forward, marked for the note.
        {"pingPong", 1, 1, 100, 900, "0?", 100, 900, 4},
        {"zeroLoop", 1, 0, 0, 0, "-", 0, n, 4},
        {"backward", 1, 2, 10, 20, "0?", 10, 20, 4},
        {"makersOwn", 1, 40, 10, 20, "0?", 10, 20, 4},
        {"noLoopRecord", 0, 0, 0, 0, "-", 0, n, 4},
        // A loop that runs past the end ends at the last frame (never in the zero tail), shown as doubtful;
        // one that cannot lie inside the audio at all is kept as read.
        {"endPastAudio", 1, 0, 10, n + 1, "0?", 10, n - 1, 4},
        {"wholePastAudio", 1, 0, 0, n + 1, "0?", 0, n - 1, 0},
        {"startAfterEnd", 1, 0, 500, 400, "0?", 500, 400, 4},
        {"backwardPastEnd", 1, 2, 10, 5000, "0?", 10, n - 1, 4},
        {"startPastAudio", 1, 0, n + 5, n + 10, "0?", n + 5, n + 10, 4},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        WavLayout s = Layout(1, 44100, n);
        s.withSmpl = true;
        s.loopCount = c.loops;
        s.loopType = c.type;
        s.loopStart = c.start;
        s.loopEnd = c.end;
        SampleEntry e;
        e.m_strPath = Write(std::string(c.name) + ".wav", s);
        ASSERT_EQ(CSampleList::ReadWaveInfo(e), 1);
        EXPECT_EQ(CSampleList::CellTexts(e)[9], c.cell);
        EXPECT_EQ(e.m_nLoopStart, c.loopStart);
        EXPECT_EQ(e.m_nLoopEnd, c.loopEnd);
        EXPECT_EQ(e.m_nPadWords, c.pad);
        EXPECT_EQ(e.m_nFrames, n + c.pad);
        EXPECT_EQ(e.m_nDataWords, n + c.pad);
        EXPECT_EQ(CSampleList::CellTexts(e)[11], "0.02"); // without the zero tail
    }
}

TEST_F(SampleListTest, ADoubtfulLoopGetsATipInTheList) {
    WavLayout s = Layout(1, 44100, 300);
    s.withSmpl = true;
    s.loopCount = 1;
    s.loopStart = 400;
    s.loopEnd = 5000;
    WavLayout fits = s;
    fits.loopStart = 10;
    fits.loopEnd = 300;
    WavLayout past = fits;
    past.loopEnd = 5000;
    list.AddFiles({Write("fits.wav", fits), Write("far.wav", s), Write("past.wav", past)});
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows[0][9], "0");
    EXPECT_EQ(view.rows[1][9], "0?");
    EXPECT_EQ(view.rows[2][9], "0?");
    EXPECT_EQ(view.tips,
              (std::vector<std::string>{"1,9: The loop 400 to 5000 does not fit the sample of 300 frames; "
                                        "the sampler may refuse it. Mend the loop points in the file.",
                                        "2,9: The loop 10 to 5000 ran past the end of the sample of 300 "
                                        "frames; it ends at the end (10 to 299). Mend the loop points in the "
                                        "file for another end."}));
}

// A file cut short says so where its length is shown, as info and send say it.
TEST_F(SampleListTest, AFileCutShortGetsATipOnItsLength) {
    std::vector<uint8_t> bytes = BuildWav(Layout(1, 44100, 300));
    bytes[40] = 0x00, bytes[41] = 0x10; // the data chunk claims 4096 bytes, 600 follow
    list.AddFiles({Write("cut.wav", bytes), Write("whole.wav", Layout(1, 44100, 300))});
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.tips,
              (std::vector<std::string>{"0,11: The data chunk claims 3496 bytes more than the file "
                                        "holds (the file is cut short); only the audio up to its "
                                        "end is read."}));
}

// An invalid row says why on its V cell, as info says it.
TEST_F(SampleListTest, AnInvalidRowSaysWhyOnItsValidityCell) {
    WavLayout deep = Layout(2, 44100, 0);
    deep.bitsPerSample = 24;
    deep.data.assign(size_t(2) * 3 * 10, 0);
    list.AddFiles({Write("deep.wav", deep)});
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.tips, (std::vector<std::string>{"0,10: Not sent: 24 bits (16 needed)."}));
}

TEST_F(SampleListTest, CellEdits) {
    std::string p = Write("S.wav", Layout(1, 44100, 10));
    list.AddFiles({p, p, p});
    // OnCellEdited reports the other cells to redraw in these four slots, and column -1 marks a
    // slot as unused. A root edit fills three: the note name, the low key and the high key.
    CellUpdate r[4];
    list.OnCellEdited(2, 2, "64", r);
    const SampleEntry* e = list.EntryAtRow(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nRootKey, 64);
    EXPECT_EQ(e->m_nLowKey, 64);
    EXPECT_EQ(e->m_nHighKey, 64);
    EXPECT_EQ(e->m_strRootName, "E3");
    EXPECT_EQ(r[0].column, 3);
    EXPECT_EQ(r[0].text, "E3");
    EXPECT_EQ(r[1].column, 13);
    EXPECT_EQ(r[1].text, "64");
    EXPECT_EQ(r[2].column, 14);
    EXPECT_EQ(r[2].text, "64");
    EXPECT_EQ(r[3].column, -1);
    // The three entries share one file but are separate, so an edit in row 2 leaves row 1 alone.
    EXPECT_EQ(list.EntryAtRow(1)->m_nRootKey, 0);

    // A root text from elsewhere than the list control is held to the keyboard.
    list.OnCellEdited(0, 2, "300", r);
    EXPECT_EQ(list.EntryAtRow(0)->m_nRootKey, 127);
    EXPECT_EQ(r[0].text, "G8");

    // A typed name becomes what the sampler can show, and the cell is redrawn with it.
    list.OnCellEdited(
        1, 1,
        "Bass \xC3\xA9 \xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", r);
    EXPECT_EQ(list.EntryAtRow(1)->m_strName, "Bass e uuuuuuuuu");
    EXPECT_EQ(r[0].column, 1);
    EXPECT_EQ(r[0].text, "Bass e uuuuuuuuu");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(r[i].column, -1);

    // Column 6 cannot be edited, row 7 is past the end and row -1 is before the start. The first
    // slot is filled with old data to show that a refused edit still clears the slots.
    for (auto [row, column] : {std::pair{1, 6}, {7, 2}, {-1, 1}}) {
        r[0] = {3, "x"};
        list.OnCellEdited(row, column, "5", r);
        for (const CellUpdate& u : r) {
            EXPECT_EQ(u.column, -1);
            EXPECT_EQ(u.text, "");
        }
    }
    EXPECT_EQ(list.EntryAtRow(1)->m_nSampleRate, 44100u);
}

// The name a file gives is what the sampler can show: 16 printable ASCII characters at most.
TEST_F(SampleListTest, NamesFromFilesFitTheSampler) {
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e.wav",
         "Grusse"},
        {"\xC3\x85ngstr\xC3\xB6m Pad.wav", "Angstrom Pad"},
        {"Seventeen chars!!.wav", "Seventeen chars!"},
        // Fifteen characters with umlauts: never 16 bytes ending inside a character.
        {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"
         "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84.wav",
         "AAAAAAAAAAAAAAA"},
        // Transliterated as iconv's //TRANSLIT has it; '_' only where nothing fits.
        {"Tab\there \xE2\x82\xAC"
         "5.wav",
         "Tab_here EUR5"},
        {"\xD0\x9F\xD0\xB8\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xBE.wav", "Pianino"},
        {"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE2\x80\x93 2.wav", "Omega - 2"},
        // A cut between two words leaves no space at the end.
        {"Piano C5 with a pad.wav", "Piano C5 with a"},
        {"Bad\xFF\xC3.wav", "Bad__"},
        {"\xE6\xBC\xA2\xE5\xAD\x97.wav", "__"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
#if defined(_WIN32)
        if (std::string(c.file).find('\t') != std::string::npos) continue; // no Windows file name holds a tab
#endif
        list.OnEraseAll();
        list.AddFiles({Write(c.file, Layout(1, 44100, 10))});
        EXPECT_EQ(Only().m_strName, c.name);
        EXPECT_EQ(view.rows.at(0).at(1), c.name);
    }
}

// A view that refuses one cell: the rest of the row stays empty, the entry stays in the list.
class RefusingView : public RecordingView {
  public:
    bool SetCell(int row, int column, const std::string& text) override {
        return column != 5 && RecordingView::SetCell(row, column, text);
    }
};

TEST_F(SampleListTest, RefusedCellLeavesEntryInList) {
    RefusingView refusing;
    CSampleList other(&refusing);
    other.AddFiles({Write("R.wav", Layout(1, 44100, 10))});
    ASSERT_EQ(other.m_sampleList.size(), 1u);
    // Cells are filled from left to right and stop at the first refusal: column 4 was set, while
    // column 6 was not reached.
    EXPECT_EQ(refusing.rows[0][4], kPm + "0.00");
    EXPECT_EQ(refusing.rows[0][6], "");
    // Without a view the entries are still read and completed, down to the name of the root key.
    CSampleList noView;
    noView.AddFiles({Write("N.wav", Layout(1, 44100, 10))});
    EXPECT_EQ(noView.m_sampleList.size(), 1u);
    EXPECT_EQ(noView.m_sampleList.front().m_strRootName, "C-2");
}

TEST_F(SampleListTest, HostileFilesAreSkippedOrMarked) {
    std::vector<uint8_t> good = BuildWav(Layout(2, 44100, 50));
    std::vector<uint8_t> lying = good;
    // The header is 44 bytes long and little-endian: bytes 40 to 43 hold the data size and bytes
    // 16 to 19 the fmt size. Setting the top byte to 0x7F makes the data size 0x7FFFFFFF.
    lying[40] = lying[41] = lying[42] = 0xFF, lying[43] = 0x7F; // data size far past the end
    std::vector<uint8_t> huge = good;
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF; // fmt size of 4 GiB
    // Thirty bytes end inside the fmt chunk, before any audio, so there is nothing to read.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 30);
    std::vector<std::string> paths = {Write("zero.wav", std::vector<uint8_t>{}), Write("cut.wav", cut),
                                      Write("lying.wav", lying), Write("huge.wav", huge), dir.Path()};
    list.AddFiles(paths);
    // The empty file, the cut one and the folder itself give no entry. The two with false sizes
    // are kept, each with its real 50 stereo frames, which are 100 words.
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    for (const SampleEntry& e : list.m_sampleList) {
        EXPECT_EQ(e.m_nDataWords, 100u + 8u) << e.m_strPath; // clamped to the file, zero tail added
        EXPECT_EQ(e.m_bValid, 1);
    }
}

} // namespace
