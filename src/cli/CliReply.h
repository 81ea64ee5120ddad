#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// The SMDI reply that stopped a command, named for people and for scripts: a NAK, an Abort or a code
// no table lists says more than its number.

// "the sampler's reply: NAK, not acknowledged (SMDIM_NAK, 0x1010000)".
std::string CliReplyText(uint32_t code);
// {"code": 16842752, "name": "SMDIM_NAK", "description": "..."}.
nlohmann::ordered_json CliReplyJson(uint32_t code);
