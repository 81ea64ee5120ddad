#include "ui/pages/transfer/CConversionIntake.h"

#include <cmath>
#include <filesystem>

#include <QFileInfo>
#include <QProgressDialog>
#include <QWidget>

#include "samples/CSampleList.h"
#include "samples/SampleEntry.h"

namespace {
// The bar counts in int, which a byte total can exceed, so progress is scaled to this many steps.
constexpr int kBarSteps = 1000;
}

CConversionIntake::CConversionIntake(const std::string& cacheFolder, QObject* parent)
    : QObject(parent), m_cache(cacheFolder.empty() ? CConvertCache::DefaultFolder() : cacheFolder),
      m_converter(ConvertSettings{}, m_cache) {}

// Cancelling first keeps the join from waiting for the remaining files, and a thread still
// joinable at destruction would end the program. m_pDialog is a QPointer, null if the parent
// window has already deleted the dialog, so the delete does no harm then.
CConversionIntake::~CConversionIntake() {
    m_cancel.Cancel();
    if (m_worker.joinable()) m_worker.join();
    delete m_pDialog;
}

bool CConversionIntake::Begin(const std::vector<std::string>& paths, QWidget* parent, Done done) {
    if (IsRunning() || !m_converter.Settings().m_bEnabled) return false;
    // Only reading the headers here; a folder of WAV files the sampler takes goes in at once as before.
    std::vector<std::string> work;
    std::vector<uint64_t> sizes;
    for (const std::string& path : paths) {
        SampleEntry wave;
        wave.m_strPath = path;
        const bool readable = CSampleList::ReadWaveInfo(wave) != 0;
        std::error_code ec;
        // Folders and missing paths are left out of the work but stay in the list given to the
        // callback.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        if (!m_converter.NeedsConversion(readable ? &wave : nullptr)) continue;
        work.push_back(path);
        sizes.push_back(std::filesystem::file_size(path, ec));
    }
    if (work.empty()) return false;

    m_paths = paths;
    m_done = std::move(done);
    m_cancel.Reset();
    m_converter.ForgetPrepared();
    m_progress = OperationProgress{};
    m_progress.itemCount = int32_t(work.size());
    for (uint64_t size : sizes)
        m_progress.bytesTotal += size;

    m_pDialog = new QProgressDialog("Converting...", "Cancel", 0, kBarSteps, parent);
    m_pDialog->setObjectName("conversionProgress");
    m_pDialog->setWindowTitle("Converting Files");
    // Not modal: a modal dialog would run events inside setValue. The page keeps its intake shut meanwhile.
    m_pDialog->setWindowModality(Qt::NonModal);
    // With either default left on, reaching the last step would reset the dialog while the worker
    // may still be busy.
    m_pDialog->setAutoClose(false);
    m_pDialog->setAutoReset(false);
    m_pDialog->setMinimumDuration(400); // a few cached or small files finish before it shows
    // This only sets the token; the dialog goes and the callback runs when Finish arrives.
    connect(m_pDialog, &QProgressDialog::canceled, this, [this] { m_cancel.Cancel(); });
    m_pDialog->setValue(0);

    // Started last, because Run copies m_progress and checks the token, and both must be set up by
    // then.
    m_worker = std::thread(&CConversionIntake::Run, this, std::move(work), std::move(sizes));
    return true;
}

void CConversionIntake::Run(std::vector<std::string> paths, std::vector<uint64_t> sizes) {
    OperationProgress progress = m_progress;
    const auto start = std::chrono::steady_clock::now();
    uint64_t before = 0;
    for (size_t i = 0; i < paths.size() && !m_cancel.IsCancelled(); ++i) {
        progress.item = int32_t(i + 1);
        const QString name = QFileInfo(QString::fromStdString(paths[i])).fileName();
        const uint64_t size = sizes[i];
        auto report = [&](uint64_t done, uint64_t total) {
            progress.bytesDone = before + (total ? uint64_t(double(size) * double(done) / double(total)) : 0);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            progress.MeasureRate(seconds);
            const OperationProgress copy = progress;
            QMetaObject::invokeMethod(
                this, [this, copy, name] { ShowProgress(copy, name); }, Qt::QueuedConnection);
        };
        report(0, 1);
        m_converter.Prepare(paths[i], &m_cancel, report);
        before += size;
    }
    const bool cancelled = m_cancel.IsCancelled();
    QMetaObject::invokeMethod(
        this, [this, cancelled] { Finish(cancelled); }, Qt::QueuedConnection);
}

void CConversionIntake::ShowProgress(const OperationProgress& progress, const QString& name) {
    m_progress = progress;
    if (!m_pDialog) return;
    QString text = QString("Converting %1 (%2 of %3)").arg(name).arg(progress.item).arg(progress.itemCount);
    if (progress.secondsLeft >= 0)
        text += QString("\nabout %1 s left").arg(int(std::lround(progress.secondsLeft)));
    m_pDialog->setLabelText(text);
    if (progress.bytesTotal)
        m_pDialog->setValue(int(double(progress.bytesDone) / double(progress.bytesTotal) * kBarSteps));
}

void CConversionIntake::Finish(bool cancelled) {
    // Queueing this call is the last thing Run does, so the join hardly waits.
    if (m_worker.joinable()) m_worker.join();
    if (m_pDialog) {
        m_pDialog->hide();
        m_pDialog->deleteLater();
    }
    Done done = std::move(m_done);
    // A moved-from std::function has no defined content, so it is emptied explicitly.
    m_done = nullptr;
    const std::vector<std::string> paths = std::move(m_paths);
    if (done) done(paths, cancelled);
    // Comes after the callback, which may still need what was prepared.
    m_converter.ForgetPrepared();
}
