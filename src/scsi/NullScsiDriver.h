#pragma once

#include "scsi/IScsiDriver.h"

// For platforms without a SCSI backend: no adapters, so every request ends with SS_INVALID_HA.
class CNullScsiDriver : public IScsiDriver {
  public:
    bool OpenAdapter(uint8_t) override { return false; }
    bool ListDevices(uint8_t, std::vector<ScsiDeviceInfo>&) override { return false; }
    ScsiCommandResult Execute(const ScsiDeviceInfo&, const ScsiCommand&) override {
        ScsiCommandResult result;
        result.errorText = "this platform has no SCSI pass-through backend";
        return result;
    }
};
