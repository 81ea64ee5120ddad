#pragma once

#include <string>
#include <vector>

#include "instrument/InstrumentRegion.h"

// The sampler takes one sample per key range: where regions share keys and differ only by velocity, one
// layer is kept, layer `layer` counted from the softest (1), or the loudest when `layer` is 0 or there
// are fewer layers. Adds a note naming what was taken; `name` is the instrument file's name.
void SelectVelocityLayer(InstrumentContent& content, int layer, const std::string& name);

// One velocity layer of the keys with the most layers, for a caller that asks which one to take.
struct VelocityLayer {
    int m_nLowVelocity = 0;
    int m_nHighVelocity = 127;
    int m_nRegions = 0; // regions of this velocity range among all layered keys
};

// The layers of the keys with the most of them, softest first (layer 1); empty when no regions share keys
// and differ only by velocity.
std::vector<VelocityLayer> ListVelocityLayers(const InstrumentContent& content);
