// The Sample Transfer page as the list's sink and view: cells, counts, the chosen row, the pictures.
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QTimer>

#include "samples/ISoundPlayer.h"
#include "samples/KeymapLayout.h"
#include "ui/pages/transfer/CEraseGroup.h"
#include "ui/pages/transfer/CKeymapView.h"
#include "ui/pages/transfer/CRootNoteGroup.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CSampleTransferPage.h"
#include "ui/pages/transfer/CSendGroup.h"
#include "ui/pages/transfer/CSortGroup.h"
#include "ui/pages/transfer/CWaveformView.h"
#include "ui/pages/transfer/TransferCaptions.h"

// --- The table's columns and the page's Tab order ---

void CSampleTransferPage::setupColumns() {
    // Headers and widths of the 16 columns; a column's sub-item is its index.
    static const struct {
        const char* header;
        int width;
    } kColumns[16] = {
        {"Nr.", 30},   {"Name", 100}, {"Ro", 30},  {"Key", 40},   {"Fine", 45}, {"Kn", 30},
        {"kHz", 35},   {"C", 20},     {"Bit", 25}, {"L", 20},     {"V", 20},    {"Sec", 35},
        {"kByte", 45}, {"Lo", 30},    {"Hi", 30},  {"Path", 500},
    };
    for (int i = 0; i < 16; ++i)
        m_listSamples->InsertColumn(i, QString::fromLatin1(kColumns[i].header), kColumns[i].width);
    for (int column : {4, 5})
        if (QTableWidgetItem* header = m_listSamples->horizontalHeaderItem(column))
            header->setToolTip(QString::fromUtf8(FineToolTip()));
    // Note names differ between programs: say which ones the list shows.
    if (QTableWidgetItem* header = m_listSamples->horizontalHeaderItem(3))
        header->setToolTip(QString::fromUtf8(KeyToolTip()));
    // The path takes the room the other columns leave, cut in the middle (its tooltip has all of it).
    m_listSamples->setTextElideMode(Qt::ElideMiddle);
    m_listSamples->horizontalHeader()->setSectionResizeMode(15, QHeaderView::Stretch);
    m_listSamples->horizontalHeader()->setMinimumSectionSize(m_listSamples->ScaledWidth(20));
}

void CSampleTransferPage::setupTabOrder() {
    std::vector<QWidget*> order = {m_btnOpenFiles, m_btnOpenFolder, m_btnAutoMap,
                                   m_btnAutoTune,  m_listSamples,   m_keymap};
    for (const std::vector<QWidget*>& group : {m_grpAllocate->FocusChain(), m_grpSort->FocusChain(),
                                               m_grpErase->FocusChain(), m_grpSend->FocusChain()})
        order.insert(order.end(), group.begin(), group.end());
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// --- ISampleListSink ---

void CSampleTransferPage::OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]) {
    m_model.CellEdited(row, column, text, results);
    // The list writes the answered cells itself; the pictures follow the entry.
    SchedulePictures();
}

void CSampleTransferPage::OnItemSelected(int row) {
    m_model.ChooseRow(row);
}

void CSampleTransferPage::OnPlayKey(int row) {
    m_model.List().OnPlayKey(row);
    UpdatePlayhead();
    const bool started = m_model.List().m_nPlayingRow == row && row >= 0;
    if (started && m_pPlayer && !m_pPlayer->HasOutput())
        SetStatus(
            QStringLiteral("Nr. %1 cannot be heard: this computer has no audio output device").arg(row + 1));
}

void CSampleTransferPage::OnAutoTuneKey(int row) {
    m_model.AutoTuneRow(row);
}

int CSampleTransferPage::OnEraseKey(int row, int column) {
    return m_model.EraseKey(row, column);
}

// --- ISampleListView ---

void CSampleTransferPage::DeleteAllRows() {
    m_listSamples->DeleteAllRows();
    SchedulePictures();
}

int CSampleTransferPage::InsertRow(int row, const std::string& cell0) {
    SchedulePictures();
    return m_listSamples->InsertRow(row, cell0);
}

bool CSampleTransferPage::SetCell(int row, int column, const std::string& text) {
    // The columns grow to their texts with the pictures, once per rebuild.
    SchedulePictures();
    return m_listSamples->SetCell(row, column, text);
}

void CSampleTransferPage::HideHints() {
    m_listSamples->HideHints();
}

void CSampleTransferPage::SetCellTip(int row, int column, const std::string& text) {
    m_listSamples->SetCellTip(row, column, text);
}

void CSampleTransferPage::ShowCounts(const ListCounts& counts) {
    m_grpSend->ShowCounts(counts);
    ApplyControls();
}

void CSampleTransferPage::ShowEraseRow(int row) {
    m_grpErase->ShowEraseRow(row);
    ApplyControls();
}

void CSampleTransferPage::ShowKeyHint(KeyHint hint) {
    m_ctlKeyHint->setText(QString::fromStdString(KeyHintText(hint)));
}

// --- Status line and pictures ---

void CSampleTransferPage::SetStatus(const QString& text) {
    m_model.SetStatus(text.toStdString());
}

QString CSampleTransferPage::Status() const {
    return QString::fromStdString(m_model.Status());
}

void CSampleTransferPage::SchedulePictures() {
    // Many cells change at once in a rebuild; the pictures follow once, on the next turn.
    if (m_bPicturesPending) return;
    m_bPicturesPending = true;
    QPointer<CSampleTransferPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->RefreshPictures();
    });
}

void CSampleTransferPage::RefreshPictures() {
    m_bPicturesPending = false;
    m_listSamples->FitColumnsToTexts();
    // Hidden pictures cost nothing: they are laid out again when they come into view.
    m_bPicturesStale = !m_keymap->isVisible();
    if (m_bPicturesStale) return;
    QStringList names;
    for (const SampleEntry& e : m_model.Entries())
        names << QString::fromStdString(e.m_strName);
    m_keymap->SetLayout(LayOutKeymap(m_model.Entries()), names);
    OnCurrentRowChanged(m_listSamples->currentRow());
}

void CSampleTransferPage::OnCurrentRowChanged(int row) {
    m_keymap->SetSelectedRow(row);
    const SampleEntry* entry = m_model.List().EntryAtRow(row);
    if (!entry) {
        m_waveform->Clear();
        return;
    }
    WaveformSample sample;
    sample.path = QString::fromStdString(entry->SendPath()); // a converted file is drawn as it will be sent
    const uint32_t pad = entry->m_nChannels ? entry->m_nPadWords / entry->m_nChannels : 0;
    sample.padFrames = pad;
    sample.audioFrames = entry->m_nFrames - std::min(entry->m_nFrames, pad);
    sample.sampleRate = entry->m_nSampleRate;
    sample.looped = entry->m_nLoopMode != 1;
    sample.loopStart = entry->m_nLoopStart;
    sample.loopEnd = entry->m_nLoopEnd;
    m_waveform->SetSample(sample);
}

void CSampleTransferPage::SelectRow(int row) {
    if (row < 0 || row >= m_listSamples->rowCount() || !m_listSamples->isEnabled()) return;
    m_listSamples->EndEdit(true);
    m_listSamples->setCurrentCell(row, 1);
    m_listSamples->selectRow(row);
    m_listSamples->m_nEditItem = row;
    OnItemSelected(row);
}

void CSampleTransferPage::UpdatePlayhead() {
    const int playing = m_model.List().m_nPlayingRow;
    if (playing < 0 || !m_pPlayer || !m_pPlayer->IsPlaying()) {
        m_waveform->StopPlayhead();
        return;
    }
    if (playing != m_listSamples->currentRow()) OnCurrentRowChanged(playing);
    m_waveform->StartPlayhead();
}
