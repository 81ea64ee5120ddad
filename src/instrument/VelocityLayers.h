#pragma once

#include <string>

#include "instrument/InstrumentRegion.h"

// The sampler takes one sample per key range: where regions share keys and differ only by velocity, one
// layer is kept, layer `layer` counted from the softest (1), or the loudest when `layer` is 0 or there
// are fewer layers. Adds a note naming what was taken; `name` is the instrument file's name.
void SelectVelocityLayer(InstrumentContent& content, int layer, const std::string& name);
