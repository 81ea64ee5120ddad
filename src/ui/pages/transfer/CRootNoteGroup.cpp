#include "ui/pages/transfer/CRootNoteGroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include "samples/KeyAllocation.h"
#include "ui/pages/transfer/PageWidgets.h"
#include "ui/pages/transfer/TransferCaptions.h"
#include "ui/widgets/CSpinButtonCtrl.h"
#include "ui/widgets/CValueEdit.h"

CRootNoteGroup::CRootNoteGroup(QWidget* parent) : QGroupBox(QStringLiteral("&Allocate Root Notes"), parent) {
    setObjectName(QStringLiteral("grpAllocate"));
    setupUi();
    connect(m_btnRenumber, &QPushButton::clicked, this, &CRootNoteGroup::renumberClicked);
    connect(m_btnResetAll, &QPushButton::clicked, this, &CRootNoteGroup::resetAllClicked);
    connect(m_spinStartNote, &CSpinButtonCtrl::deltaPos, this,
            [this](int d) { StepField(m_editStartNote, d); });
    connect(m_spinStep, &CSpinButtonCtrl::deltaPos, this, [this](int d) { StepField(m_editStep, d); });
    connect(m_spinResetNote, &CSpinButtonCtrl::deltaPos, this,
            [this](int d) { StepField(m_editResetNote, d); });
    // The change handlers of the fields: each is held to its range, the note fields name their note.
    connect(m_editStartNote, &QLineEdit::textChanged, this, [this] {
        if (!m_bInitDone) return;
        m_editStartNote->Validate();
        SetCaption(m_btnRenumber, RenumberCaption(m_editStartNote->Value()));
    });
    connect(m_editResetNote, &QLineEdit::textChanged, this, [this] {
        if (!m_bInitDone) return;
        m_editResetNote->Validate();
        SetCaption(m_btnResetAll, ResetAllCaption(m_editResetNote->Value()));
    });
    connect(m_editStep, &QLineEdit::textChanged, this, [this] {
        if (m_bInitDone) m_editStep->Validate();
    });
    connect(m_radWhiteKeys, &QRadioButton::clicked, this, [this] { ChooseCountMode(true); });
    connect(m_radStep, &QRadioButton::clicked, this, [this] { ChooseCountMode(false); });
}

void CRootNoteGroup::setupUi() {
    m_btnRenumber = MakeButton(this, "btnRenumber", QStringLiteral("Renumber - Start Note = c#-2"));
    m_btnResetAll = MakeButton(this, "btnResetAll", QStringLiteral("Reset All - Initial Note = c#-2"));
    for (QPushButton* b : {m_btnRenumber, m_btnResetAll}) {
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 6px; }"));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_editStartNote = MakeNoteEdit(this, "editStartNote");
    m_editStep = MakeNoteEdit(this, "editStep");
    m_editResetNote = MakeNoteEdit(this, "editResetNote");
    m_spinStartNote = MakeSpin(this, "spinStartNote");
    m_spinStep = MakeSpin(this, "spinStep");
    m_spinResetNote = MakeSpin(this, "spinResetNote");
    m_radWhiteKeys = MakeRadio(this, "radWhiteKeys", "Only White &Keys");
    m_btnRenumber->setProperty("mnemonicBefore", QStringLiteral("ber"));
    m_btnResetAll->setProperty("mnemonicBefore", QStringLiteral("Initial"));
    m_radStep = MakeRadio(this, "radStep", "Step");
    auto* radios = new QHBoxLayout;
    radios->setSpacing(8);
    radios->addWidget(m_radWhiteKeys);
    radios->addWidget(m_radStep);
    radios->addStretch(1);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_btnRenumber, 0, 0);
    grid->addWidget(m_editStartNote, 0, 1);
    grid->addWidget(m_spinStartNote, 0, 2);
    grid->addLayout(radios, 1, 0);
    grid->addWidget(m_editStep, 1, 1);
    grid->addWidget(m_spinStep, 1, 2);
    grid->addWidget(m_btnResetAll, 2, 0);
    grid->addWidget(m_editResetNote, 2, 1);
    grid->addWidget(m_spinResetNote, 2, 2);
}

void CRootNoteGroup::InitFields() {
    m_editStartNote->setText(QString::fromLatin1(kInitialStartNoteText));
    m_editStartNote->SetMin(kNoteMin);
    m_editStartNote->SetMax(kNoteMax);
    m_editStep->setText(QString::fromLatin1(kInitialStepText));
    m_editStep->SetMin(kStepMin);
    m_editStep->SetMax(kStepMax);
    m_editResetNote->setText(QString::fromLatin1(kInitialResetNoteText));
    m_editResetNote->SetMin(kNoteMin);
    m_editResetNote->SetMax(kNoteMax);
    for (CValueEdit* edit : {m_editStartNote, m_editStep, m_editResetNote})
        edit->SetArrowSteps(true);
    const CountModeControls mode = ::ChooseCountMode(false);
    m_radWhiteKeys->setChecked(mode.bWhiteKeysChecked);
    m_radStep->setChecked(mode.bStepChecked);
    m_bInitDone = true;
    SetCaption(m_btnRenumber, RenumberCaption(m_editStartNote->Value()));
    SetCaption(m_btnResetAll, ResetAllCaption(m_editResetNote->Value()));
}

int CRootNoteGroup::StartNote() const {
    return m_editStartNote->Value();
}
int CRootNoteGroup::Step() const {
    return m_editStep->Value();
}
int CRootNoteGroup::ResetNote() const {
    return m_editResetNote->Value();
}
bool CRootNoteGroup::WhiteKeys() const {
    return m_radWhiteKeys->isChecked();
}

void CRootNoteGroup::ChooseCountMode(bool onlyWhiteKeys) {
    const CountModeControls mode = ::ChooseCountMode(onlyWhiteKeys);
    m_radWhiteKeys->setChecked(mode.bWhiteKeysChecked);
    m_radStep->setChecked(mode.bStepChecked);
    m_editStep->setEnabled(mode.bStepEnabled);
    m_spinStep->setEnabled(mode.bStepEnabled);
    emit countModeChanged(onlyWhiteKeys);
}

void CRootNoteGroup::StepField(CValueEdit* edit, int delta) {
    if (delta == 0) return;
    edit->setText(
        QString::fromStdString(SpinField(edit->text().toStdString(), delta, edit->GetMin(), edit->GetMax())));
}

void CRootNoteGroup::Enable(bool tools, bool stepField) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{this, m_btnRenumber, m_btnResetAll, m_radWhiteKeys, m_radStep,
                                         m_editStartNote, m_editResetNote, m_spinStartNote, m_spinResetNote})
        w->setEnabled(tools);
    m_editStep->setEnabled(stepField);
    m_spinStep->setEnabled(stepField);
}

std::vector<QWidget*> CRootNoteGroup::FocusChain() const {
    return {m_btnRenumber, m_editStartNote, m_radWhiteKeys, m_radStep,
            m_editStep,    m_btnResetAll,   m_editResetNote};
}
