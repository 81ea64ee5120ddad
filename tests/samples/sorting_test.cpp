#include "samples/SampleSorting.h"

#include <algorithm>
#include <random>

#include "ListOpsFixture.h"

namespace listops_test {
namespace {

class SortingTest : public ListOpsTest {};

struct NameCase {
    std::vector<std::string> input;
    std::vector<std::string> expected;
};

TEST_F(SortingTest, NameSortComparesUnsignedBytesCaseSensitive) {
    const NameCase cases[] = {
        {{"b", "A", "a", "B"}, {"A", "B", "a", "b"}},
        {{"Kick2", "Kick"}, {"Kick", "Kick2"}},
        {{"", "a", ""}, {"", "", "a"}},
        // Bytes above 0x7F sort after ASCII, as unsigned codes.
        {{"\xC3\xA4rger", "zebra", "Zebra"}, {"Zebra", "zebra", "\xC3\xA4rger"}},
        {{"e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e"}},
    };
    for (const NameCase& c : cases) {
        std::vector<SampleEntry> entries;
        for (const std::string& n : c.input)
            entries.push_back(MakeEntry(n, 60));
        Load(entries);
        SortEntries(list, SortKey::Name);
        EXPECT_EQ(Names(), c.expected);
        ExpectConsistent();
    }
}

// The root keys 1 to 4 only record the input position. Both Kicks (2, 4) must come before both
// Snares (1, 3), each pair still in input order.
TEST_F(SortingTest, NameSortIsStable) {
    std::vector<SampleEntry> entries = {MakeEntry("Snare", 1), MakeEntry("Kick", 2), MakeEntry("Snare", 3),
                                        MakeEntry("Kick", 4)};
    Load(entries);
    SortEntries(list, SortKey::Name);
    EXPECT_EQ(Roots(), (std::vector<int>{2, 4, 1, 3}));
}

TEST_F(SortingTest, RootSortIsStableAndMovesEveryField) {
    Load({MakeEntry("first64", 64), MakeEntry("s60", 60), MakeEntry("second64", 64), MakeEntry("s62", 62)});
    // Marks first64 with values the other entries don't get. After the sort, 60 and 62 stand ahead
    // of it, so it is looked up at index 2, where the path, fine tune and valid flag must have
    // travelled with the name.
    list.m_sampleList.front().m_dFineCents = 12.5;
    list.m_sampleList.front().m_bValid = 0;
    SortEntries(list, SortKey::Root);
    EXPECT_EQ(Roots(), (std::vector<int>{60, 62, 64, 64}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"s60", "s62", "first64", "second64"}));
    const SampleEntry& moved = *std::next(list.m_sampleList.begin(), 2);
    EXPECT_EQ(moved.m_strPath, "/samples/first64.wav");
    EXPECT_EQ(moved.m_dFineCents, 12.5);
    EXPECT_EQ(moved.m_bValid, 0);
    ExpectConsistent();
    EXPECT_EQ(Column(2), (std::vector<std::string>{"60", "62", "64", "64"}));
}

// The pass limit and the shrinking end must still sort any list completely, stably.
TEST_F(SortingTest, RootSortMatchesStableSortOnRandomLists) {
    // The fixed seed makes a failing round repeatable. Only six root keys are drawn for up to 25
    // entries, so ties are frequent, and the unique names e0, e1 and so on reveal any tie that
    // changed order.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + static_cast<int>(rng() % 25);
        std::vector<SampleEntry> entries;
        entries.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            entries.push_back(
                MakeEntry(std::string("e").append(std::to_string(i)), static_cast<uint16_t>(rng() % 6)));
        std::vector<SampleEntry> expected = entries;
        std::stable_sort(expected.begin(), expected.end(), [](const SampleEntry& a, const SampleEntry& b) {
            return a.m_nRootKey < b.m_nRootKey;
        });
        std::list<SampleEntry> sorted(entries.begin(), entries.end());
        SortEntryList(sorted, SortKey::Root);
        std::vector<std::string> got, want;
        for (const SampleEntry& e : sorted)
            got.push_back(e.m_strName);
        for (const SampleEntry& e : expected)
            want.push_back(e.m_strName);
        ASSERT_EQ(got, want) << "round " << round;
    }
}

// The sort as it was first written: a bubble sort exchanging neighbours, each pass one node shorter, at
// most count - 1 passes, stopping after a pass without an exchange.
bool LiteralExchange(const SampleEntry& a, const SampleEntry& b, SortKey key) {
    // Equal entries must give false for Name and Root, as exchanging them would break stability.
    switch (key) {
    case SortKey::Name: {
        // The first differing byte decides; if one name is a prefix of the other, the longer goes
        // last. "Kick2" before "Kick" matches for four bytes, then 5 > 4 asks for an exchange.
        const size_t n = std::min(a.m_strName.size(), b.m_strName.size());
        for (size_t i = 0; i < n; ++i) {
            // Plain char may be signed, which would make 0xC3 negative and put it before ASCII.
            const auto ca = static_cast<unsigned char>(a.m_strName[i]);
            const auto cb = static_cast<unsigned char>(b.m_strName[i]);
            if (ca != cb) return ca > cb;
        }
        return a.m_strName.size() > b.m_strName.size();
    }
    case SortKey::Root:
        return a.m_nRootKey > b.m_nRootKey;
    // Looks at the first entry only, so a valid one is exchanged even with another valid one. That
    // is no strict weak ordering, so std::stable_sort cannot act as the reference for this key.
    case SortKey::InvalidReverse:
        return a.m_bValid == 1;
    }
    return false;
}

void LiteralBubbleSort(std::vector<SampleEntry>& v, SortKey key) {
    const size_t count = v.size();
    // Also keeps count - 1 from wrapping round on an empty list.
    if (count < 2) return;
    size_t end = count - 1;
    for (size_t pass = 1; pass < count; ++pass) {
        if (end == 0) return;
        bool exchanged = false;
        for (size_t a = 0; a != end; ++a) {
            if (LiteralExchange(v[a], v[a + 1], key)) {
                std::swap(v[a], v[a + 1]);
                exchanged = true;
            }
        }
        if (!exchanged) return;
        // The entry just carried to the end must stay there, and InvalidReverse depends on this.
        // V1 V2 I1 V3 I2 becomes V2 I1 V3 I2 V1, then I1 V3 I2 V2 V1, then I1 I2 V3 V2 V1. If the
        // second pass ran to the full length, V2 would pass V1 and the valid entries would not end
        // up reversed.
        --end;
    }
}

TEST_F(SortingTest, EveryKeyGivesTheOrderOfTheLiteralBubbleSort) {
    std::mt19937 rng(11);
    const char* names[] = {"", "a", "A", "ab", "b", "Kick", "kick", "\xC3\xA4", "Kick2"};
    for (SortKey key : {SortKey::Name, SortKey::Root, SortKey::InvalidReverse}) {
        for (int round = 0; round < 300; ++round) {
            // Gives 0 to 39 entries, so empty and single-entry lists are compared too.
            const int count = static_cast<int>(rng() % 40);
            std::vector<SampleEntry> entries;
            for (int i = 0; i < count; ++i) {
                SampleEntry e = MakeEntry(names[rng() % std::size(names)], static_cast<uint16_t>(rng() % 5));
                e.m_strPath = std::to_string(i); // tells equal entries apart
                e.m_bValid = rng() % 3 ? 1 : 0;
                entries.push_back(e);
            }
            std::vector<SampleEntry> expected = entries;
            LiteralBubbleSort(expected, key);
            std::list<SampleEntry> sorted(entries.begin(), entries.end());
            SortEntryList(sorted, key);
            std::vector<std::string> got, want;
            for (const SampleEntry& e : sorted)
                got.push_back(e.m_strPath);
            for (const SampleEntry& e : expected)
                want.push_back(e.m_strPath);
            ASSERT_EQ(got, want) << "key " << int(key) << ", round " << round;
        }
    }
}

// The names expected after one sort and after a second sort of that result. Sorting again is not
// neutral: invalid entries keep their order, while valid ones are reversed each time.
struct ValidityCase {
    const char* label;
    std::vector<std::pair<std::string, bool>> input;
    std::vector<std::string> once;
    std::vector<std::string> twice;
};

TEST_F(SortingTest, InvalidReversePutsInvalidFirstAndReversesValid) {
    const ValidityCase cases[] = {
        {"mixed",
         {{"V1", true}, {"V2", true}, {"I1", false}, {"V3", true}, {"I2", false}},
         {"I1", "I2", "V3", "V2", "V1"},
         {"I1", "I2", "V1", "V2", "V3"}},
        {"valid only", {{"V1", true}, {"V2", true}, {"V3", true}}, {"V3", "V2", "V1"}, {"V1", "V2", "V3"}},
        {"invalid only",
         {{"I1", false}, {"I2", false}, {"I3", false}},
         {"I1", "I2", "I3"},
         {"I1", "I2", "I3"}},
        {"valid last", {{"I1", false}, {"V1", true}}, {"I1", "V1"}, {"I1", "V1"}},
    };
    for (const ValidityCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<SampleEntry> entries;
        for (const auto& [name, valid] : c.input)
            entries.push_back(MakeEntry(name, 60, valid));
        Load(entries);
        SortEntries(list, SortKey::InvalidReverse);
        EXPECT_EQ(Names(), c.once);
        SortEntries(list, SortKey::InvalidReverse);
        EXPECT_EQ(Names(), c.twice);
        ExpectConsistent();
    }
}

TEST_F(SortingTest, ShortListsOnlyRebuild) {
    for (int count : {0, 1}) {
        std::vector<SampleEntry> entries;
        if (count == 1) entries.push_back(MakeEntry("only", 60));
        // Fills the list directly instead of through Load, so the wrong number set next is still
        // there when SortEntries runs. Nothing needs reordering, yet the view must be cleared
        // exactly once.
        list.m_sampleList.assign(entries.begin(), entries.end());
        if (count == 1) list.m_sampleList.front().m_nNumber = 9; // the rebuild puts it right
        const int before = view.deleteAllCalls;
        SortEntries(list, SortKey::Name);
        EXPECT_EQ(view.deleteAllCalls, before + 1);
        ExpectConsistent();
    }
}

TEST(SortRadiosTest, ChosenKey) {
    for (SortKey key : {SortKey::Name, SortKey::Root, SortKey::InvalidReverse}) {
        const SortRadios radios = SelectSortKey(key);
        EXPECT_EQ(radios.bName + radios.bRoot + radios.bInvalidReverse, 1);
        EXPECT_EQ(ChosenSortKey(radios), key);
    }
    // The radios are not exclusive by themselves: the first checked one in Name, Root, Invalid order wins.
    EXPECT_EQ(ChosenSortKey({false, true, true}), SortKey::Root);
    EXPECT_EQ(ChosenSortKey({true, false, true}), SortKey::Name);
    EXPECT_EQ(ChosenSortKey({}), std::nullopt);
}

TEST_F(SortingTest, SortButtonWithoutCheckedRadioDoesNothing) {
    Load({MakeEntry("b", 2), MakeEntry("a", 1)});
    const int before = view.deleteAllCalls;
    OnSortSamples(list, SortRadios{});
    // An unchanged count shows that without a key the handler does not even rebuild the view,
    // unlike SortEntries on a short list.
    EXPECT_EQ(view.deleteAllCalls, before);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a"}));

    OnSortSamples(list, SelectSortKey(SortKey::Root));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace listops_test
