#pragma once

#include <cstdint>
#include <functional>

#include "scsi/CScsiPort.h"

// The port's Wait hooks (m_waitSleep, m_cancelWait) belong to whoever runs an operation: this scope
// replaces them as asked and puts the earlier ones back at its end, on every path.
class CScsiWaitHooks {
  public:
    explicit CScsiWaitHooks(CScsiPort& port)
        : m_port(port), m_sleep(port.m_waitSleep), m_cancel(port.m_cancelWait) {}
    ~CScsiWaitHooks() {
        m_port.m_waitSleep = m_sleep;
        m_port.m_cancelWait = m_cancel;
    }
    CScsiWaitHooks(const CScsiWaitHooks&) = delete;
    CScsiWaitHooks& operator=(const CScsiWaitHooks&) = delete;

    // Empty: a plain sleep, and no cancel during Wait.
    void SetSleep(std::function<void(uint32_t milliseconds)> sleep) { m_port.m_waitSleep = std::move(sleep); }
    void SetCancel(std::function<bool()> cancel) { m_port.m_cancelWait = std::move(cancel); }
    // What was there before this scope, e.g. to sleep through the caller's hook.
    const std::function<void(uint32_t)>& EarlierSleep() const { return m_sleep; }
    const std::function<bool()>& EarlierCancel() const { return m_cancel; }

  private:
    CScsiPort& m_port;
    std::function<void(uint32_t)> m_sleep;
    std::function<bool()> m_cancel;
};
