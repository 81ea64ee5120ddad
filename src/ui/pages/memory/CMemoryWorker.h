#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

#include "base/CancelToken.h"
#include "memory/SamplerMemoryResult.h"

// Runs one long operation of the memory page on a thread of its own and reports back through queued
// signals, so the window paints and takes Cancel meanwhile (no nested event loop). The job returns what
// the window thread does with its result; that runs there, before finished().
class CMemoryWorker : public QObject {
    Q_OBJECT
  public:
    using Job =
        std::function<std::function<void()>(const CancelToken& cancel, const MemoryProgress& progress)>;

    explicit CMemoryWorker(QObject* parent = nullptr);
    // Cancels a running job and waits for it.
    ~CMemoryWorker() override;

    // false when a job runs already.
    bool Start(Job job);
    void Cancel() { m_cancel.Cancel(); }
    bool IsRunning() const { return m_running; }

  signals:
    void progressChanged(const OperationProgress& progress);
    void finished();

  private:
    void Progress(const OperationProgress& progress);

    std::thread m_thread;
    CancelToken m_cancel;
    bool m_running = false;
    std::mutex m_mutex; // the time of the last report, shared with the job's thread
    std::chrono::steady_clock::time_point m_lastReport;
};
