#include "ui/app/CWaitSleepOnWorker.h"

#include <chrono>
#include <thread>

#include "base/CancelToken.h"
#include "scsi/CScsiPort.h"

CWaitSleepOnWorker::CWaitSleepOnWorker(CScsiPort& port, const CancelToken& cancel,
                                       std::function<void()> onWait)
    : m_port(port), m_saved(port.m_waitSleep) {
    port.m_waitSleep = [&cancel, onWait = std::move(onWait)](uint32_t ms) {
        if (onWait) onWait();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!cancel.IsCancelled() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
}

CWaitSleepOnWorker::~CWaitSleepOnWorker() {
    m_port.m_waitSleep = m_saved;
}
