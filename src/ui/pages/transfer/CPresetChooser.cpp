/*
 * Shows a bank's presets as list rows and turns the current row back into a "bank:program" text.
 * The constructor copies the presets in the order it adds the rows, so a row number is also the
 * index into that copy.
 */
#include "ui/pages/transfer/CPresetChooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CPresetChooser::CPresetChooser(const QString& bankName, const std::vector<SoundFontPreset>& presets,
                               QWidget* parent)
    : QDialog(parent), m_presets(presets) {
    setObjectName("presetChooser");
    setWindowTitle("Open Preset");
    auto* label = new QLabel(
        QString("%1 holds %2 presets. The sampler takes one: choose it.").arg(bankName).arg(presets.size()),
        this);
    label->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName("presetList");
    for (const SoundFontPreset& p : presets)
        m_list->addItem(QString("%1:%2  %3  (%4 zone%5)")
                            .arg(p.m_nBank)
                            .arg(p.m_nProgram)
                            .arg(QString::fromStdString(p.m_strName))
                            .arg(p.m_nZones)
                            .arg(p.m_nZones == 1 ? "" : "s"));
    // Makes Open give an answer without a click first; an empty bank has no row to make current.
    if (!presets.empty()) m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("presetButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(420, 320);
}

QString CPresetChooser::ChosenPreset() const {
    const int row = m_list->currentRow();
    // With nothing current the row is -1, and the answer is then an empty string. A row with bank
    // 0 and program 5 gives "0:5".
    if (row < 0 || row >= int(m_presets.size())) return {};
    return QString("%1:%2").arg(m_presets[size_t(row)].m_nBank).arg(m_presets[size_t(row)].m_nProgram);
}
