#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "scsi/IScsiDriver.h"

// One command as the device saw it (for tests and the CLI's verbose output).
struct EmulatedCommand {
    std::vector<uint8_t> cdb;
    ScsiDirection direction = ScsiDirection::None;
    uint32_t dataLength = 0;
    std::vector<uint8_t> dataOut; // what the host sent (a sampler keeps only the first bytes)
    bool transportOk = true;
    uint8_t scsiStatus = 0;
};

// A SCSI target of the emulated bus. Every command runs under the device's own lock, so a worker
// thread may drive it while another thread reads its accessors.
class CEmulatedDevice {
  public:
    CEmulatedDevice(uint8_t adapter, uint8_t path, uint8_t target, uint8_t lun);
    virtual ~CEmulatedDevice() = default;
    CEmulatedDevice(const CEmulatedDevice&) = delete;
    CEmulatedDevice& operator=(const CEmulatedDevice&) = delete;

    ScsiCommandResult Execute(const ScsiCommand& command);

    // What a scan reports; a vanished device is no longer listed.
    ScsiDeviceInfo Info() const;
    bool Vanished() const;
    uint8_t Adapter() const { return m_adapter; }
    uint8_t Path() const { return m_path; }
    uint8_t Target() const { return m_target; }
    uint8_t Lun() const { return m_lun; }
    std::vector<EmulatedCommand> Commands() const;

  protected:
    // Identification for INQUIRY: peripheral byte, vendor (8), product (16), revision (4).
    virtual uint8_t Peripheral() const = 0;
    virtual std::string Vendor() const = 0;
    virtual std::string Product() const = 0;
    virtual std::string Revision() const { return "1.00"; }
    // Commands other than INQUIRY, TEST UNIT READY and REQUEST SENSE; called with the lock held.
    virtual ScsiCommandResult ExecuteOther(const ScsiCommand& command) = 0;
    // How many bytes of outgoing data the command log keeps.
    virtual size_t LoggedDataBytes() const { return 64; }
    // How many commands the log keeps (the oldest go first).
    virtual size_t LoggedCommands() const { return 65536; }

    // Results. CheckCondition also keeps the sense for a later REQUEST SENSE.
    ScsiCommandResult Good(uint32_t returned = 0, uint32_t requested = 0);
    ScsiCommandResult CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq = 0);
    static ScsiCommandResult TransportFailure(const std::string& text);
    // Validates the 24-bit transfer length of a SEND/RECEIVE (6) CDB against the host's buffer.
    static bool TransferLengthFits(const ScsiCommand& command, ScsiDirection expected, uint32_t& length,
                                   std::string& error);

    void SetVanished() { m_vanished = true; }
    std::string Address() const;

    mutable std::mutex m_mutex;

  private:
    ScsiCommandResult Inquiry(const ScsiCommand& command);
    ScsiCommandResult RequestSense(const ScsiCommand& command);

    uint8_t m_adapter, m_path, m_target, m_lun;
    bool m_vanished = false;
    uint8_t m_sense[18] = {};
    std::deque<EmulatedCommand> m_commands;
};
