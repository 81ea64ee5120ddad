#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "detect/CSamplerSearch.h"

class CliSession;

// The identified sampler as JSON and as one line, for find and send.
nlohmann::ordered_json SamplerJson(CliSession& session, const SearchOutcome& outcome);
std::string SamplerLine(CliSession& session, const SearchOutcome& outcome);
