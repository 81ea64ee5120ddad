#pragma once

#include <memory>
#include <vector>

#include "scsi/IScsiDriver.h"

// The driver of the window's ports. A command given on the window's thread (the batch transfer runs
// there) is carried out on a helper thread while the window goes on painting and taking Cancel, so a
// slow device, up to the command's time-out, does not freeze it. Commands from any other thread (the
// search has its own) go straight through. Still one command at a time: the caller waits for it.
class CResponsiveScsiDriver : public IScsiDriver {
  public:
    explicit CResponsiveScsiDriver(std::shared_ptr<IScsiDriver> inner);

    bool OpenAdapter(uint8_t adapter) override;
    bool HasAdapterAbove(uint8_t adapter) const override { return m_inner->HasAdapterAbove(adapter); }
    std::string DiscoveryError() const override { return m_inner->DiscoveryError(); }
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override;
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override;

  private:
    std::shared_ptr<IScsiDriver> m_inner;
};
