/*
 * Thins a list of regions to one velocity layer wherever key ranges overlap. A union-find joins
 * the regions into groups, each group's distinct velocity ranges are sorted, and regions outside
 * the chosen range are dropped. The rest keep their order, and a note is added only when some
 * group has layers.
 */
#include "instrument/VelocityLayers.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

namespace {

int Root(std::vector<size_t>& parent, size_t i) {
    // Each visited index is pointed at its grandparent on the way up, which shortens later
    // lookups.
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return static_cast<int>(i);
}

} // namespace

void SelectVelocityLayer(InstrumentContent& content, int layer, const std::string& name) {
    std::vector<InstrumentRegion>& regions = content.m_regions;
    const size_t count = regions.size();
    std::vector<size_t> parent(count);
    std::iota(parent.begin(), parent.end(), size_t(0));
    // Ordered by the highest velocity first: the layer reaching the hardest notes is the loudest.
    auto velocity = [&](size_t i) {
        return std::make_pair(regions[i].m_nHighVelocity, regions[i].m_nLowVelocity);
    };
    for (size_t a = 0; a < count; ++a)
        for (size_t b = a + 1; b < count; ++b) {
            const bool keysMeet = regions[a].m_nLowKey <= regions[b].m_nHighKey &&
                                  regions[b].m_nLowKey <= regions[a].m_nHighKey;
            // Joins carry over: when A joins B and B joins C, all three form one group even if A
            // and C share no key.
            if (keysMeet && velocity(a) != velocity(b)) parent[Root(parent, a)] = size_t(Root(parent, b));
        }
    std::vector<std::set<std::pair<int, int>>> layers(count);
    for (size_t i = 0; i < count; ++i)
        layers[size_t(Root(parent, i))].insert(velocity(i));
    std::vector<bool> keep(count, true);
    size_t layered = 0;
    size_t mostLayers = 1;
    for (size_t i = 0; i < count; ++i) {
        const auto& mine = layers[size_t(Root(parent, i))];
        if (mine.size() < 2) continue;
        ++layered;
        mostLayers = std::max(mostLayers, mine.size());
        // With two ranges, layer 1 gives index 0, the softest; layer 0 or 3 gives index 1, the
        // loudest.
        const size_t index = layer >= 1 && size_t(layer) <= mine.size() ? size_t(layer) - 1 : mine.size() - 1;
        // Every region of the group with the chosen velocity range stays, so one layer can span
        // several key ranges.
        keep[i] = *std::next(mine.begin(), long(index)) == velocity(i);
    }
    if (layered == 0) return;
    std::vector<InstrumentRegion> kept;
    for (size_t i = 0; i < count; ++i)
        if (keep[i]) kept.push_back(std::move(regions[i]));
    const size_t dropped = count - kept.size();
    regions = std::move(kept);
    const bool loudest = layer < 1 || size_t(layer) >= mostLayers;
    content.m_notes.push_back(
        name + ": " + std::to_string(layered) + " regions are velocity layers of the same keys (up to " +
        std::to_string(mostLayers) + "); " +
        (loudest ? std::string("the loudest layer") : "layer " + std::to_string(layer)) + " is taken and " +
        std::to_string(dropped) + (dropped == 1 ? " region is" : " regions are") +
        " left out (--sfz-layer N, 1 the softest, takes another)");
}
