#include "ui/app/CWaitSleepOnWorker.h"

#include <chrono>
#include <thread>

#include "base/CancelToken.h"
#include "scsi/CScsiPort.h"

CWaitSleepOnWorker::CWaitSleepOnWorker(CScsiPort& port, const CancelToken& cancel,
                                       std::function<void()> onWait)
    : m_hooks(port) {
    // The sleep ends early only where the port then honours Cancel: after a request that changes the
    // sampler its answer is waited for in full.
    m_hooks.SetSleep([&port, &cancel, onWait = std::move(onWait)](uint32_t ms) {
        if (onWait) onWait();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        auto cancelled = [&] { return port.m_cancelWait && port.m_cancelWait() && cancel.IsCancelled(); };
        while (!cancelled() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
}

CWaitSleepOnWorker::~CWaitSleepOnWorker() = default;
