/*
 * Turns status bytes and sense buffers into text for the user. DescribeSense finds the sense key
 * and ASC/ASCQ in either sense layout, then takes the wording from SMDI's own table or from the
 * standard's names. Those names come from libsgutils2 or from built-in tables, chosen at compile
 * time, and Upper gives sense keys the same capitals either way. Nothing is kept between calls.
 */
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
    // A null result tells DescribeSense that the code is not one of SMDI's, so it falls back to
    // the standard wording.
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
    // The cast matters: toupper is undefined for negative values, which a plain char above 7Fh can
    // be.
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
    // Without libsgutils2 (the Windows build): the standard's names, as the library gives them.
    static const char* const kNames[16] = {
        "No Sense",       "Recovered Error",    "Not Ready",      "Medium Error",
        "Hardware Error", "Illegal Request",    "Unit Attention", "Data Protect",
        "Blank Check",    "Vendor specific(9)", "Copy Aborted",   "Aborted Command",
        "Equal",          "Volume Overflow",    "Miscompare",     "Completed"};
    // The mask keeps the index inside the 16 names whatever the caller passes.
    return Upper(kNames[key & 0x0F]);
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
    // The library puts this label before each meaning; DescribeSense adds its own punctuation, so
    // "Additional sense: Invalid field in cdb" is cut to "Invalid field in cdb".
    const std::string prefix = "Additional sense: ";
    if (meaning.rfind(prefix, 0) == 0) meaning.erase(0, prefix.size());
    return meaning;
#else
    // The codes a sampler, its adapter or a disk on the same bus is likely to report.
    struct Code {
        uint8_t asc, ascq;
        const char* text;
    };
    static const Code kCodes[] = {
        {0x04, 0x00, "Logical unit not ready, cause not reportable"},
        {0x04, 0x01, "Logical unit is in process of becoming ready"},
        {0x08, 0x00, "Logical unit communication failure"},
        {0x1A, 0x00, "Parameter list length error"},
        {0x20, 0x00, "Invalid command operation code"},
        {0x24, 0x00, "Invalid field in cdb"},
        {0x25, 0x00, "Logical unit not supported"},
        {0x26, 0x00, "Invalid field in parameter list"},
        {0x28, 0x00, "Not ready to ready change, medium may have changed"},
        {0x29, 0x00, "Power on, reset, or bus device reset occurred"},
        {0x29, 0x01, "Power on occurred"},
        {0x29, 0x02, "SCSI bus reset occurred"},
        {0x3A, 0x00, "Medium not present"},
        {0x44, 0x00, "Internal target failure"},
        {0x47, 0x00, "SCSI parity error"},
        {0x48, 0x00, "Initiator detected error message received"},
        {0x49, 0x00, "Invalid message error"},
        {0x4E, 0x00, "Overlapped commands attempted"},
    };
    // Both bytes must match: 29h/02h gives the bus reset text, while 29h/03h gives an empty string
    // although other 29h entries exist. The caller then prints the numbers alone.
    for (const Code& code : kCodes)
        if (code.asc == asc && code.ascq == ascq) return code.text;
    return {};
#endif
}

} // namespace

std::string DescribeScsiStatus(uint8_t status) {
    // Masking comes first so that reserved bits cannot hide a known status: 82h becomes 02h and
    // reads as CHECK CONDITION.
    status = ScsiStatusCode(status);
#if defined(KESTROVA_HAVE_SGUTILS)
    // Only these eight codes are put to the library; anything else, such as 10h, drops to the
    // numeric form below, just as in the build without the library.
    if (status == 0x00 || status == 0x02 || status == 0x04 || status == 0x08 || status == 0x18 ||
        status == 0x28 || status == 0x30 || status == 0x40) {
        char text[64] = {};
        sg_get_scsi_status_str(status, sizeof text, text);
        return Upper(text);
    }
#else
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
#endif
    char text[24];
    std::snprintf(text, sizeof text, "status 0x%02x", status);
    return text;
}

// Every field is read only if len covers it. A buffer cut before the key leaves key 0 and reads as
// "NO SENSE"; one cut before ASC/ASCQ yields the key's name alone.
std::string DescribeSense(const uint8_t* sense, uint32_t len) {
    if (sense == nullptr || len < 1) return "no sense data";
    // Bit 7 is not part of the response code (in fixed format it marks the information field as
    // valid), so F0h and 70h are both taken as fixed format.
    uint8_t response = sense[0] & 0x7F;
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool haveAsc = false;
    if (response == 0x72 || response == 0x73) { // descriptor format
        // Descriptor format packs the key, ASC and ASCQ into bytes 1 to 3, so four bytes are
        // enough for all of them.
        if (len >= 2) key = sense[1] & 0x0F;
        if (len >= 4) {
            asc = sense[2];
            ascq = sense[3];
            haveAsc = true;
        }
    } else if (response == 0x70 || response == 0x71) { // fixed format
        // Fixed format has the key in byte 2 but ASC and ASCQ only in bytes 12 and 13, hence the
        // need for 14 bytes. With 8 bytes only the key is known.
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
    // SMDI wording needs both key 09h and a listed ASC. Key 09h with ASC 81h gives "SMDI ERROR
    // (asc 0x81, ascq 0x00: RECEIVE with no reply waiting)"; with ASC 10h it is named as an
    // ordinary vendor specific key.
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

// Uses the same layouts as DescribeSense. The key NO SENSE is itself 0, so a caller cannot tell it
// from missing, short or unknown sense data.
uint8_t SenseKey(const uint8_t* sense, uint32_t len) {
    if (sense == nullptr || len < 1) return 0;
    uint8_t response = sense[0] & 0x7F;
    if ((response == 0x72 || response == 0x73) && len >= 2) return sense[1] & 0x0F;
    if ((response == 0x70 || response == 0x71) && len >= 3) return sense[2] & 0x0F;
    return 0;
}
