/*
 * Stands in for a SCSI backend in tests of the layer above it. A test fills the adapters through
 * Add and may set a respond hook or a listFails entry; the layer then opens adapters, lists
 * devices and executes commands through the IScsiDriver interface. Execute looks the device up by
 * its node, gives the hook the first say and otherwise reports success, filling in data for
 * INQUIRY.
 */
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scsi/IScsiDriver.h"

// A bus built in the test: adapters with devices, each answering INQUIRY from its identification,
// plus hooks to make one command fail in a chosen way. Records what the layer asked for.
struct FakeDevice {
    ScsiDeviceInfo info;
    std::string vendor = "YAMAHA  ";
    std::string product;
    // When set and returning a result, that result replaces the normal answer (INQUIRY from the fields).
    std::function<std::optional<ScsiCommandResult>(const ScsiCommand&)> respond;
};

class FakeScsiDriver : public IScsiDriver {
  public:
    std::vector<std::vector<FakeDevice>> adapters;
    std::vector<bool> listFails; // per adapter: ListDevices fails
    std::vector<int> opened;
    std::vector<ScsiDeviceInfo> executedOn;
    std::vector<ScsiCommand> commands;
    std::vector<std::vector<uint8_t>> cdbs;

    // The returned reference points into the adapter's vector, so it may be used to set vendor or
    // respond only until the next Add to the same adapter, which can move the elements.
    FakeDevice& Add(uint8_t adapter, uint8_t target, const std::string& product, uint8_t peripheral = 0x03,
                    uint8_t path = 0, uint8_t lun = 0) {
        // Skipped adapter numbers become empty adapters: adding to 2 first also creates 0 and 1,
        // which then open and list nothing.
        if (adapters.size() <= adapter) adapters.resize(adapter + 1);
        FakeDevice device;
        device.info.path = path;
        device.info.target = target;
        device.info.lun = lun;
        device.info.peripheral = peripheral;
        // Find matches on this text alone, for example "fake1:6"; path and lun are not part of it.
        device.info.node = "fake" + std::to_string(adapter) + ":" + std::to_string(target);
        device.product = product;
        adapters[adapter].push_back(device);
        return adapters[adapter].back();
    }

    bool OpenAdapter(uint8_t adapter) override {
        opened.push_back(adapter);
        return adapter < adapters.size();
    }
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override {
        // The list may be shorter than adapters; an adapter without an entry lists normally.
        if (adapter < listFails.size() && listFails[adapter]) return false;
        for (const auto& device : adapters.at(adapter))
            out.push_back(device.info);
        return true;
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override {
        // Recorded before the lookup, so commands to an unknown device are seen by the test too.
        executedOn.push_back(device);
        commands.push_back(command);
        cdbs.emplace_back(command.cdb, command.cdb + command.cdbLen);
        FakeDevice* found = Find(device);
        ScsiCommandResult result;
        if (found == nullptr) {
            result.errorText = "fake: no such device";
            return result;
        }
        if (found->respond) {
            // An empty optional from the hook falls through to the normal answer, so a hook can
            // change one command and leave the others alone.
            if (auto answer = found->respond(command)) return *answer;
        }
        result.transportOk = true;
        if (command.cdb[0] == 0x12 && command.direction == ScsiDirection::In && command.data) {
            uint8_t reply[36] = {};
            reply[0] = found->info.peripheral;
            // Blanks bytes 8 to 35, so that a short vendor (8 to 15) or product (16 to 31) stays
            // padded with spaces.
            std::memset(reply + 8, ' ', 28);
            std::memcpy(reply + 8, found->vendor.data(), std::min<size_t>(8, found->vendor.size()));
            std::memcpy(reply + 16, found->product.data(), std::min<size_t>(16, found->product.size()));
            std::memcpy(command.data, reply, std::min<size_t>(sizeof reply, command.dataLen));
        }
        return result;
    }

  private:
    FakeDevice* Find(const ScsiDeviceInfo& info) {
        for (auto& devices : adapters)
            for (auto& device : devices)
                if (device.info.node == info.node) return &device;
        return nullptr;
    }
};
