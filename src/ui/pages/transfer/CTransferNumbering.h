#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "smdi/SmdiReplies.h"
#include "ui/app/CWorkerThread.h"

class CKestrovaApp;
class QComboBox;
class QSpinBox;

// Where the Sample Transfer page's batch puts its samples: the list's own numbers 1, 2, 3 ..., from a chosen
// number on, or after the last sample the sampler holds. What the sampler holds is read with a list of its
// memory on a worker thread just before the batch starts (that lookup tells how far it has come and can be
// cancelled); samples the batch would replace are named and asked about first.
class CTransferNumbering : public QWidget {
    Q_OBJECT
  public:
    enum Mode { ListNumbers = 0, StartAt = 1, AfterLast = 2 };

    explicit CTransferNumbering(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CTransferNumbering() override;

    Mode CurrentMode() const;
    void SetMode(Mode mode);
    void SetStartNumber(int number);
    // The number "numbers from" gives.
    int StartNumber() const;
    bool IsResolving() const;

    // Calls then with the batch's first number (0: the list's numbers, which begin at `listFirst`) once the
    // sampler's memory was read: a batch of `count` samples over samples the sampler holds asks first
    // whether to replace them or send after the last one. On a failure or Cancel it says why and calls
    // failed instead.
    void Resolve(int32_t listFirst, int count, std::function<void(int32_t start)> then,
                 std::function<void()> failed);
    // Stops a running lookup after the current exchange.
    void Cancel();

  signals:
    // How the lookup stands, in words: numbers asked, or the sampler answering Wait.
    void lookupStatus(const QString& text);

  private:
    void UpdateControls();
    // The sampler's memory was read: the first number, asking first about what it would replace.
    void Decide(const std::vector<SmdiSampleHeader>& held, int32_t listFirst, int count,
                const std::function<void(int32_t)>& then, const std::function<void()>& failed);

    CKestrovaApp* m_pApp;
    QComboBox* m_comboMode = nullptr;
    QSpinBox* m_spinStart = nullptr;
    CWorkerThread m_worker; // declared last: it ends before the rest goes
};

// "Samples 1 and 2 on the sampler (lead_D4_sharp25, long_drone_300s) will be replaced."
QString ReplaceQuestion(const std::vector<SmdiSampleHeader>& replaced);
