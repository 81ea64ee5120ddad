#pragma once

#include <cstdint>
#include <vector>

#include "smdi/SmdiReplies.h"

// The samples of `held` (a memory list) that a batch of `count` samples sent as numbers `first`,
// `first` + 1, ... would replace, in number order.
std::vector<SmdiSampleHeader> SamplesReplaced(const std::vector<SmdiSampleHeader>& held, int64_t first,
                                              int64_t count);
