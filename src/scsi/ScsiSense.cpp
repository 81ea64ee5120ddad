#include "scsi/ScsiSense.h"

#include <cstdio>

namespace {

const char* const kSenseKeys[16] = {"NO SENSE",       "RECOVERED ERROR", "NOT READY",      "MEDIUM ERROR",
                                    "HARDWARE ERROR", "ILLEGAL REQUEST", "UNIT ATTENTION", "DATA PROTECT",
                                    "BLANK CHECK",    "VENDOR SPECIFIC", "COPY ABORTED",   "ABORTED COMMAND",
                                    "EQUAL",          "VOLUME OVERFLOW", "MISCOMPARE",     "COMPLETED"};

struct AscText {
    uint8_t asc;
    uint8_t ascq;
    const char* text;
};

// The codes a sampler or a PC adapter is likely to report; others print as numbers.
const AscText kAscTexts[] = {
    {0x00, 0x00, "no additional sense information"},
    {0x04, 0x00, "logical unit not ready"},
    {0x04, 0x01, "logical unit is becoming ready"},
    {0x08, 0x00, "logical unit communication failure"},
    {0x08, 0x01, "logical unit communication time-out"},
    {0x1A, 0x00, "parameter list length error"},
    {0x20, 0x00, "invalid command operation code"},
    {0x24, 0x00, "invalid field in CDB"},
    {0x25, 0x00, "logical unit not supported"},
    {0x26, 0x00, "invalid field in parameter list"},
    {0x28, 0x00, "not ready to ready change, medium may have changed"},
    {0x29, 0x00, "power on, reset, or bus device reset occurred"},
    {0x2C, 0x00, "command sequence error"},
    {0x3A, 0x00, "medium not present"},
    {0x44, 0x00, "internal target failure"},
    {0x47, 0x00, "SCSI parity error"},
    {0x48, 0x00, "initiator detected error message received"},
    {0x49, 0x00, "invalid message error"},
    {0x4E, 0x00, "overlapped commands attempted"},
    {0x55, 0x03, "insufficient resources"},
};

} // namespace

std::string DescribeScsiStatus(uint8_t status) {
    switch (status) {
    case 0x00:
        return "GOOD";
    case 0x02:
        return "CHECK CONDITION";
    case 0x04:
        return "CONDITION MET";
    case 0x08:
        return "BUSY";
    case 0x18:
        return "RESERVATION CONFLICT";
    case 0x28:
        return "TASK SET FULL";
    case 0x30:
        return "ACA ACTIVE";
    case 0x40:
        return "TASK ABORTED";
    default:
        break;
    }
    char text[24];
    std::snprintf(text, sizeof text, "status 0x%02x", status);
    return text;
}

std::string DescribeSense(const uint8_t* sense, uint32_t len) {
    if (sense == nullptr || len < 1) return "no sense data";
    uint8_t response = sense[0] & 0x7F;
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool haveAsc = false;
    if (response == 0x72 || response == 0x73) { // descriptor format
        if (len >= 2) key = sense[1] & 0x0F;
        if (len >= 4) {
            asc = sense[2];
            ascq = sense[3];
            haveAsc = true;
        }
    } else if (response == 0x70 || response == 0x71) { // fixed format
        if (len >= 3) key = sense[2] & 0x0F;
        if (len >= 14) {
            asc = sense[12];
            ascq = sense[13];
            haveAsc = true;
        }
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "sense data of unknown format 0x%02x", sense[0]);
        return text;
    }
    std::string out = kSenseKeys[key];
    if (!haveAsc) return out;
    const char* meaning = nullptr;
    for (const auto& entry : kAscTexts) {
        if (entry.asc == asc && entry.ascq == ascq) meaning = entry.text;
    }
    char text[160];
    std::snprintf(text, sizeof text, " (asc 0x%02x, ascq 0x%02x%s%s)", asc, ascq, meaning ? ": " : "",
                  meaning ? meaning : "");
    return out + text;
}
