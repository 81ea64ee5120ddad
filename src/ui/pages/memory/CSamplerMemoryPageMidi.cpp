// The Sampler Memory page with the sampler on MIDI: the Sample Dump Standard lists nothing, so the user
// types the numbers to receive; each comes by dump request into the chosen folder, through the one
// received-file writer, on the page's worker with progress and Cancel.
#include <filesystem>
#include <system_error>

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>

#include "base/Utf8Path.h"
#include "memory/SampleNumberText.h"
#include "midilink/SdsReceiveFiles.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/memory/CMemoryTable.h"
#include "ui/pages/memory/CSamplerMemoryPage.h"
#include "ui/pages/memory/MemoryPageTable.h"
#include "ui/pages/transfer/FileIntake.h"

QWidget* CSamplerMemoryPage::setupMidiRow() {
    m_midiRow = new QWidget(this);
    m_midiRow->setObjectName("memoryMidiRow");
    m_midiNote = new QLabel(m_midiRow);
    m_midiNote->setObjectName("memoryMidiNote");
    m_midiNote->setWordWrap(true);
    m_midiNote->setTextFormat(Qt::PlainText);
    auto* label = new QLabel("Sample &numbers:", m_midiRow);
    m_editMidiNumbers = new QLineEdit(m_midiRow);
    m_editMidiNumbers->setObjectName("editMidiNumbers");
    m_editMidiNumbers->setPlaceholderText("e.g. 3 5-7");
    m_editMidiNumbers->setMaxLength(200);
    m_editMidiNumbers->setToolTip("The sampler's sample numbers, 1 to 16384, as its panel shows them: "
                                  "\"3\", \"5-7\", several separated by blanks or commas.");
    label->setBuddy(m_editMidiNumbers);
    m_btnReceiveMidi = new QPushButton("Receive by &MIDI...", m_midiRow);
    m_btnReceiveMidi->setObjectName("btnReceiveMidi");
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_editMidiNumbers, 1);
    row->addWidget(m_btnReceiveMidi);
    auto* layout = new QVBoxLayout(m_midiRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_midiNote);
    layout->addLayout(row);
    m_midiRow->hide();
    connect(m_btnReceiveMidi, &QPushButton::clicked, this, &CSamplerMemoryPage::OnReceiveByMidi);
    connect(m_editMidiNumbers, &QLineEdit::returnPressed, this, &CSamplerMemoryPage::OnReceiveByMidi);
    return m_midiRow;
}

void CSamplerMemoryPage::ShowMidiSide(bool busy) {
    const std::optional<MidiSamplerChoice> sampler =
        m_pApp ? m_pApp->MidiSampler() : std::optional<MidiSamplerChoice>();
    const bool midi = sampler.has_value();
    m_midiRow->setVisible(midi);
    for (QWidget* w : std::initializer_list<QWidget*>{m_table, m_btnRefresh, m_btnReceive, m_btnReceiveAll,
                                                      m_btnDelete, m_chkReceiveSfz})
        w->setVisible(!midi);
    if (!midi) return;
    m_age->hide();
    m_editMidiNumbers->setEnabled(!busy);
    m_btnReceiveMidi->setEnabled(!busy);
    if (sampler)
        m_midiNote->setText(
            QString("The sampler is on MIDI (Yamaha %1 on MIDI port %2). The MIDI Sample Dump "
                    "Standard cannot list what it holds: type the numbers to receive.")
                .arg(QString::fromLatin1(MidiModelName(sampler->model)),
                     QString::fromStdString(sampler->port)));
}

namespace {

// "3 5-7, 9" as the core's parser takes it: one argument per blank-separated word.
std::vector<std::string> Words(const QString& text) {
    std::vector<std::string> words;
    for (const QString& w : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        words.push_back(w.toStdString());
    return words;
}

} // namespace

void CSamplerMemoryPage::OnReceiveByMidi() {
    if (IsBusy() || !m_pApp->MidiSampler()) return;
    const MidiSamplerChoice sampler = *m_pApp->MidiSampler();
    std::vector<uint32_t> numbers;
    std::string error;
    if (ParseSampleNumbers(Words(m_editMidiNumbers->text()), numbers, error))
        for (uint32_t n : numbers)
            if (n > uint32_t(kSdsHighestNumber))
                error = "the Sample Dump Standard numbers samples 1 to 16384";
    if (numbers.empty() || !error.empty()) {
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  "Nothing was received: " + QString::fromStdString(error) + ".");
        return;
    }
    QSettings& settings = m_pApp->QtSettings();
    const QString folder =
        m_pChooser->ChooseFolder(this, settings.value(memory_page::kFolderKey, QDir::homePath()).toString(),
                                 QString("Receive %1 sample(s) by MIDI into the folder").arg(numbers.size()));
    if (folder.isEmpty()) return;
    settings.setValue(memory_page::kFolderKey, folder);
    // Files of the same names: the user decides before anything is asked for.
    QStringList existing;
    for (uint32_t n : numbers) {
        std::error_code ec;
        const std::string file = ReceivedFileName(n, "");
        if (std::filesystem::exists(PathFromUtf8(folder.toStdString() + "/" + file), ec))
            existing << QString::fromStdString(file);
    }
    bool overwrite = false;
    if (!existing.isEmpty()) {
        const auto answer = m_pApp->MessageBox().Show(
            this, QMessageBox::Question,
            QString("%1 file(s) exist already in %2:\n\n%3\n\nReplace them?")
                .arg(existing.size())
                .arg(folder, existing.mid(0, 10).join("\n") + (existing.size() > 10 ? "\n..." : "")),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes) return;
        overwrite = true;
    }
    m_operation = Operation::Receiving;
    m_nWaits = 0;
    m_strProgress = "Receiving by MIDI Sample Dump ...";
    m_pApp->SetAllowSwitch(false);
    m_status->setText(m_strProgress);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    auto result = std::make_shared<SdsReceiveResult>();
    m_worker.Run(
        [this, sampler, numbers, folder, overwrite, result] {
            const std::unique_ptr<IMidiPorts> ports = m_pApp->CreateMidiPorts();
            *result = ReceiveSdsIntoFolder(*ports, sampler, numbers, folder.toStdString(), overwrite,
                                           m_worker.Cancel(), [this](const OperationProgress& p) {
                                               m_worker.ReportProgress(
                                                   p, [this](const OperationProgress& q) { OnProgress(q); });
                                           });
        },
        [this, result, folder] {
            ShowMidiReceived(*result, folder);
            End();
        });
    UpdateControls();
}

void CSamplerMemoryPage::ShowMidiReceived(const SdsReceiveResult& result, const QString& folder) {
    const QString received =
        QString("%1 sample(s) received by MIDI Sample Dump into %2.").arg(result.received.size()).arg(folder);
    QStringList problems;
    for (const SdsNotReceived& n : result.notReceived)
        problems << QString("%1: %2").arg(n.number).arg(QString::fromStdString(n.why));
    switch (result.end) {
    case SdsReceiveEnd::Completed:
        m_status->setText(received);
        break;
    case SdsReceiveEnd::Cancelled:
        m_status->setText("Cancelled (the sampler was sent SDS Cancel; the sample under way was not "
                          "written). " +
                          received);
        break;
    case SdsReceiveEnd::NotAll:
        m_status->setText(received);
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  "Not every sample asked for was received:\n\n" + problems.join("\n"));
        break;
    case SdsReceiveEnd::NoSampler:
        m_status->setText("Nothing was received.");
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  "Nothing was received: " + QString::fromStdString(result.error) + ".");
        break;
    }
}
