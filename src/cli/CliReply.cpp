/*
 * Words an SMDI reply code as a sentence or a JSON object, both taking name and description from
 * the SMDI code tables.
 */
#include "cli/CliReply.h"

#include <cstdio>

#include "smdi/SmdiCodes.h"

std::string CliReplyText(uint32_t code) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%x", unsigned(code));
    return std::string("the sampler's reply: ") + SmdiCodeDescription(code) + " (" + SmdiCodeName(code) +
           ", " + number + ")";
}

nlohmann::ordered_json CliReplyJson(uint32_t code) {
    return {{"code", code}, {"name", SmdiCodeName(code)}, {"description", SmdiCodeDescription(code)}};
}
