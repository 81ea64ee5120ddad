#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "smdi/SmdiReplies.h"

// One sample of the sampler's memory as JSON and as a line of the list's table.
nlohmann::json SampleHeaderJson(const SmdiSampleHeader& header);
std::string SampleHeaderLine(const SmdiSampleHeader& header);
std::string SampleHeaderTitle();
