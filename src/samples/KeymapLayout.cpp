/*
 * Turns the list's valid entries into bars on a 128-key picture. One pass builds the bars in list
 * order; a second walks them by low key through an index array, giving each a lane and marking its
 * keys as covered. BarOfRow and Gaps then read that finished result.
 */
#include "samples/KeymapLayout.h"

#include <algorithm>

const KeymapBar* KeymapLayout::BarOfRow(int row) const {
    for (const KeymapBar& bar : bars)
        if (bar.row == row) return &bar;
    return nullptr;
}

std::vector<std::pair<int, int>> KeymapLayout::Gaps() const {
    std::vector<std::pair<int, int>> gaps;
    for (int key = 0; key < 128; ++key) {
        if (covered[size_t(key)]) continue;
        // A key right after the last range extends it, so uncovered keys 3, 4, 5 and 9 give 3..5
        // and 9..9.
        if (!gaps.empty() && gaps.back().second == key - 1)
            gaps.back().second = key;
        else
            gaps.emplace_back(key, key);
    }
    return gaps;
}

KeymapLayout LayOutKeymap(const std::list<SampleEntry>& entries) {
    KeymapLayout layout;
    int row = 0;
    for (const SampleEntry& e : entries) {
        if (e.m_bValid) {
            KeymapBar bar;
            bar.row = row;
            const int a = std::clamp(int(e.m_nLowKey), 0, 127);
            const int b = std::clamp(int(e.m_nHighKey), 0, 127);
            // A reversed range is turned round: low 72 with high 60 becomes 60..72.
            bar.low = std::min(a, b);
            bar.high = std::max(a, b);
            bar.root = std::clamp(int(e.m_nRootKey), 0, 127);
            layout.bars.push_back(bar);
        }
        // Invalid entries are counted too, so a bar's row stays its list position.
        ++row;
    }
    // Bars taken from left to right; each goes onto the first lane whose last bar ends before it starts.
    std::vector<size_t> order(layout.bars.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return layout.bars[x].low < layout.bars[y].low; });
    std::vector<int> laneEnd;
    for (size_t i : order) {
        KeymapBar& bar = layout.bars[i];
        size_t lane = 0;
        // Both ends are inclusive, so 0..60 and 60..127 need two lanes, while 0..59 and 60..127
        // share one.
        while (lane < laneEnd.size() && laneEnd[lane] >= bar.low)
            ++lane;
        if (lane == laneEnd.size()) laneEnd.push_back(bar.high);
        laneEnd[lane] = bar.high;
        bar.lane = int(lane);
        for (int k = bar.low; k <= bar.high; ++k)
            layout.covered[size_t(k)] = true;
    }
    layout.lanes = int(laneEnd.size());
    return layout;
}
