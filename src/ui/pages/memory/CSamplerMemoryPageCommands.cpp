// The Sampler Memory page's commands: Refresh, Receive, Delete, and how they run and report.
#include "base/Utf8Path.h"
#include "detect/CSamplerSearch.h"
#include "instrument/BackupInstrument.h"
#include "memory/CReceivedWaveFile.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryEdit.h"
#include "memory/SamplerMemoryList.h"
#include "samples/FileNames.h"
#include "samples/NoteNames.h"
#include "scsi/CScsiPort.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/CWaitSleepOnWorker.h"
#include "ui/app/MessageBoxes.h"
#include "ui/app/ProgressCaptions.h"
#include "ui/app/SamplerResultText.h"
#include "ui/pages/memory/CMemoryTable.h"
#include "ui/pages/memory/CReceiveOnDropData.h"
#include "ui/pages/memory/CSamplerMemoryPage.h"
#include "ui/pages/memory/MemoryPageTable.h"
#include "ui/pages/transfer/FileIntake.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

using namespace memory_page;

namespace {
// "1 sample", "12 samples".
QString SampleCount(size_t count) {
    return count == 1 ? QString("1 sample") : QString("%1 samples").arg(count);
}
} // namespace

bool CSamplerMemoryPage::Begin(Operation operation, const QString& what) {
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (IsBusy()) return false;
    if (port == nullptr || search == nullptr || !search->IsSamplerIdentified(*port)) {
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  "No sampler is verified at the current SCSI address, so nothing was sent.\n"
                                  "Please search for the sampler in Preferences !");
        return false;
    }
    m_operation = operation;
    // The control that started it gets the focus back when it is over (disabled meanwhile, it would pass
    // the focus on down the page).
    m_focusBefore = QApplication::focusWidget();
    if (m_focusBefore && !isAncestorOf(m_focusBefore)) m_focusBefore = nullptr;
    m_nWaits = 0;
    m_strProgress = what;
    m_pApp->SetAllowSwitch(false);
    m_status->setText(what);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setFormat("%p%");
    return true;
}

void CSamplerMemoryPage::Start(Job job) {
    CScsiPort* port = m_pApp->GetScsiPort();
    auto apply = std::make_shared<std::function<void()>>();
    m_worker.Run(
        [this, port, job = std::move(job), apply] {
            const CancelToken& cancel = m_worker.Cancel();
            CWaitSleepOnWorker sleep(*port, cancel, [this] { m_worker.Report([this] { OnSamplerBusy(); }); });
            *apply = job(cancel, [this](const OperationProgress& p) {
                m_worker.ReportProgress(p, [this](const OperationProgress& q) { OnProgress(q); });
            });
        },
        [this, apply] {
            if (*apply) (*apply)();
            End();
        });
    UpdateControls();
}

void CSamplerMemoryPage::End() {
    m_operation = Operation::None;
    m_pApp->SetAllowSwitch(true);
    UpdateControls();
    // A control that has nothing left to do (Delete with nothing chosen) hands the focus to the table.
    if (m_focusBefore && m_focusBefore->isEnabled() && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    else if (m_focusBefore)
        m_table->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

void CSamplerMemoryPage::Report(const SamplerResult& result, const QString& done) {
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (result.outcome == SamplerOutcome::Completed) {
        m_status->setText(done);
        return;
    }
    if (result.outcome == SamplerOutcome::Cancelled) {
        m_status->setText(done.isEmpty() ? QString("Cancelled.") : "Cancelled. " + done);
        return;
    }
    m_status->setText(done);
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, MemoryResultText(result));
    if (port != nullptr && search != nullptr && !search->IsSamplerIdentified(*port))
        m_pApp->ShowNotVerified();
}

void CSamplerMemoryPage::OnSamplerBusy() {
    ++m_nWaits;
    CScsiPort* port = m_pApp->GetScsiPort();
    const uint32_t most = port ? port->m_maxWaits : 30;
    m_progress->setFormat("Sampler busy (Wait)");
    // The sampler is given up on after its last Wait; each one holds the exchange for 2 s.
    const QString busy = QString("Sampler busy (Wait), asking again ... (Wait %1 of at most %2; it is given "
                                 "up on in %3 s)")
                             .arg(m_nWaits)
                             .arg(most)
                             .arg(std::max<int>(0, int(most) - m_nWaits + 1) * 2);
    m_status->setText(m_strProgress.isEmpty() ? busy : m_strProgress + "\n" + busy);
}

void CSamplerMemoryPage::OnProgress(const OperationProgress& p) {
    m_nWaits = 0;
    m_progress->setFormat("%p%");
    if (p.itemCount > 0) {
        double done = double(p.item - 1) / p.itemCount;
        if (p.packetCount > 0) done += double(p.packet) / p.packetCount / p.itemCount;
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::clamp(done, 0.0, 1.0) * 1000));
    } else if (p.itemCount == 0 && p.packetCount == 0) {
        // How far a list has come is not known before its end.
        m_progress->setRange(0, 0);
    }
    if (p.packetCount > 0) {
        QString text = QString("Sample %1/%2, packet %3/%4")
                           .arg(p.item)
                           .arg(p.itemCount)
                           .arg(p.packet)
                           .arg(p.packetCount);
        if (const QString rate = RateCaption(p); !rate.isEmpty()) text += ", " + rate;
        if (const QString left = TimeLeftCaption(p); !left.isEmpty()) text += ", " + left;
        m_strProgress = text;
    } else if (p.itemCount == 0) {
        m_strProgress = QString("Reading the sampler's memory: %1 numbers asked, %2 found")
                            .arg(p.packet)
                            .arg(SampleCount(size_t(std::max(p.item, 0))));
    }
    m_status->setText(m_strProgress);
}

void CSamplerMemoryPage::OnRefresh() {
    if (!Begin(Operation::Listing, "Reading the sampler's memory...")) return;
    if (!m_bListed) {
        // What an earlier, unfinished first Refresh showed goes: this one fills the table anew.
        m_samples.clear();
        FillTable();
    }
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    Start([this, port, search](const CancelToken& cancel, const MemoryProgress& progress) {
        auto list = std::make_shared<MemoryListResult>(
            ListSamplerMemory(*port, *search, progress, cancel, [this](const SmdiSampleHeader& h) {
                m_worker.Report([this, h] { AddFoundRow(h); });
            }));
        return std::function<void()>([this, list] {
            if (list->result.Completed()) {
                TakeList(std::move(list->samples));
                Report(list->result, QString("The sampler holds %1 sample(s).").arg(m_samples.size()));
                return;
            }
            // What was read before the stop is not all the sampler holds: the last whole table stays.
            MarkStale();
            const QString kept = m_bListed ? QString(" The table shows what the sampler held at %1.")
                                                 .arg(m_listedAt.toString("HH:mm"))
                                           : QString();
            if (list->result.outcome == SamplerOutcome::Cancelled) {
                // A first Refresh cancelled: what it found shows, marked as not all the sampler holds.
                if (!m_bListed && !list->samples.empty()) {
                    m_samples = std::move(list->samples);
                    FillTable();
                    m_age->setText(QString("incomplete: Refresh was cancelled"));
                    m_age->setVisible(true);
                    Report(list->result,
                           QString("The table shows the %1 found before Cancel; the sampler may hold more.")
                               .arg(SampleCount(m_samples.size())));
                    return;
                }
                Report(list->result, kept.trimmed());
                return;
            }
            if (!m_bListed && !m_samples.empty()) {
                m_age->setText(QString("incomplete: reading the memory failed"));
                m_age->setVisible(true);
            }
            Report(list->result, "Reading the sampler's memory failed: " +
                                     QString::fromStdString(list->result.message) + kept);
        });
    });
}

void CSamplerMemoryPage::OnReceiveSelected() {
    Receive(SelectedNumbers());
}

void CSamplerMemoryPage::OnReceiveAll() {
    std::vector<uint32_t> numbers;
    for (const auto& h : m_samples)
        numbers.push_back(h.number);
    Receive(numbers);
}

void CSamplerMemoryPage::Receive(const std::vector<uint32_t>& chosen) {
    if (chosen.empty() || IsBusy()) return;
    QSettings& settings = m_pApp->QtSettings();
    const QString folder =
        m_pChooser->ChooseFolder(this, settings.value(kFolderKey, QDir::homePath()).toString(),
                                 QString("Receive %1 into the folder").arg(SampleCount(chosen.size())));
    if (folder.isEmpty()) return;
    settings.setValue(kFolderKey, folder);

    // Files of the same names: the user decides before anything is received.
    std::vector<uint32_t> numbers;
    QStringList existing;
    std::vector<uint32_t> existingNumbers;
    for (uint32_t n : chosen) {
        numbers.push_back(n);
        if (const SmdiSampleHeader* h = Find(n)) {
            const std::string file = ReceivedFileName(n, h->name);
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::path(folder.toStdString()) / file, ec)) {
                existing << QString::fromLatin1(file.c_str());
                existingNumbers.push_back(n);
            }
        }
    }
    bool overwrite = false;
    if (!existing.isEmpty()) {
        // The instrument of the folder is written again too, with what arrives this time.
        std::error_code ec;
        const std::string sfzPath = BackupInstrumentPath(folder.toStdString());
        const QString sfzNote =
            m_chkReceiveSfz->isChecked() && std::filesystem::exists(PathFromUtf8(sfzPath), ec)
                ? QString(
                      "\n\nReplacing them replaces %1 too, with an instrument of the samples received now "
                      "(No keeps it).")
                      .arg(QFileInfo(QString::fromStdString(sfzPath)).fileName())
                : QString();
        const auto answer = m_pApp->MessageBox().Show(
            this, QMessageBox::Question,
            QString("%1 file(s) exist already in %2:\n\n%3%4\n\nReplace them? (No receives only the others.)")
                .arg(existing.size())
                .arg(folder)
                .arg(existing.mid(0, 10).join("\n") + (existing.size() > 10 ? "\n..." : ""))
                .arg(sfzNote),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) return;
        overwrite = answer == QMessageBox::Yes;
        if (!overwrite)
            std::erase_if(numbers, [&](uint32_t n) {
                return std::find(existingNumbers.begin(), existingNumbers.end(), n) != existingNumbers.end();
            });
        if (numbers.empty()) return;
    }
    if (!Begin(Operation::Receiving,
               QString("Receiving %1 sample(s) into %2...").arg(numbers.size()).arg(folder)))
        return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    ReceiveOptions options;
    options.folder = folder.toStdString();
    options.overwrite = overwrite;
    const bool sfz = m_chkReceiveSfz->isChecked();
    Start([this, port, search, numbers, options, folder, sfz](const CancelToken& cancel,
                                                              const MemoryProgress& progress) {
        auto result = std::make_shared<ReceiveResult>(
            ReceiveSamples(*port, *search, numbers, options, progress, cancel));
        // The instrument of what did arrive, also after a cancel or a failure part way.
        QString instrument;
        if (sfz && !result->received.empty()) {
            std::vector<BackupSample> samples;
            for (const auto& r : result->received)
                samples.push_back({r.path, r.header.name, r.header.number});
            const std::string path = BackupInstrumentPath(options.folder);
            std::string error, note;
            instrument =
                WriteBackupInstrument(samples, path, options.overwrite, note, error)
                    ? QString(" Instrument: %1.").arg(QString::fromStdString(path)) +
                          (note.empty() ? QString() : QString(" %1.").arg(QString::fromStdString(note)))
                    : QString(" No instrument written: %1.").arg(QString::fromStdString(error));
        }
        return std::function<void()>([this, result, folder, instrument] {
            Report(result->result,
                   QString("Received %1 sample(s) into %2.").arg(result->received.size()).arg(folder) +
                       instrument);
        });
    });
}

void CSamplerMemoryPage::OnDelete() {
    const std::vector<uint32_t> numbers = SelectedNumbers();
    if (numbers.empty() || IsBusy()) return;
    QStringList names;
    for (uint32_t n : numbers)
        if (const SmdiSampleHeader* h = Find(n)) names << QString("%1  %2").arg(n).arg(Name(h->name));
    const auto answer = m_pApp->MessageBox().Show(
        this, QMessageBox::Question,
        QString("Delete %1 sample(s) from the sampler?\n\n%2\n\nThey cannot be brought back unless they "
                "were received first.")
            .arg(numbers.size())
            .arg(names.mid(0, 20).join("\n") + (names.size() > 20 ? "\n..." : "")),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    if (!Begin(Operation::Deleting, QString("Deleting %1 sample(s)...").arg(numbers.size()))) return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    Start([this, port, search, numbers](const CancelToken& cancel, const MemoryProgress& progress) {
        auto deleted =
            std::make_shared<DeleteResult>(DeleteSamples(*port, *search, numbers, progress, cancel));
        // Read again, so the table shows what the sampler holds now whatever happened.
        CancelToken none;
        auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, {}, none));
        return std::function<void()>([this, deleted, list] {
            if (list->result.Completed())
                TakeList(std::move(list->samples));
            else
                MarkStale();
            Report(deleted->result.Completed() ? list->result : deleted->result,
                   QString("Deleted %1 sample(s); the sampler holds %2.")
                       .arg(deleted->deleted.size())
                       .arg(m_samples.size()));
        });
    });
}
