#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QWidget>

#include "ui/app/CWorkerThread.h"

class CKestrovaApp;
class QComboBox;
class QSpinBox;

// Where the Sample Transfer page's batch puts its samples: the list's own numbers 1, 2, 3 ... (what the
// sampler holds there is replaced), from a chosen number on, or after the last sample the sampler holds
// (read with a list of its memory on a worker thread just before the batch starts; that lookup tells how far
// it has come and can be cancelled).
class CTransferNumbering : public QWidget {
    Q_OBJECT
  public:
    enum Mode { ListNumbers = 0, StartAt = 1, AfterLast = 2 };

    explicit CTransferNumbering(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CTransferNumbering() override;

    Mode CurrentMode() const;
    void SetMode(Mode mode);
    void SetStartNumber(int number);
    bool IsResolving() const;

    // Calls then with the batch's first number (0: the list's numbers), at once or once the sampler's
    // memory was read; on a failure it says why and calls failed instead (Cancel: without a message).
    void Resolve(std::function<void(int32_t start)> then, std::function<void()> failed);
    // Stops a running lookup after the current exchange.
    void Cancel();

  signals:
    // How the lookup stands, in words: numbers asked, or the sampler answering Wait.
    void lookupStatus(const QString& text);

  private:
    void UpdateControls();

    CKestrovaApp* m_pApp;
    QComboBox* m_comboMode = nullptr;
    QSpinBox* m_spinStart = nullptr;
    CWorkerThread m_worker; // declared last: it ends before the rest goes
};
