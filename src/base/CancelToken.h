#pragma once

#include <atomic>

// Shared between the thread that asks for a cancel (a window, a signal thread) and the thread that runs a
// long operation; the operation looks at it between SCSI commands and inside Wait, never in the middle of
// one.
class CancelToken {
  public:
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    void Reset() { m_cancelled.store(false, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> m_cancelled{false};
};
