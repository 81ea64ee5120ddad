#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "scsi/CScsiPort.h"
#include "scsi/IScsiDriver.h"

// One adapter with one device at target 5. Captures the CDB and data of every SEND and answers each
// RECEIVE with the next queued reply (or a queued failure).
class RecordingDriver : public IScsiDriver {
  public:
    struct Sent {
        std::vector<uint8_t> cdb;
        std::vector<uint8_t> data;
    };
    struct Reply {
        std::vector<uint8_t> bytes;
        bool transportOk = true;
        uint8_t scsiStatus = 0;
    };

    std::vector<Sent> sends;
    std::deque<Reply> replies;
    std::vector<std::vector<uint8_t>> receiveCdbs;
    uint8_t sendStatus = 0; // SCSI status of every SEND

    void Queue(std::vector<uint8_t> bytes) { replies.push_back(Reply{std::move(bytes)}); }
    // "SMDI", ID, sub-ID, additional length, body.
    static std::vector<uint8_t> Message(uint16_t id, uint16_t subId, std::vector<uint8_t> body = {}) {
        // Sized once and filled: GCC 12 at -O3 takes the growth of an 11-byte vector for an overread (a false
        // positive).
        const uint8_t header[11] = {'S',
                                    'M',
                                    'D',
                                    'I',
                                    uint8_t(id >> 8),
                                    uint8_t(id),
                                    uint8_t(subId >> 8),
                                    uint8_t(subId),
                                    0,
                                    uint8_t(body.size() >> 8),
                                    uint8_t(body.size())};
        std::vector<uint8_t> m(sizeof header + body.size(), 0);
        std::copy(header, header + sizeof header, m.begin());
        std::copy(body.begin(), body.end(), m.begin() + sizeof header);
        return m;
    }

    bool OpenAdapter(uint8_t adapter) override { return adapter == 0; }
    bool ListDevices(uint8_t, std::vector<ScsiDeviceInfo>& out) override {
        ScsiDeviceInfo info;
        info.target = 5;
        info.peripheral = 0x03;
        out.push_back(info);
        return true;
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo&, const ScsiCommand& command) override {
        ScsiCommandResult result;
        result.transportOk = true;
        std::vector<uint8_t> cdb(command.cdb, command.cdb + command.cdbLen);
        if (cdb[0] == 0x0A) {
            sends.push_back(Sent{cdb, std::vector<uint8_t>(command.data, command.data + command.dataLen)});
            result.scsiStatus = sendStatus;
            return result;
        }
        receiveCdbs.push_back(cdb);
        if (replies.empty()) {
            result.scsiStatus = 2; // nothing waiting
            return result;
        }
        Reply reply = replies.front();
        replies.pop_front();
        if (!reply.bytes.empty())
            std::memcpy(command.data, reply.bytes.data(),
                        std::min<size_t>(reply.bytes.size(), command.dataLen));
        result.transportOk = reply.transportOk;
        result.scsiStatus = reply.scsiStatus;
        return result;
    }
};

// A port at the one device of a RecordingDriver; waits are counted, never slept.
struct RecordingPort {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    CScsiPort port{driver};
    std::vector<uint32_t> sleeps;

    RecordingPort() {
        port.Rescan(0);
        port.m_haId = 0;
        port.m_target = 5;
        port.m_lun = 0;
        port.m_waitSleep = [this](uint32_t ms) { sleeps.push_back(ms); };
    }
};
