#include "scsi/ScsiSense.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#if defined(KESTROVA_HAVE_SGUTILS)
#include <scsi/sg_lib.h>
#endif

namespace {

constexpr uint8_t kSenseKeySmdi = 0x09; // vendor specific: SMDI's own errors

// SMDI's codes under sense key 09h; the standard leaves them to the vendor.
const char* SmdiAscText(uint8_t asc) {
    switch (asc) {
    case 0x80:
        return "SEND while a reply is waiting";
    case 0x81:
        return "RECEIVE with no reply waiting";
    case 0x82:
        return "SEND shorter than 11 bytes";
    case 0x83:
        return "RECEIVE allocation shorter than 11 bytes";
    case 0x84:
        return "SEND that is not an SMDI message";
    case 0x85:
        return "transfer length and additional length disagree";
    case 0x86:
        return "wrong additional length for this message";
    default:
        return nullptr;
    }
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string SenseKeyText(uint8_t key) {
#if defined(KESTROVA_HAVE_SGUTILS)
    char text[64] = {};
    sg_get_sense_key_str(key, sizeof text, text);
    return Upper(text); // "ILLEGAL REQUEST", as the standard writes them
#else
    char text[24];
    std::snprintf(text, sizeof text, "sense key 0x%02x", key);
    return text;
#endif
}

// The standard's meaning of asc/ascq, or empty when it has none (vendor specific, reserved).
std::string AscText(uint8_t asc, uint8_t ascq) {
#if defined(KESTROVA_HAVE_SGUTILS)
    char text[160] = {};
    sg_get_asc_ascq_str(asc, ascq, sizeof text, text);
    std::string meaning = text;
    // Codes without a name come back as their own numbers, which the caller prints anyway.
    if (meaning.find("ASC=") != std::string::npos) return {};
    const std::string prefix = "Additional sense: ";
    if (meaning.rfind(prefix, 0) == 0) meaning.erase(0, prefix.size());
    return meaning;
#else
    (void)asc;
    (void)ascq;
    return {};
#endif
}

} // namespace

std::string DescribeScsiStatus(uint8_t status) {
    status = ScsiStatusCode(status);
#if defined(KESTROVA_HAVE_SGUTILS)
    if (status == 0x00 || status == 0x02 || status == 0x04 || status == 0x08 || status == 0x18 ||
        status == 0x28 || status == 0x30 || status == 0x40) {
        char text[64] = {};
        sg_get_scsi_status_str(status, sizeof text, text);
        return Upper(text);
    }
#endif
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
    const char* smdi = key == kSenseKeySmdi && haveAsc ? SmdiAscText(asc) : nullptr;
    std::string out = smdi != nullptr ? "SMDI ERROR" : SenseKeyText(key);
    if (!haveAsc) return out;
    std::string meaning = smdi != nullptr ? smdi : AscText(asc, ascq);
    char text[64];
    std::snprintf(text, sizeof text, " (asc 0x%02x, ascq 0x%02x", asc, ascq);
    out += text;
    if (!meaning.empty()) out += ": " + meaning;
    return out + ")";
}

uint8_t SenseKey(const uint8_t* sense, uint32_t len) {
    if (sense == nullptr || len < 1) return 0;
    uint8_t response = sense[0] & 0x7F;
    if ((response == 0x72 || response == 0x73) && len >= 2) return sense[1] & 0x0F;
    if ((response == 0x70 || response == 0x71) && len >= 3) return sense[2] & 0x0F;
    return 0;
}
