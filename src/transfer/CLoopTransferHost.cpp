/*
 * Runs a batch as a queue of steps: OnTransfer starts it, each step may queue its successor, and
 * Run returns once nothing is queued.
 */
#include "transfer/CLoopTransferHost.h"

#include "transfer/CBatchTransfer.h"

void CLoopTransferHost::ArmPollTimer(int milliseconds) {
    m_queue.push_back(Pending{true, milliseconds, TransferStep::SendNextPacket, 0});
    if (int(m_queue.size()) > m_maxPending) m_maxPending = int(m_queue.size());
}

void CLoopTransferHost::Post(TransferStep step, int param) {
    m_queue.push_back(Pending{false, 0, step, param});
    if (int(m_queue.size()) > m_maxPending) m_maxPending = int(m_queue.size());
}

void CLoopTransferHost::Run(CBatchTransfer& batch) {
    while (!m_queue.empty()) {
        Pending next = m_queue.front();
        // Taken out before the step runs, so a step that queues one successor keeps m_maxPending
        // at 1.
        m_queue.pop_front();
        // The step already taken still runs after a cancel.
        if (m_cancelCheck && m_cancelCheck()) batch.OnCancelTransfer();
        if (next.timer) {
            if (next.delay > 0 && m_sleep) m_sleep(next.delay);
            batch.OnTimer();
        } else {
            batch.OnPosted(next.step, next.param);
        }
    }
}

void CLoopTransferHost::RunBatch(CBatchTransfer& batch) {
    batch.OnTransfer();
    Run(batch);
}
