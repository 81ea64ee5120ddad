/*
 * Runs one operation at a time on a std::thread and hands its results back through Qt's event
 * queue. Reports and the completion step are queued calls on this object, so they run in the
 * thread it belongs to, which needs a running event loop.
 */
#include "ui/CWorkerThread.h"

#include <QMetaObject>

CWorkerThread::CWorkerThread(QObject* parent) : QObject(parent) {}

CWorkerThread::~CWorkerThread() {
    CancelAndWait();
}

bool CWorkerThread::Run(std::function<void()> work, std::function<void()> done) {
    if (m_running) return false;
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    m_dropReports = false;
    m_cancel.Reset();
    m_thread = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // Queued behind every report of the operation.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                if (m_dropReports) return;
                // Work has returned by now, so this join is brief. It comes before m_running is
                // cleared and done is called, which lets done start the next operation with Run.
                if (m_thread.joinable()) m_thread.join();
                m_running = false;
                if (done) done();
                emit finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CWorkerThread::Report(std::function<void()> apply) {
    QMetaObject::invokeMethod(
        this,
        [this, apply = std::move(apply)] {
            if (!m_dropReports) apply();
        },
        Qt::QueuedConnection);
}

void CWorkerThread::CancelAndWait() {
    if (m_thread.joinable()) m_dropReports = true;
    m_cancel.Cancel();
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
}
