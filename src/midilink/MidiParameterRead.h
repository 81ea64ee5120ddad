#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midi/YamahaParameterMessages.h"
#include "midilink/CMidiLink.h"

// One object parameter request and the parameter change that answers it (empty: no answer within
// timeoutMs, or error says why the request could not go out). Reads only: nothing on the sampler changes.
std::vector<uint8_t> ReadObjectParameter(CMidiLink& link, const yamaha::ParameterNumber& number,
                                         int timeoutMs, std::string& error);
