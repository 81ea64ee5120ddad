#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

#include "base/CancelToken.h"
#include "base/OperationProgress.h"

// Runs one long operation (a batch, a search, an auto-tune run, one of the sampler's memory) on a thread of
// its own while the window goes on painting and taking clicks. The operation reports through Report, which
// hands each call to the window's thread in the order made; `done` runs there last, after the thread has
// ended. One operation at a time; the destructor cancels a running one and waits for it.
class CWorkerThread : public QObject {
    Q_OBJECT
  public:
    explicit CWorkerThread(QObject* parent = nullptr);
    ~CWorkerThread() override;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // false (and nothing runs) while an operation is still running. The token is reset first.
    bool Run(std::function<void()> work, std::function<void()> done = {});
    // True from Run until `done` has run.
    bool IsRunning() const { return m_running; }
    // The operation's Cancel: set from the window's thread, looked at by the operation.
    CancelToken& Cancel() { return m_cancel; }
    // From the operation's thread: runs `apply` on the window's thread.
    void Report(std::function<void()> apply);
    // From the operation's thread: Report for progress, which may come every few microseconds. Within
    // 30 ms of the last one a report is dropped, except the first and the last packet of an item.
    void ReportProgress(const OperationProgress& progress,
                        std::function<void(const OperationProgress&)> show);
    // Cancels the operation and waits until its thread has ended (its reports are dropped).
    void CancelAndWait();
    // Waits until the operation's thread has ended, without cancelling it. Its reports and `done` still
    // come, on the window's thread's next turn. For a drop target that needs the operation's files now.
    void Wait();

    // Runs on the operation's thread after every operation of every worker (the emulated memory is kept
    // there); what it returns, if anything, runs on the window's thread before `done`. Empty: nothing.
    using AfterEach = std::function<std::function<void()>()>;
    static void SetAfterEachOperation(AfterEach after);

  signals:
    void finished();

  private:
    void RunReports();

    std::thread m_thread;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_reports;
    std::chrono::steady_clock::time_point m_lastProgress; // under m_mutex
    CancelToken m_cancel;
    bool m_running = false; // the window's thread only
    std::atomic<bool> m_dropReports{false};
};
