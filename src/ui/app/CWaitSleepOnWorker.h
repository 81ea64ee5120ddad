#pragma once

#include <cstdint>
#include <functional>

#include "scsi/ScsiWaitHooks.h"

class CancelToken;
class CScsiPort;

// While it lives, the port sleeps between Wait replies on the operation's own thread in steps that
// Cancel ends, and calls onWait (on that thread) before each such sleep. The port's earlier sleep comes
// back at the end of the scope.
class CWaitSleepOnWorker {
  public:
    CWaitSleepOnWorker(CScsiPort& port, const CancelToken& cancel, std::function<void()> onWait = {});
    ~CWaitSleepOnWorker();
    CWaitSleepOnWorker(const CWaitSleepOnWorker&) = delete;
    CWaitSleepOnWorker& operator=(const CWaitSleepOnWorker&) = delete;

  private:
    CScsiWaitHooks m_hooks;
};
