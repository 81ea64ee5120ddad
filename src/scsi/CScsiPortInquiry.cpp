#include <algorithm>
#include <climits>
#include <cstring>

#include "scsi/CScsiPort.h"
#include "scsi/DeviceListing.h"
#include "scsi/ScsiCommands.h"

namespace {

constexpr uint32_t kInquiryBufferLen = 44;
constexpr size_t kProductIdLen = 16;
constexpr size_t kVendorIdLen = 8;

// Compares the expected product text with the identification from its first character, stepping once
// before each comparison. An empty text never matches: it would take any device, a disk too, for a sampler.
bool ProductMatches(const char* expected, const char* product, const CProgressCallback& step) {
    if (expected == nullptr || expected[0] == '\0') return false;
    for (size_t i = 0; expected[i] != '\0'; ++i) {
        step(1);
        if (i >= kProductIdLen || expected[i] != product[i]) return false;
    }
    return true;
}

int ClampToInt(uint64_t value) {
    return value > uint64_t(INT_MAX) ? INT_MAX : int(value);
}

} // namespace

void CScsiPort::Inquiry(char product[20], char vendor[12], uint8_t& deviceType, char* revision) {
    std::memset(product, 0, 20);
    if (revision != nullptr) std::memset(revision, 0, 5);
    std::memset(vendor, 0, 12);
    uint8_t reply[kInquiryBufferLen] = {};

    ScsiRequestBlock srb;
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = m_haId;
    srb.SRB_Flags = SRB_DIR_IN;
    srb.SRB_Target = m_target;
    srb.SRB_Lun = m_lun;
    srb.SRB_BufLen = kInquiryBufferLen;
    srb.SRB_BufPointer = reply;
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    const uint8_t cdb[6] = {kScsiInquiry, 0x00, 0x00, 0x00, uint8_t(revision != nullptr ? 36 : 32), 0x00};
    std::memcpy(srb.CDBByte, cdb, sizeof cdb);
    ExecuteRequest(srb);

    // A failed INQUIRY identifies nothing: leave the buffers empty rather than read a stale reply.
    if (srb.SRB_Status != SS_COMP) {
        deviceType = kScsiUnknownDevice;
        return;
    }
    deviceType = reply[0] & 0x1F;
    std::memcpy(vendor, reply + 8, kVendorIdLen);
    std::memcpy(product, reply + 16, kProductIdLen);
    if (revision != nullptr) std::memcpy(revision, reply + 32, 4);
}

uint8_t CScsiPort::VerifyDevice(const char* product, const char* /*vendor*/, uint8_t model,
                                const CProgressCallback& range, const CProgressCallback& step) {
    size_t length = product ? std::strlen(product) : 0;
    range(ClampToInt(uint64_t(length) + 1));
    step(1);
    char found[20];
    char maker[12];
    uint8_t type = 0;
    Inquiry(found, maker, type);
    if (!ProductMatches(product, found, step) || type != kScsiProcessorDevice) {
        ForgetCurrentAddress();
        return 0;
    }
    return model;
}

uint8_t CScsiPort::FindSampler(const char* const* products, const char* const* /*vendors*/, uint8_t count,
                               uint32_t& address, const CProgressCallback& range,
                               const CProgressCallback& step, bool listing) {
    uint64_t total = uint64_t(count) * m_addresses.size();
    range(ClampToInt(total * total));

    m_strListingError.clear();
    CDeviceListing file;
    if (listing && !file.Open(m_strListingPath, m_strListingError)) {
        // The search still runs; the caller shows m_strListingError.
    }

    uint8_t foundModel = 0;
    uint32_t foundAddress = kScsiNoDeviceAddress;
    // Copy: a callback must not be able to change the list under the walk.
    const std::list<uint32_t> addresses = m_addresses;
    for (uint32_t word : addresses) {
        address = word;
        m_haId = ScsiAddressAdapter(word);
        m_target = ScsiAddressTarget(word);
        m_lun = ScsiAddressLun(word);

        char product[20];
        char vendor[12];
        uint8_t type = 0;
        Inquiry(product, vendor, type);
        if (listing) file.WriteDevice(m_haId, m_target, m_lun, product, vendor, type);

        uint8_t model = 0;
        for (uint8_t i = 0; i < count && products != nullptr; ++i) {
            if (ProductMatches(products[i], product, step)) {
                model = uint8_t(i + 1);
                break;
            }
        }
        if (model == 0 || type != kScsiProcessorDevice) continue;
        foundModel = model;
        foundAddress = word;
        if (!listing) return foundModel;
    }

    if (listing) {
        std::string closeError;
        if (!file.Close(closeError) && m_strListingError.empty()) m_strListingError = closeError;
    }
    if (foundModel == 0) {
        ForgetCurrentAddress();
        address = kScsiNoDeviceAddress;
        return 0;
    }
    address = foundAddress;
    m_haId = ScsiAddressAdapter(foundAddress);
    m_target = ScsiAddressTarget(foundAddress);
    m_lun = ScsiAddressLun(foundAddress);
    return foundModel;
}
