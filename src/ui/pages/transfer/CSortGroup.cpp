#include "ui/pages/transfer/CSortGroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/pages/transfer/PageWidgets.h"
#include "ui/pages/transfer/TransferCaptions.h"

CSortGroup::CSortGroup(QWidget* parent) : QGroupBox(QStringLiteral("&Sort"), parent) {
    setObjectName(QStringLiteral("grpSort"));
    m_btnSort = MakeButton(this, "btnSort", QStringLiteral("Sort Samples:\nInvalid first"));
    m_btnSort->setMinimumHeight(2 * m_btnSort->fontMetrics().height() + 10);
    m_btnSort->setProperty("mnemonicBefore", QStringLiteral("ples"));
    m_radSortName = MakeRadio(this, "radSortName", "Name");
    m_radSortRoot = MakeRadio(this, "radSortRoot", "Root");
    m_radSortInvalid = MakeRadio(this, "radSortInvalid", "Invalid / Reverse");
    auto* keys = new QHBoxLayout;
    keys->setSpacing(8);
    keys->addWidget(m_radSortName);
    keys->addWidget(m_radSortRoot);
    keys->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(m_btnSort);
    layout->addLayout(keys);
    layout->addWidget(m_radSortInvalid);
    layout->addStretch(1);

    connect(m_btnSort, &QPushButton::clicked, this, &CSortGroup::sortClicked);
    connect(m_radSortName, &QRadioButton::clicked, this, [this] { ChooseKey(SortKey::Name); });
    connect(m_radSortRoot, &QRadioButton::clicked, this, [this] { ChooseKey(SortKey::Root); });
    connect(m_radSortInvalid, &QRadioButton::clicked, this, [this] { ChooseKey(SortKey::InvalidReverse); });
}

void CSortGroup::ChooseKey(SortKey key) {
    const SortRadios radios = SelectSortKey(key);
    m_radSortName->setChecked(radios.bName);
    m_radSortRoot->setChecked(radios.bRoot);
    m_radSortInvalid->setChecked(radios.bInvalidReverse);
    SetCaption(m_btnSort, SortButtonCaption(key));
}

SortRadios CSortGroup::Radios() const {
    SortRadios radios;
    radios.bName = m_radSortName->isChecked();
    radios.bRoot = m_radSortRoot->isChecked();
    radios.bInvalidReverse = m_radSortInvalid->isChecked();
    return radios;
}

void CSortGroup::Enable(bool tools) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{this, m_btnSort, m_radSortName, m_radSortRoot, m_radSortInvalid})
        w->setEnabled(tools);
}

std::vector<QWidget*> CSortGroup::FocusChain() const {
    return {m_btnSort, m_radSortName, m_radSortRoot, m_radSortInvalid};
}
