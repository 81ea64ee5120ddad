#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "scsi/CProgressCallback.h"
#include "scsi/IScsiDriver.h"
#include "scsi/ScsiRequestBlock.h"

// One device found by the scan.
struct ScsiDeviceRecord {
    ScsiDeviceInfo info;        // adapter, target, lun, peripheral byte, node
};

// The only road to the SCSI bus: scan, current address, request execution,
// inquiry and sampler identification, and the SMDI messages (defined in src/smdi).
class CScsiPort {
public:
    explicit CScsiPort(std::shared_ptr<IScsiDriver> driver);
    virtual ~CScsiPort();
    CScsiPort(const CScsiPort&) = delete;
    CScsiPort& operator=(const CScsiPort&) = delete;

    // Request layer.
    int Rescan(int unused);
    int ScanBus(int unused);
    int ExecuteRequest(ScsiRequestBlock& srb);

    // Inquiry and identification.
    void Inquiry(char product[20], char vendor[12], uint8_t& deviceType);
    uint8_t VerifyDevice(const char* product, const char* vendor, uint8_t model, const CProgressCallback& range,
                         const CProgressCallback& step);
    // listingPath: where "DeviceNames.txt" is written when listing (the caller opens it).
    uint8_t FindSampler(const char* const* products, const char* const* vendors, uint8_t count, uint32_t& address,
                        const CProgressCallback& range, const CProgressCallback& step, bool listing);
    std::string m_strListingPath = "DeviceNames.txt";

    // SMDI messages. The senders return the request's SRB_Status.
    uint8_t SendMasterIdentify();
    uint8_t SendSampleHeader(uint32_t number, uint8_t bits, uint8_t channels, uint32_t periodNs, uint32_t length,
                          uint32_t loopStart, uint32_t loopEnd, uint8_t loopControl, uint16_t pitch,
                          uint32_t fraction, uint8_t nameLength, const char* name);
    uint8_t SendBeginSampleTransfer(uint32_t number, uint32_t packetLength);
    // sampleBytes: the audio as in the file, little-endian 16-bit words, (wordCount - padWords) of them.
    uint8_t SendDataPacket(uint32_t packetNumber, uint32_t packetLength, uint32_t& wordIndex, uint8_t padWords,
                           const uint8_t* sampleBytes, uint32_t wordCount, bool& highByteFlag);
    uint32_t ReceiveMessage(uint8_t* reply, uint32_t length);

    // The outcome of the last request, for error texts (status, sense, the driver's sentence).
    const ScsiRequestBlock& LastRequest() const { return m_lastRequest; }
    const std::string& LastErrorText() const { return m_lastErrorText; }

    const std::vector<ScsiDeviceRecord>& Devices() const { return m_devices; }
    IScsiDriver& Driver() { return *m_driver; }

    uint8_t m_haId = 0;
    uint8_t m_target = 0;
    uint8_t m_lun = 0;
    uint32_t m_timeout = 10;
    uint8_t m_adapterCount = 0;
    std::list<uint32_t> m_addresses; // newest device first

private:
    std::shared_ptr<IScsiDriver> m_driver;
    std::vector<ScsiDeviceRecord> m_devices; // discovery order
    ScsiRequestBlock m_lastRequest;
    std::string m_lastErrorText;
};
