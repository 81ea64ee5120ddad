/*
 * Moves a job to a std::thread and brings its progress and the function it returns back as queued
 * calls on this object, where the thread is joined and m_running is cleared.
 */
#include "ui/pages/memory/CMemoryWorker.h"

#include <QMetaObject>

CMemoryWorker::CMemoryWorker(QObject* parent) : QObject(parent) {
    qRegisterMetaType<OperationProgress>("OperationProgress");
}

CMemoryWorker::~CMemoryWorker() {
    m_cancel.Cancel();
    // A job that ignores the token is waited for to its end.
    if (m_thread.joinable()) m_thread.join();
}

bool CMemoryWorker::Start(Job job) {
    if (m_running) return false;
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    m_cancel.Reset();
    m_thread = std::thread([this, job = std::move(job)] {
        std::function<void()> apply = job(m_cancel, [this](const OperationProgress& p) { Progress(p); });
        // Queued to this object: dropped if the page is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, apply = std::move(apply)] {
                if (m_thread.joinable()) m_thread.join();
                // Cleared before apply(), so that apply() or a slot of finished() can start the
                // next job.
                m_running = false;
                if (apply) apply();
                emit finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CMemoryWorker::Progress(const OperationProgress& progress) {
    // A packet every few microseconds must not flood the window with events.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        // Packet 0 and the last packet pass at any time. Of others at 0, 10 and 35 ms, the one at
        // 10 is dropped.
        if (progress.packet != 0 && progress.packet != progress.packetCount &&
            now - m_lastReport < std::chrono::milliseconds(30))
            return;
        m_lastReport = now;
    }
    QMetaObject::invokeMethod(
        this, [this, progress] { emit progressChanged(progress); }, Qt::QueuedConnection);
}
