#include "instrument/VelocityLayers.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

using Range = std::pair<int, int>; // (high, low): ordered by the highest velocity first, softest first

Range Velocity(const InstrumentRegion& region) {
    return std::make_pair(region.m_nHighVelocity, region.m_nLowVelocity);
}

// For each key, the velocity ranges of the regions that play it, softest first.
std::vector<std::set<Range>> LayersOfKeys(const std::vector<InstrumentRegion>& regions) {
    std::vector<std::set<Range>> keys(128);
    for (const InstrumentRegion& r : regions)
        for (int k = std::max(r.m_nLowKey, 0); k <= std::min(r.m_nHighKey, 127); ++k)
            keys[size_t(k)].insert(Velocity(r));
    return keys;
}

} // namespace

std::vector<VelocityLayer> ListVelocityLayers(const InstrumentContent& content) {
    const auto keys = LayersOfKeys(content.m_regions);
    const std::set<Range>* most = nullptr;
    for (const auto& key : keys)
        if (key.size() >= 2 && (!most || key.size() > most->size())) most = &key;
    std::vector<VelocityLayer> out;
    if (!most) return out;
    for (const auto& [high, low] : *most) {
        VelocityLayer layer;
        layer.m_nLowVelocity = low;
        layer.m_nHighVelocity = high;
        for (const InstrumentRegion& r : content.m_regions) {
            if (Velocity(r) != std::make_pair(high, low)) continue;
            bool layered = false;
            for (int k = std::max(r.m_nLowKey, 0); k <= std::min(r.m_nHighKey, 127) && !layered; ++k)
                layered = keys[size_t(k)].size() >= 2;
            if (layered) ++layer.m_nRegions;
        }
        out.push_back(layer);
    }
    return out;
}

// Each key takes its own layer, so that every key some layer plays keeps a sample; a kept region is then
// narrowed to the keys it was taken for.
void SelectVelocityLayer(InstrumentContent& content, int layer, const std::string& name) {
    std::vector<InstrumentRegion>& regions = content.m_regions;
    const auto keys = LayersOfKeys(regions);
    size_t mostLayers = 1;
    std::vector<Range> chosen(128);
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto& ranges = keys[k];
        if (ranges.empty()) continue;
        mostLayers = std::max(mostLayers, ranges.size());
        const size_t index =
            layer >= 1 && size_t(layer) <= ranges.size() ? size_t(layer) - 1 : ranges.size() - 1;
        chosen[k] = *std::next(ranges.begin(), long(index));
    }
    if (mostLayers < 2) return;
    std::vector<InstrumentRegion> kept;
    size_t layered = 0;
    for (InstrumentRegion& r : regions) {
        int first = -1, last = -1;
        bool shares = false;
        for (int k = std::max(r.m_nLowKey, 0); k <= std::min(r.m_nHighKey, 127); ++k) {
            shares = shares || keys[size_t(k)].size() >= 2;
            if (chosen[size_t(k)] != Velocity(r)) continue;
            if (first < 0) first = k;
            last = k;
        }
        if (shares) ++layered;
        if (first < 0) continue;
        r.m_nLowKey = first;
        r.m_nHighKey = last;
        kept.push_back(std::move(r));
    }
    const size_t dropped = regions.size() - kept.size();
    regions = std::move(kept);
    const bool loudest = layer < 1 || size_t(layer) >= mostLayers;
    content.m_notes.push_back(
        name + ": " + std::to_string(layered) + " regions are velocity layers of the same keys (up to " +
        std::to_string(mostLayers) + "); " +
        (loudest ? std::string("the loudest layer") : "layer " + std::to_string(layer)) +
        " of each key is taken and " + std::to_string(dropped) +
        (dropped == 1 ? " region is" : " regions are") +
        " left out (--sfz-layer N, 1 the softest, takes another)");
}
