#pragma once

// Fakes and a fixture shared by the tests of sorting, erasing, preview, key allocation and auto map.
// Everything sits in its own namespace so it never clashes with other fakes of the same executable.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "samples/CSampleList.h"
#include "samples/ISampleListView.h"
#include "samples/ISoundPlayer.h"

namespace listops_test {

// Records what the list shows: rows of cells and the list's state.
class RecordingView : public ISampleListView {
  public:
    void DeleteAllRows() override {
        rows.clear();
        ++deleteAllCalls;
    }
    int InsertRow(int row, const std::string& cell0) override {
        if (row < 0 || row > static_cast<int>(rows.size())) return -1;
        rows.insert(rows.begin() + row, std::vector<std::string>(16));
        rows[row][0] = cell0;
        return row;
    }
    bool SetCell(int row, int column, const std::string& text) override {
        if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= 16) return false;
        rows[row][column] = text;
        return true;
    }
    void HideHints() override { hintsHidden = true; }
    void SetCellTip(int row, int column, const std::string& text) override {
        tips.push_back(std::to_string(row) + "," + std::to_string(column) + ": " + text);
    }
    void ShowCounts(const ListCounts& shown) override {
        counts = shown;
        countsShown = true;
    }
    void ShowEraseRow(int row) override { eraseRow = row; }
    void ShowKeyHint(KeyHint hint) override { keyHint = hint; }

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> tips; // "row,column: text"
    int deleteAllCalls = 0;
    bool hintsHidden = false;
    ListCounts counts;
    bool countsShown = false;
    int eraseRow = -2; // -2: never shown
    KeyHint keyHint = KeyHint::None;
};

// A player whose sound plays until it is stopped or the test lets it end.
class FakePlayer : public ISoundPlayer {
  public:
    void Play(const std::string& path) override {
        calls.push_back("play " + path);
        playing = true;
    }
    void Stop() override {
        calls.push_back("stop");
        playing = false;
    }
    bool IsPlaying() override { return playing; }

    std::vector<std::string> calls;
    bool playing = false;
};

inline SampleEntry MakeEntry(const std::string& name, uint16_t root, bool valid = true) {
    SampleEntry e;
    e.m_strName = name;
    e.m_nRootKey = root;
    e.m_nLowKey = root;
    e.m_nHighKey = root;
    e.m_bValid = valid ? 1 : 0;
    e.m_strPath = "/samples/" + name + ".wav";
    e.m_nSampleRate = 44100;
    e.m_nChannels = 1;
    e.m_nBitsPerSample = 16;
    e.m_nLoopMode = 1;
    return e;
}

class ListOpsTest : public ::testing::Test {
  protected:
    // Puts the entries into the list as they stand and shows them.
    void Load(const std::vector<SampleEntry>& entries) {
        list.m_sampleList.assign(entries.begin(), entries.end());
        list.RebuildRows();
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const SampleEntry& e : list.m_sampleList)
            out.push_back(e.m_strName);
        return out;
    }
    std::vector<int> Roots() const {
        std::vector<int> out;
        for (const SampleEntry& e : list.m_sampleList)
            out.push_back(e.m_nRootKey);
        return out;
    }
    // Column `column` of every row as the view shows it.
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> out;
        for (const auto& row : view.rows)
            out.push_back(row[column]);
        return out;
    }
    // The list invariants: numbered 1..n in order, one row per entry showing its number and name.
    void ExpectConsistent() const {
        ASSERT_EQ(view.rows.size(), list.m_sampleList.size());
        int expected = 1;
        for (const SampleEntry& e : list.m_sampleList) {
            EXPECT_EQ(e.m_nNumber, expected);
            EXPECT_EQ(view.rows[expected - 1][0], std::to_string(expected));
            EXPECT_EQ(view.rows[expected - 1][1], e.m_strName);
            ++expected;
        }
        EXPECT_EQ(list.m_nNextNumber, expected);
    }

    RecordingView view;
    FakePlayer player;
    CSampleList list{&view, &player};
};

} // namespace listops_test
