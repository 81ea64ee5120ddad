#include "ui/pages/transfer/CEraseGroup.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pages/transfer/PageWidgets.h"
#include "ui/pages/transfer/TransferCaptions.h"

CEraseGroup::CEraseGroup(QWidget* parent) : QGroupBox(QStringLiteral("E&rase"), parent) {
    setObjectName(QStringLiteral("grpErase"));
    m_btnEraseRow = MakeButton(this, "btnEraseRow", QStringLiteral(" Erase Nr. 888"));
    m_btnEraseRow->setProperty("mnemonicBefore", QStringLiteral("Nr"));
    m_btnEraseInvalid = MakeButton(this, "btnEraseInvalid", QStringLiteral(" Erase In&valid"));
    m_btnEraseAll = MakeButton(this, "btnEraseAll", QStringLiteral(" Erase A&ll"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(m_btnEraseRow);
    layout->addWidget(m_btnEraseInvalid);
    layout->addWidget(m_btnEraseAll);
    layout->addStretch(1);
    m_btnEraseRow->setMinimumWidth(
        m_btnEraseRow->fontMetrics().horizontalAdvance(QStringLiteral("Erase Nr: 8888")) + 20);
    connect(m_btnEraseRow, &QPushButton::clicked, this, &CEraseGroup::eraseRowClicked);
    connect(m_btnEraseInvalid, &QPushButton::clicked, this, &CEraseGroup::eraseInvalidClicked);
    connect(m_btnEraseAll, &QPushButton::clicked, this, &CEraseGroup::eraseAllClicked);
}

void CEraseGroup::ShowEraseRow(int row) {
    SetCaption(m_btnEraseRow, EraseRowCaption(row));
}

void CEraseGroup::Enable(bool tools, bool eraseRow) {
    setEnabled(tools);
    m_btnEraseInvalid->setEnabled(tools);
    m_btnEraseAll->setEnabled(tools);
    m_btnEraseRow->setEnabled(eraseRow);
}

std::vector<QWidget*> CEraseGroup::FocusChain() const {
    return {m_btnEraseRow, m_btnEraseInvalid, m_btnEraseAll};
}
