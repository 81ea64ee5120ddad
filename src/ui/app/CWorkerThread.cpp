#include "ui/app/CWorkerThread.h"

#include <QMetaObject>

namespace {

std::mutex g_afterMutex;
CWorkerThread::AfterEach g_after;

} // namespace

CWorkerThread::CWorkerThread(QObject* parent) : QObject(parent) {}

void CWorkerThread::SetAfterEachOperation(AfterEach after) {
    std::lock_guard lock(g_afterMutex);
    g_after = std::move(after);
}

CWorkerThread::~CWorkerThread() {
    CancelAndWait();
}

bool CWorkerThread::Run(std::function<void()> work, std::function<void()> done) {
    if (m_running) return false;
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    m_dropReports = false;
    m_cancel.Reset();
    {
        std::lock_guard lock(m_mutex);
        m_lastProgress = {};
    }
    m_thread = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        std::function<void()> afterShown;
        {
            std::lock_guard lock(g_afterMutex);
            if (g_after) afterShown = g_after();
        }
        if (afterShown) Report(std::move(afterShown));
        // Queued behind every report of the operation.
        Report([this, done = std::move(done)] {
            if (m_thread.joinable()) m_thread.join();
            m_running = false;
            if (done) done();
            emit finished();
        });
    });
    return true;
}

void CWorkerThread::Report(std::function<void()> apply) {
    {
        // The queue's own lock hands the reports over, so that a thread checker sees the hand-over too.
        std::lock_guard lock(m_mutex);
        m_reports.push_back(std::move(apply));
    }
    QMetaObject::invokeMethod(this, &CWorkerThread::RunReports, Qt::QueuedConnection);
}

void CWorkerThread::ReportProgress(const OperationProgress& progress,
                                   std::function<void(const OperationProgress&)> show) {
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        // Packet 5 of 20, 10 ms after the last one let through, is dropped; packets 0 and 20 pass
        // at any time.
        if (progress.packet != 0 && progress.packet != progress.packetCount &&
            now - m_lastProgress < std::chrono::milliseconds(30))
            return;
        m_lastProgress = now;
    }
    Report([progress, show = std::move(show)] { show(progress); });
}

void CWorkerThread::RunReports() {
    for (;;) {
        std::function<void()> apply;
        {
            std::lock_guard lock(m_mutex);
            if (m_reports.empty()) return;
            apply = std::move(m_reports.front());
            m_reports.pop_front();
        }
        // Called with the mutex released, because apply may call Report, which locks it again.
        if (!m_dropReports) apply();
    }
}

void CWorkerThread::CancelAndWait() {
    if (m_thread.joinable()) m_dropReports = true;
    m_cancel.Cancel();
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
    std::lock_guard lock(m_mutex);
    if (m_dropReports) m_reports.clear();
}

void CWorkerThread::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
