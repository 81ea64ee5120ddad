// The Sampler Memory page's table as the user handles it: samples dragged out, names edited in place, Cancel.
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

QMimeData* CSamplerMemoryPage::MakeDragData() {
    const std::vector<uint32_t> numbers = SelectedNumbers();
    if (numbers.empty() || IsBusy()) return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath("kestrova-drag-XXXXXX"));
    if (!folder->isValid()) {
        m_status->setText("Nothing can be dragged out: no temporary folder could be made.");
        return nullptr;
    }
    if (!Begin(Operation::Receiving, QString("Receiving %1 sample(s) for the drag...").arg(numbers.size())))
        return nullptr;
    // The folder of the last drag goes now: what a drop target copied from it is its own by then.
    m_pDragFolder = std::move(folder);
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    ReceiveOptions options;
    options.folder = m_pDragFolder->path().toStdString();
    options.overwrite = true;
    auto received = std::make_shared<ReceiveResult>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    Start([this, port, search, numbers, options, received, ended](const CancelToken& cancel,
                                                                  const MemoryProgress& progress) {
        *received = ReceiveSamples(*port, *search, numbers, options, progress, cancel);
        *ended = true;
        return std::function<void()>([this, received] {
            Report(received->result,
                   QString("Received %1 sample(s) for the drag.").arg(received->received.size()));
        });
    });
    return new CReceiveOnDropData([this, received, ended] {
        // The drop target wants the files now: the rest of the receive is waited for here.
        if (!*ended) m_worker.Wait();
        QList<QUrl> urls;
        for (const auto& file : received->received)
            urls << QUrl::fromLocalFile(QString::fromStdString(file.path));
        return urls;
    });
}

void CSamplerMemoryPage::OnDragEnded(Qt::DropAction action) {
    if (action == Qt::IgnoreAction && m_operation == Operation::Receiving && IsBusy()) OnCancel();
}

void CSamplerMemoryPage::OnNameEdited(QTableWidgetItem* item) {
    if (m_bFilling || item == nullptr || item->column() != ColName) return;
    const SmdiSampleHeader* h = Find(NumberOfRow(item->row()));
    if (h == nullptr) return;
    const std::string name = item->text().toStdString();
    if (name == h->name) return;
    auto restore = [this, item, old = h->name] {
        m_bFilling = true;
        item->setText(Name(old));
        item->setData(kSortRole, Name(old));
        m_bFilling = false;
    };
    if (std::string why = SampleNameProblem(name); !why.empty()) {
        restore();
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  QString::fromStdString("The sample was not renamed: " + why + "."));
        return;
    }
    const uint32_t number = h->number;
    if (!Begin(Operation::Renaming, QString("Renaming sample %1...").arg(number))) {
        restore();
        return;
    }
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    Start([this, port, search, number, name](const CancelToken& cancel, const MemoryProgress&) {
        auto renamed = std::make_shared<SamplerResult>(RenameSample(*port, *search, number, name, cancel));
        CancelToken none;
        auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, {}, none));
        return std::function<void()>([this, renamed, list, number] {
            if (list->result.Completed()) {
                TakeList(std::move(list->samples));
            } else {
                MarkStale();
                FillTable(); // the name the table had, also when the rename failed
            }
            // The sampler's name may differ from what was typed (accents folded, cut to 16): say it.
            const SmdiSampleHeader* now = Find(number);
            Report(
                renamed->Completed() ? list->result : *renamed,
                renamed->Completed()
                    ? (now ? QString("Sample %1 renamed: it is now \"%2\".").arg(number).arg(Name(now->name))
                           : QString("Sample %1 renamed.").arg(number))
                    : QString());
        });
    });
}

void CSamplerMemoryPage::OnCancel() {
    m_worker.Cancel().Cancel();
    m_status->setText("Cancelling after the current exchange...");
}
