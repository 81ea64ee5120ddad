#include "ui/pages/transfer/CPresetChooser.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CPresetChooser::CPresetChooser(const QString& bankName, const std::vector<SoundFontPreset>& presets,
                               QWidget* parent)
    : QDialog(parent), m_presets(presets) {
    setObjectName("presetChooser");
    setWindowTitle("Open Preset");
    // In the order of their banks and programs, as a keyboard's preset buttons count them.
    std::stable_sort(m_presets.begin(), m_presets.end(),
                     [](const SoundFontPreset& a, const SoundFontPreset& b) {
                         return a.m_nBank != b.m_nBank ? a.m_nBank < b.m_nBank : a.m_nProgram < b.m_nProgram;
                     });
    auto* label = new QLabel(
        QString("%1 holds %2 presets. The sampler takes one: choose it.").arg(bankName).arg(presets.size()),
        this);
    label->setWordWrap(true);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName("presetFilter");
    m_filter->setPlaceholderText("Filter by name or bank:program");
    m_filter->setClearButtonEnabled(true);
    m_list = new QListWidget(this);
    m_list->setObjectName("presetList");
    for (size_t i = 0; i < m_presets.size(); ++i) {
        const SoundFontPreset& p = m_presets[i];
        auto* item = new QListWidgetItem(QString("%1:%2  %3  (%4 zone%5)")
                                             .arg(p.m_nBank)
                                             .arg(p.m_nProgram)
                                             .arg(QString::fromStdString(p.m_strName))
                                             .arg(p.m_nZones)
                                             .arg(p.m_nZones == 1 ? "" : "s"),
                                         m_list);
        item->setData(Qt::UserRole, int(i));
    }
    if (!m_presets.empty()) m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("presetButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, [this, buttons](const QString& text) {
        ApplyFilter(text);
        buttons->button(QDialogButtonBox::Open)->setEnabled(!ChosenPreset().isEmpty());
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(460, 380);
    m_filter->setFocus();
}

void CPresetChooser::ApplyFilter(const QString& text) {
    const QString wanted = text.trimmed();
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const SoundFontPreset& p = m_presets[size_t(item->data(Qt::UserRole).toInt())];
        const QString number = QString("%1:%2").arg(p.m_nBank).arg(p.m_nProgram);
        const bool shown = wanted.isEmpty() ||
                           QString::fromStdString(p.m_strName).contains(wanted, Qt::CaseInsensitive) ||
                           number.startsWith(wanted);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    // The chosen row is always one that shows.
    if (!m_list->currentItem() || m_list->currentItem()->isHidden()) m_list->setCurrentItem(first);
}

QString CPresetChooser::ChosenPreset() const {
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || item->isHidden()) return {};
    const SoundFontPreset& p = m_presets[size_t(item->data(Qt::UserRole).toInt())];
    return QString("%1:%2").arg(p.m_nBank).arg(p.m_nProgram);
}
