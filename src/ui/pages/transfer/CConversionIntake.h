#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QPointer>

#include "base/CancelToken.h"
#include "base/OperationProgress.h"
#include "convert/CSampleConverter.h"

class QProgressDialog;
class QWidget;

// Converts the files of one intake on a worker thread while the window paints, with a progress bar and
// Cancel; what it found comes back to the window's thread as queued calls.
class CConversionIntake : public QObject {
    Q_OBJECT
  public:
    // paths: as given to Begin; cancelled: the user stopped it (nothing is to be added then).
    using Done = std::function<void(const std::vector<std::string>& paths, bool cancelled)>;

    explicit CConversionIntake(const std::string& cacheFolder, QObject* parent = nullptr);
    ~CConversionIntake() override;

    void SetSettings(const ConvertSettings& settings) { m_converter.SetSettings(settings); }
    ConvertSettings Settings() const { return m_converter.Settings(); }
    CSampleConverter& Converter() { return m_converter; }
    const std::string& CacheFolder() const { return m_cache.Folder(); }
    bool IsRunning() const { return m_worker.joinable(); }
    // The last progress shown, for tests.
    const OperationProgress& Progress() const { return m_progress; }

    // false when no path needs converting (the caller adds them at once). Otherwise the work starts and
    // `done` is called on this object's thread when it has ended.
    bool Begin(const std::vector<std::string>& paths, QWidget* parent, Done done);
    void Cancel() { m_cancel.Cancel(); }

  private:
    void Run(std::vector<std::string> paths, std::vector<uint64_t> sizes);
    void ShowProgress(const OperationProgress& progress, const QString& name);
    void Finish(bool cancelled);

    CConvertCache m_cache;
    CSampleConverter m_converter;
    CancelToken m_cancel;
    std::thread m_worker;
    std::vector<std::string> m_paths;
    Done m_done;
    OperationProgress m_progress;
    QPointer<QProgressDialog> m_pDialog;
};
